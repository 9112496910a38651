// Storing a row of pixels in the requested format: the last step of every writer.
#pragma once

#include <array>

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

enum class RowModel {
    Gray,  // the three channels are one and the same row
    Rgb,
    YCbCr,
    YCbCrHalfChroma,  // a chroma sample for each two pixels
};

struct PixelRow {
    RowModel model;
    std::array<const uint8_t*, 3> channels;  // each at the sample of the first pixel
    int width;
    bool startsMidPair = false;  // half chroma: the first pixel is the second of its pair
};

// Whether the writers can produce `format`. Any other would leave the output untouched.
bool storesFormat(ColorSpace colorSpace, PixelFormat format);

bool hasHalfWidthChroma(PixelFormat format);

// Stores the row at the output cursors, moves them on and counts it in `progressRow`.
void storeRow(DecoderInfo& decoder, PixelFormat format, const PixelRow& row);

// The same for `upper` and then for the row below it, which differs only in its luma.
void storeRowPair(DecoderInfo& decoder, PixelFormat format, const PixelRow& upper, const uint8_t* lowerLuma);

// Writes the quarter-turned rows that still wait for others. The upsampler calls it at the end of each iMCU
// row and of the source window; a caller that stops anywhere else must do so itself.
void flushHeldRows(DecoderInfo& decoder);

// The three channels of a pixel.
using PixelChannels = std::array<uint8_t, 3>;

// Fills three rows from `pixelAt(x)`, in a form that compilers vectorise.
template <class PixelAt>
void fillChannelRows(uint8_t* __restrict first, uint8_t* __restrict second, uint8_t* __restrict third,
                     int width, PixelAt pixelAt) {
    for (int x = 0; x < width; ++x) {
        const PixelChannels pixel = pixelAt(x);
        first[x] = pixel[0];
        second[x] = pixel[1];
        third[x] = pixel[2];
    }
}

}  // namespace korvo
