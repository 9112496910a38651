// Type 0 wireless bitmaps: one bit for each pixel, set for white.
#include <korvo/bmp.h>

#include <algorithm>
#include <optional>
#include <span>

#include "formats/common/fit.h"
#include "formats/common/four_point.h"
#include "formats/common/opaque_pixels.h"
#include "formats/common/placement.h"
#include "formats/common/reading.h"
#include "formats/common/stored_rows.h"
#include "formats/wbmp/multibyte.h"
#include "foundation/dec_info.h"
#include "foundation/owning.h"

namespace korvo::formats::wbmp {
namespace {

// The type, the fixed header byte, and at least one byte each for width and height.
constexpr size_t kMinFileSize = 4;
constexpr size_t kMaxHeaderSize = 20;
constexpr uint8_t kHasExtensionHeaders = 0x80;

constexpr Color kWhite = makeColor(0xFF, 0xFF, 0xFF);
constexpr Color kRgb565White = makeColor(0xFF, 0xF8, 0xFF);  // five bits of green, like the others
constexpr Color kWhiteSample = makeColor(63, 63, 63);

struct Header {
    Size size;
    size_t dataOffset;

    // Rows begin on a byte boundary, so 10 pixels take (10 + 7) / 8 = 2 bytes. Widening before the
    // addition keeps the largest widths from overflowing an int.
    size_t rowSize() const { return (static_cast<size_t>(size.width) + 7) / 8; }
};

std::optional<Header> parseHeader(InputIO& source) {
    if (source.type != KORVO_SOURCE_PATH && source.type != KORVO_SOURCE_MEMORY) return {};
    uint8_t bytes[kMaxHeaderSize];
    const size_t length = readAt(source, 0, bytes, kMaxHeaderSize);
    // The length is tested first, so the two bytes looked at here have really been read. A second
    // byte of 0x80 or more has its top bit set, which announces extension headers, and such files
    // are refused.
    if (length < kMinFileSize || bytes[0] != 0 || bytes[1] >= kHasExtensionHeaders) return {};

    auto rest = std::span<const uint8_t>(bytes, length).subspan(2);
    // Each call takes its bytes off the front of `rest`, so the width must be read before the
    // height.
    const auto width = takeMultibyte(rest);
    const auto height = takeMultibyte(rest);
    if (!width || !height) return {};
    // What the numbers left in `rest` shows where the rows begin: 20 bytes read with 16 left puts
    // them at offset 4.
    const Header header{{*width, *height}, length - rest.size()};
    if (header.size.empty()) return {};

    // The source must hold every row before decoding starts. A 100 by 50 image with its data at 4
    // needs 4 + 13 * 50 = 654 bytes; extra bytes at the end are accepted.
    const auto end = header.dataOffset + uint64_t{header.rowSize()} * static_cast<uint64_t>(*height);
    if (static_cast<int64_t>(end) > source.size) return {};
    return header;
}

// The output rows, centred in the caller's buffer with the odd pixel of margin before them.
class Output {
public:
    // stride_ is computed from pixelSize_, so pixelSize_ has to stay declared before it. The rows
    // of the caller's buffer follow each other without padding.
    Output(void* buffer, Size box, Size size, uint32_t format)
        : size_(size), format_(format), pixelSize_(opaquePixelSize(format)), stride_(box.width * pixelSize_) {
        // A width of 8 in a box of 11 leaves 3 columns: (3 + 1) / 2 = 2 go to the left and 1 to
        // the right.
        const ptrdiff_t left = (box.width - size.width + 1) / 2;
        const ptrdiff_t top = (box.height - size.height + 1) / 2;
        start_ = static_cast<uint8_t*>(buffer) + top * stride_ + left * pixelSize_;
    }

    Size size() const { return size_; }
    Color white() const { return format_ == KORVO_PIXEL_RGB565 ? kRgb565White : kWhite; }

    template <class ColorAt>
    void writeRow(int32_t y, ColorAt colorAt) const {
        storeColors(start_ + y * stride_, pixelSize_, size_.width, format_, colorAt);
    }

private:
    Size size_;
    uint32_t format_;
    ptrdiff_t pixelSize_;
    ptrdiff_t stride_;
    uint8_t* start_;
};

bool copyRows(StoredRows& stored, const Output& output) {
    for (int32_t y = 0; y < output.size().height; ++y) {
        const uint8_t* row = stored.row(static_cast<uint32_t>(y));
        // Rows written before a failed read stay in the caller's buffer.
        if (!row) return false;
        // The bit is 0 or 1, so multiplying gives black or the format's white without a branch.
        output.writeRow(y,
                        [row, white = output.white()](size_t x) { return packedIndex<1>(row, x) * white; });
    }
    return true;
}

bool scaleRows(StoredRows& stored, Size image, Size grid, const Output& output) {
    // Holds one output row. scaleFourPoint is lent it as working space, and the last callback
    // below reads the finished colours back from it.
    const auto sums = Buffer<Color>::uninitialized(output.size().width);
    if (!sums) return false;
    return scaleFourPoint(
        image, output.size(), grid, sums.data(), [&](uint32_t index) { return stored.row(index); },
        [](const uint8_t* row, uint32_t x) { return packedIndex<1>(row, x) * kWhiteSample; },
        [&](int32_t y) { output.writeRow(y, [grey = sums.data()](size_t x) { return grey[x]; }); });
}

bool isSupported(uint32_t format) {
    return format == KORVO_PIXEL_RGB565 || format == KORVO_PIXEL_RGB888 || format == KORVO_PIXEL_RGBA8888 ||
           format == KORVO_PIXEL_BGRA8888;
}

// There is no turn: asking for one is refused, as a GIF refuses it, rather than answered unturned.
bool decode(DecInfo& info, void* out, Size box) {
    // All refusals that need no reading come first, before the source is touched.
    if (!isSupported(info.outputFormat) || !isOutputSize(box) || (info.options & KORVO_OPTION_ROTATE_MASK))
        return false;
    const auto header = parseHeader(*info.source);
    if (!header) return false;

    // An exact comparison: stretching together with another option bit falls back to fitting
    // inside the box.
    const bool stretch = info.options == KORVO_OPTION_STRETCH;
    const Size size = stretch ? box : fitInside(header->size, box);
    StoredRows stored;
    if (!stored.open(*info.source, header->dataOffset, header->rowSize())) return false;

    const Output output(out, box, size, info.outputFormat);
    // A stretch goes through the scaler even when the box happens to equal the image; the plain
    // copy serves an unstretched image at its own size.
    const bool scaled = stretch || size != header->size;
    const Size grid = sampleGrid(header->size, size, info.sampleSize);
    if (!(scaled ? scaleRows(stored, header->size, grid, output) : copyRows(stored, output))) return false;
    // Set after the rows have succeeded, so a failed decode leaves these fields alone. They give
    // the picture's size, which may be smaller than the box.
    info.outputWidth = static_cast<uint32_t>(size.width);
    info.outputHeight = static_cast<uint32_t>(size.height);
    return true;
}

}  // namespace
}  // namespace korvo::formats::wbmp

int ZIRUDERORI_DecodeWBMP(DecInfo* info, void* out, int width, int height) {
    const korvo::DecInfoInUse use(info);
    // `use` is tested before `info` is followed, and it lives until the function returns, so it
    // spans the whole decode.
    return use && info->source && out && korvo::formats::wbmp::decode(*info, out, {width, height});
}
