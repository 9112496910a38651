#include "formats/bmp/run_length.h"

#include <korvo/imaging.h>

#include <algorithm>
#include <span>

#include "formats/bmp/pixels.h"
#include "formats/bmp/row_writers.h"
#include "formats/common/reading.h"
#include "foundation/input_source.h"
#include "foundation/owning.h"

namespace korvo::formats::bmp {
namespace {

// What follows a count of 0; higher values introduce that many literal indices.
enum Escape : uint8_t { kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2 };

// Paints commands into a full-size image, from its bottom row up.
class RunPainter {
public:
    RunPainter(const BMPDecoderInfo& state, Color* image)
        : state_(state), image_(image), width_(static_cast<size_t>(state.width)), y_(state.height - 1) {}

    void paint(std::span<const uint8_t> data) {
        while (y_ >= 0 && data.size() >= 2) {
            const uint8_t count = data[0];
            const uint8_t value = data[1];
            data = data.subspan(2);
            if (count > 0) {
                put(count, [&](size_t i) { return indexIn(value, i); });
            } else if (value == kEndOfLine) {
                x_ = 0;
                --y_;
            } else if (value > kDelta) {
                data = data.subspan(putLiterals(value, data));
            } else if (value == kDelta && data.size() >= 2) {
                x_ = std::min(x_ + data[0], width_);
                y_ -= data[1];
                data = data.subspan(2);
            } else {
                return;
            }
        }
    }

private:
    unsigned indexIn(uint8_t byte, size_t pixel) const {
        return state_.bitsPerPixel == 4 ? packedIndex<4>(&byte, pixel % 2) : byte;
    }

    // Runs are cut at the end of the row.
    template <class IndexAt>
    void put(size_t count, IndexAt indexAt) {
        count = std::min(count, width_ - x_);
        Color* pixels = image_ + static_cast<size_t>(y_) * width_ + x_;
        for (size_t i = 0; i < count; ++i) pixels[i] = tableColor(state_.colorTable, indexAt(i));
        x_ += count;
    }

    // Returns the bytes used, which are padded to an even number.
    size_t putLiterals(size_t count, std::span<const uint8_t> data) {
        const unsigned shift = state_.bitsPerPixel == 8 ? 0 : 1;
        const size_t bytes = std::min((count + shift) >> shift, data.size());
        put(std::min(count, bytes << shift), [&](size_t i) { return indexIn(data[i >> shift], i); });
        return std::min(bytes + bytes % 2, data.size());
    }

    const BMPDecoderInfo& state_;
    Color* image_;
    size_t width_;
    size_t x_ = 0;
    int32_t y_;
};

// The data run from the pixels' offset to the end of the file, which other sources are read up to.
// Empty when the file cannot be read or memory runs out.
Buffer<Color> paintImage(const BMPDecoderInfo& state) {
    InputIO& source = *state.source;
    const auto size = static_cast<size_t>(std::max(source.size, 0));
    if (size == 0) return {};
    std::span<const uint8_t> data;
    Buffer<uint8_t> copy;
    if (state.dataOffset < size && isMemory(source)) {
        data = std::span(static_cast<const uint8_t*>(source.source), size).subspan(state.dataOffset);
    } else if (state.dataOffset < size) {
        copy = Buffer<uint8_t>::uninitialized(size - state.dataOffset);
        if (!copy) return {};
        data = copy.span().first(readAt(source, state.dataOffset, copy.data(), copy.size()));
    }

    auto image = Buffer<Color>::zeroed(state.width, state.height);
    if (image) RunPainter(state, image.data()).paint(data);
    return image;
}

// At the size of the grid, of which the output shows the top left part.
Buffer<Color> resizeToGrid(const BMPDecoderInfo& state, const Color* image) {
    auto resized = Buffer<Color>::uninitialized(state.gridWidth, state.gridHeight);
    if (resized) {
        korvo_resize_rgba8888_sg(reinterpret_cast<const uint8_t*>(image),
                                 reinterpret_cast<uint8_t*>(resized.data()), state.width, state.height,
                                 state.gridWidth, state.gridHeight);
    }
    return resized;
}

}  // namespace

bool decodeRunLength(const BMPDecoderInfo& state) {
    if (state.colorCount == 0) return false;
    Buffer<Color> image = paintImage(state);
    if (image && !state.oneToOne) image = resizeToGrid(state, image.data());
    if (!image) return false;

    const Color* row = image.data();
    for (int32_t y = 0; y < state.outputHeight; ++y, row += state.gridWidth) {
        writePlacedRow(state, state.outputStart, y, reinterpret_cast<const uint8_t*>(row), BgrxPixels{});
    }
    return true;
}

}  // namespace korvo::formats::bmp
