// Turns rows of input pixels into rows of Y, Cb and Cr samples. A lone last pixel is paired with itself.
#pragma once

#include <korvo/api.h>

namespace korvo::encoder {

// Two rows of pixels, and the 4:2:0 samples that they give.
struct RowPair {
    const uint8_t* pixels[2];
    int width;
    uint8_t* y[2];
    uint8_t* cb;
    uint8_t* cr;
};

// Each format has arithmetic of its own. RGB565 takes chroma from the mean colour of four pixels, and RGB888
// from the top-left one, both truncating; RGBA and BGRA round, and take the mean of four chroma values.
void convertRgb565(const RowPair& rows);
void convertRgb888(const RowPair& rows);
void convertRgba(const RowPair& rows);
void convertBgra(const RowPair& rows);

void splitYuyv(const uint8_t* groups, int width, uint8_t* y, uint8_t* cb, uint8_t* cr);
void splitPairs(const uint8_t* pairs, int count, uint8_t* first, uint8_t* second);

}  // namespace korvo::encoder

// Convert `rowCount` rows of four-byte pixels at full resolution. `output` holds the row pointers of Y, Cb
// and Cr, which are used from `firstOutputRow` on.
KORVO_API void rgbx_to_ycc_neon(int width, const uint8_t* const* input, uint8_t* const* const* output,
                                int firstOutputRow, int rowCount);
KORVO_API void bgrx_to_ycc_neon(int width, const uint8_t* const* input, uint8_t* const* const* output,
                                int firstOutputRow, int rowCount);

// Averages two input rows of 16 x `blockCount` samples into one output row of half the length.
KORVO_API void h2v2_downsample(const uint8_t* const* input, uint8_t* const* output, int blockCount);
