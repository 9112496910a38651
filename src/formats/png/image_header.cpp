/*
 * Copies the header fields of a PNG out of libpng and builds a table that maps each sample of a
 * palette or low-depth grey image straight to a pixel, transparency included. captureHeader picks
 * the table builder by colour type and leaves the table zero for other images. A separate constant
 * table gives the columns and rows that each interlace pass holds.
 */
#include "formats/png/image_header.h"

namespace korvo::formats::kpng {
namespace {

// Indices beyond the stored palette give opaque black.
void fillFromPalette(ImageHeader& header, png_structp png, png_infop info, const png_byte* alphas) {
    png_colorp colors = nullptr;
    int colorCount = 0;
    png_get_PLTE(png, info, &colors, &colorCount);
    for (int i = 0; i < PNG_MAX_PALETTE_LENGTH; ++i) {
        const png_color color = i < colorCount ? colors[i] : png_color{};
        const png_byte alpha = alphas && i < header.transparentCount ? alphas[i] : UINT8_MAX;
        header.palette[i] = makePixel(color.red, color.green, color.blue, alpha);
    }
}

void fillWithGreys(ImageHeader& header) {
    const uint32_t white = (1U << header.bitDepth) - 1;
    for (uint32_t sample = 0; sample <= white; ++sample) {
        const uint32_t grey = sample * UINT8_MAX / white;
        // Only the low bitDepth bits of the key count. At 4 bits, a key of 5 makes sample 5
        // transparent, whose grey is 5 * 255 / 15 = 85.
        const bool keyed = header.transparentCount > 0 && sample == (header.key.gray & white);
        header.palette[sample] = makePixel(grey, grey, grey, keyed ? 0 : UINT8_MAX);
    }
}

}  // namespace

ImageHeader captureHeader(png_structp png, png_infop info) {
    ImageHeader header;
    header.width = png_get_image_width(png, info);
    // The width is 0 before libpng has read the header; returning the defaults lets readerOf try
    // again later.
    if (header.width == 0) return header;
    header.height = png_get_image_height(png, info);
    header.bitDepth = png_get_bit_depth(png, info);
    header.colorType = png_get_color_type(png, info);
    header.channels = png_get_channels(png, info);
    header.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;

    png_bytep alphas = nullptr;
    png_color_16p key = nullptr;
    png_get_tRNS(png, info, &alphas, &header.transparentCount, &key);
    if (key) header.key = *key;

    if (header.colorType == PNG_COLOR_TYPE_PALETTE) fillFromPalette(header, png, info, alphas);
    if (header.colorType == PNG_COLOR_TYPE_GRAY && header.bitDepth <= 8) fillWithGreys(header);
    return header;
}

// `pass` counts from 0 and must stay below 7. Pass 1, {4, 8, 0, 8}, holds columns 4, 12, 20 and so
// on of rows 0, 8, 16 and so on.
PassGrid adam7Grid(uint32_t pass) {
    constexpr PassGrid kGrids[PNG_INTERLACE_ADAM7_PASSES] = {
        {0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4}, {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
    return kGrids[pass];
}

}  // namespace korvo::formats::kpng
