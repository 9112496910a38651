// What the chunks before the image data say, as stored: libpng's own copy changes with the transformations.
#pragma once

#include <png.h>

#include <array>
#include <cstdint>

namespace korvo::formats::kpng {

// A decoded pixel is one word: bytes R, G, B, A, or B, G, R, A.
inline constexpr size_t kPixelSize = sizeof(uint32_t);

constexpr uint32_t makePixel(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    return red | green << 8 | blue << 16 | alpha << 24;
}

struct ImageHeader {
    uint32_t width = 0;  // 0 until the header has been read
    uint32_t height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int channels = 0;
    bool interlaced = false;

    // The tRNS chunk: its entries, and the key of a grey or RGB image.
    int transparentCount = 0;
    png_color_16 key{};

    // The RGBA pixel for each sample value of a palette image, or of a grey one of up to 8 bits.
    std::array<uint32_t, PNG_MAX_PALETTE_LENGTH> palette{};

    int passCount() const { return interlaced ? PNG_INTERLACE_ADAM7_PASSES : 1; }
    int pixelBits() const { return bitDepth * channels; }
    size_t storedSize(uint32_t pixels) const { return (size_t{pixels} * pixelBits() + 7) / 8; }
    bool isOpaque() const { return (colorType & PNG_COLOR_MASK_ALPHA) == 0 && transparentCount == 0; }
};

ImageHeader captureHeader(png_structp png, png_infop info);

// The pixels that one pass holds: a grid over the image.
struct PassGrid {
    uint32_t firstColumn = 0;
    uint32_t columnStep = 1;
    uint32_t firstRow = 0;
    uint32_t rowStep = 1;

    // How many of the pass's pixels in a row lie left of an image column.
    uint32_t pixelsBefore(uint32_t column) const {
        return (column + columnStep - 1 - firstColumn) / columnStep;
    }
    bool hasRow(uint32_t row) const { return row % rowStep == firstRow; }
};

PassGrid adam7Grid(uint32_t pass);

inline PassGrid passGrid(const ImageHeader& header, uint32_t pass) {
    return header.interlaced ? adam7Grid(pass) : PassGrid{};
}

}  // namespace korvo::formats::kpng
