// The colour kernels by name, for callers that hold lists of rows. Each writes exactly `width` pixels a row,
// in the byte order of its name; alpha is 0xFF.
#pragma once

#include "jpeg/decoder/types.h"

namespace korvo {

// Converts `rowCount` rows (at least one), from row `firstRow` of luma, Cb and Cr on.
using RowKernel = void(uint32_t width, ComponentRows components, uint32_t firstRow, SampleRows outputRows,
                       int32_t rowCount);

// One chroma sample for each pixel.
KORVO_API RowKernel ycc_rgba8888_convert_neon;
KORVO_API RowKernel ycc_bgra8888_convert_neon;
KORVO_API RowKernel ycc_argb8888_convert_neon;
KORVO_API RowKernel ycc_abgr8888_convert_neon;
KORVO_API RowKernel ycc_rgb888_convert_neon;
KORVO_API RowKernel ycc_bgr888_convert_neon;
KORVO_API RowKernel ycc_rgb565_convert_neon;

// One chroma sample for each two pixels.
KORVO_API RowKernel ycc_h2v1_rgba8888_convert_neon;
KORVO_API RowKernel ycc_h2v1_bgra8888_convert_neon;
KORVO_API RowKernel ycc_h2v1_argb8888_convert_neon;
KORVO_API RowKernel ycc_h2v1_abgr8888_convert_neon;
KORVO_API RowKernel ycc_h2v1_rgb888_convert_neon;
KORVO_API RowKernel ycc_h2v1_bgr888_convert_neon;

// Converts two rows, with one chroma sample for each 2 x 2 pixels. It reads the first row of four lists:
// upper luma, Cb, Cr, lower luma.
using RowPairKernel = void(uint32_t width, ComponentRows components, SampleRows outputRows);

KORVO_API RowPairKernel ycc_h2v2_rgba8888_convert_neon;
KORVO_API RowPairKernel ycc_h2v2_bgra8888_convert_neon;
KORVO_API RowPairKernel ycc_h2v2_argb8888_convert_neon;
KORVO_API RowPairKernel ycc_h2v2_abgr8888_convert_neon;
KORVO_API RowPairKernel ycc_h2v2_rgb888_convert_neon;
KORVO_API RowPairKernel ycc_h2v2_bgr888_convert_neon;

// Doubles the width of `rowCount` rows with a triangle filter, into the rows that `*outputRows` lists.
KORVO_API void h2v1_fancy_upsample_neon(int32_t rowCount, uint32_t width, SampleRows inputRows,
                                        ComponentRows outputRows);

// Despite its name, writes gray: each luma sample v as the bytes table[v], table[v], table[v], 0xFF.
KORVO_API void ycc_rgb_convert_internal(uint32_t width, const uint8_t* table, ComponentRows components,
                                        uint32_t firstRow, SampleRows outputRows, int32_t rowCount);

}  // namespace korvo
