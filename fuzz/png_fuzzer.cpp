// The PNG decoder, whole and by region, with libpng's row reader set against our own.
#include <korvo/png.h>
#include <zlib.h>

#include <vector>

#include "formats/png/reader.h"
#include "foundation/pixel_format.h"
#include "fuzz_input.h"

using namespace korvo;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kSignatureSize = 8;
constexpr uint64_t kMaxPixels = 1 << 18;

// Otherwise hardly any mutation would get past the chunk that it changed.
Bytes withRightCrcs(ByteSpan original) {
    // The reader walks this copy while checksums are patched into it, so the vector must keep its
    // size throughout.
    Bytes file(original.begin(), original.end());
    ByteReader reader(file);
    reader.skip(kSignatureSize);
    while (true) {
        const uint32_t length = std::min<uint32_t>(reader.u32(), INT32_MAX);
        // A PNG checksum covers the chunk's type and data but not its length. For a first chunk
        // with 13 data bytes, the span is bytes 12 to 28, and the new value goes to offset 33 - 4
        // = 29.
        const ByteSpan checked = reader.bytes(size_t{length} + 4);
        if (!reader.skip(4)) return file;
        png_save_uint_32(&file[reader.offset() - 4], crc32(0, checked.data(), checked.size()));
    }
}

const char* asSource(const Bytes& file) { return reinterpret_cast<const char*>(file.data()); }

// The decoder's answer is dropped; the buffer starts as zeros, so its size is right whatever was
// decoded.
Bytes decodeWhole(const Bytes& file, uint32_t width, uint32_t height, uint32_t sampleSize,
                  PixelFormat format) {
    Bytes out(size_t{width} * height * bytesPerPixel(format));
    decodeKPNG(asSource(file), file.size(), kpng_read_fn, out.data(), width, height, sampleSize, format);
    return out;
}

// Whether libpng reads every row without an error.
bool isIntact(const formats::kpng::OpenImage& image) {
    return formats::kpng::attempt(image.png, [&] {
        // An interlaced image takes seven passes, so 10 rows mean 70 reads. This uses up the rows
        // of the image.
        const uint32_t rows =
            png_set_interlace_handling(image.png) * png_get_image_height(image.png, image.info);
        skip_src_rows(image.png, nullptr, static_cast<int32_t>(rows));
    });
}

void decodeRegions(fuzz::FuzzInput& input, const Bytes& file, bool intact) {
    const PixelFormat format = input.flag() ? KORVO_PIXEL_BGRA8888 : KORVO_PIXEL_RGBA8888;
    PngTileIndex* index = onBuildTileIndexKPNG(asSource(file), file.size(), kpng_read_fn, format);
    // A damaged file may go without an index, but not one that libpng read to its last row.
    fuzz::require(index || !intact);
    if (!index) return;

    const uint32_t left = input.between(-2, 300), top = input.between(-2, 3000);
    const uint32_t width = input.between(0, 80), height = input.between(0, 80),
                   sampleSize = input.between(1, 40);
    Bytes out(size_t{width / sampleSize} * (height / sampleSize) * 4);
    onDecodeKPNGSubset(index, out.data(), left, top, width, height, sampleSize);

    if (intact) {
        out.resize(size_t{index->width} * index->height * 4);
        // The whole image taken as one region must match the plain decode. Bytes of the earlier
        // region are still in the buffer, so a pixel left unwritten can show as well.
        fuzz::require(onDecodeKPNGSubset(index, out.data(), 0, 0, index->width, index->height, 1));
        fuzz::require(out == decodeWhole(file, index->width, index->height, 1, format));
    }
    // The index holds the only pointers to the libpng structs here, so they go first.
    kpng_destroy_read_struct(&index->png, &index->info, nullptr);
    std::free(index);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const Bytes file = input.flag() ? Bytes(data, data + size) : withRightCrcs(input.file());
    formats::kpng::OpenImage image;
    if (!onDecodeKPNGInit(&image.png, &image.info, asSource(file), kpng_read_fn, size)) return 0;
    const uint32_t imageWidth = png_get_image_width(image.png, image.info);
    const uint32_t imageHeight = png_get_image_height(image.png, image.info);
    // Multiplied in 64 bits, since 65536 x 65536 would wrap to 0 in 32 and pass.
    if (uint64_t{imageWidth} * imageHeight > kMaxPixels) return 0;

    const uint32_t sampleSize = input.between(0, 9);
    // Either any small side or the one that fits the sample size, perhaps one larger: 100 at 3
    // gives 33 or 34. It can be 0, as for 5 at 9. Sample size 0 divides as 1 but reaches the
    // decoder as 0.
    const auto side = [&](uint32_t imageSide) -> uint32_t {
        return input.flag() ? input.between(1, 80) : imageSide / std::max(sampleSize, 1U) + input.flag();
    };
    const uint32_t width = side(imageWidth), height = side(imageHeight);
    decodeWhole(file, width, height, sampleSize, input.flag() ? KORVO_PIXEL_RGB565 : KORVO_PIXEL_RGBA8888);
    decodeRegions(input, file, isIntact(image));
    return 0;
}
