// Any bytes through the gallery's interface: probe, whole decode, preview and regions.
#include <korvo/kv.h>

#include "foundation/owning.h"
#include "fuzz_input.h"

using namespace korvo;

namespace {

// Larger images cost time and show nothing new.
constexpr int64_t kMaxPixels = 1 << 18;
// Longest side of a requested region. The drawn amount is taken off it, so zero bytes ask for the
// full 96 and a draw of 96 asks for an empty region.
constexpr int kMaxTile = 96;

void decodeWhole(fuzz::FuzzInput& input) {
    KvDecodeParam param = {.sampleSize = input.between(1, 20),
                           .colorFormat = input.oneOf({KORVO_PIXEL_RGBA8888, KORVO_PIXEL_RGB565,
                                                       KORVO_PIXEL_BGRA8888, KORVO_PIXEL_NV21})};
    // Half the time the format is any number from 0 to 20, which also reaches those the list above
    // leaves out.
    if (input.flag()) param.colorFormat = input.between(0, 20);
    std::free(decodeByteArray(input.file().data(), static_cast<int>(input.file().size()), &param));
}

void decodePreview(ByteSpan file) {
    const auto size = static_cast<int>(file.size());
    int width = 0, height = 0;
    // The product is taken in 64 bits, since two large int sides could overflow before the limit
    // is applied.
    if (!KvParseDNGPreview(file.data(), size, &width, &height) || int64_t{width} * height > kMaxPixels)
        return;
    const auto out = Buffer<uint32_t>::uninitialized(width, height);
    KvDecodeDNGPreview(file.data(), size, out.data(), width, height);
}

void decodeTiles(fuzz::FuzzInput& input, int width, int height) {
    const ByteSpan file = input.file();
    // Declared before the handle so that it outlives it: locals are destroyed in reverse order,
    // and the handle is recycled first.
    auto copy = Buffer<uint8_t>::uninitialized(file.size());
    std::copy(file.begin(), file.end(), copy.begin());
    KvDecodeParam param{};
    const Owned<KvRegionHandle, recycle> handle(
        newInstanceByteArray(copy.data(), static_cast<int>(file.size()), &param));
    if (!handle) {
        copy.release();  // freed by the failed call
        return;
    }
    for (int tile = 0; tile < 2; ++tile) {
        param.sampleSize = input.oneOf({1, 2, 4, 8, 11, 16});
        param.colorFormat = input.oneOf({KORVO_PIXEL_RGBA8888, KORVO_PIXEL_RGB565});
        // Regions may start up to 20 pixels outside the image and may end past it: left -20 with a
        // second draw of 0 gives right 76.
        const int left = input.between(-20, width), right = left + kMaxTile - input.between(0, kMaxTile);
        const int top = input.between(-20, height), bottom = top + kMaxTile - input.between(0, kMaxTile);
        std::free(decodeRegion(handle.get(), left, right, top, bottom, &param));

        // Division rounds down, so 96 pixels at sample size 11 give 8, and a region narrower than
        // the sample size gives an empty output.
        const int outWidth = (right - left) / param.sampleSize, outHeight = (bottom - top) / param.sampleSize;
        const auto out = Buffer<uint8_t>::uninitialized(outWidth, outHeight,
                                                        param.colorFormat == KORVO_PIXEL_RGB565 ? 2 : 4);
        decodeRegion2(handle.get(), out.data(), outWidth, outHeight, left, right, top, bottom, &param);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    int width = 0, height = 0;
    if (size == 0 ||
        KvParserImageCodec(data, static_cast<int>(size), &width, &height) == KORVO_IMAGE_UNKNOWN ||
        int64_t{width} * height > kMaxPixels) {
        return 0;
    }
    // The three steps draw from one run of bytes, so reordering them changes what existing seeds
    // ask for.
    decodeWhole(input);
    decodePreview(input.file());
    decodeTiles(input, width, height);
    return 0;
}
