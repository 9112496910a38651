// The decoders of one iMCU row of a sequential scan, from full scale to 1/8. Each fills the columns of the
// source window in the rows it is given, and only reads through an iMCU row that lies above the window.
//
// They answer kRowDone or kRowDamaged. Those of full scale also move on to the next iMCU row, and answer
// kLastRowDone after the last; for the others their dispatcher does that.
#pragma once

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

using DecodeIMcuRow = std::remove_pointer_t<iMcuDecodeFunc>;
using DecodePartIMcuRow = std::remove_pointer_t<PartialiMcuDecodeFunc>;
using ChooseIdct = std::remove_pointer_t<DctMethodFunc>;

// Whole images. One-pass decoding gives subsampled components larger transforms in place of upsampling.
KORVO_API DecodeIMcuRow DRAVJ_DecodeSingleiMcu;
KORVO_API DecodeIMcuRow DRAVJ_DecodeSingleiMcuResize2to1;
KORVO_API DecodeIMcuRow DRAVJ_DecodeSingleiMcuResize4to1;
KORVO_API DecodeIMcuRow DRAVJ_DecodeSingleiMcuResize8to1;  // and 3/8
KORVO_API DecodeIMcuRow DRAVJ_DecompressOnepass;
KORVO_API DecodePartIMcuRow DRAVJ_DecodeSingleiMcuResizeNto1;

// Names of the 1/8 decoder for particular layouts, all of which it serves.
KORVO_API DecodeIMcuRow DRAVJ_DecodeSingleiMcuResize8to1_YUV444;
KORVO_API DecodeIMcuRow DRAVJ_DecodeSingleiMcuResize8to1_YUV422H2V1;
KORVO_API DecodeIMcuRow DRAVJ_DecodeSingleiMcuResize8to1_YUV420;

// Regions from the index: each MCU row is read from the snapshot left of the window to its right edge.
KORVO_API DecodeIMcuRow DRAVJ_RegionDecodeSingleiMcu;
KORVO_API DecodeIMcuRow DRAVJ_RegionDecodeSingleiMcuResize2to1;
KORVO_API DecodeIMcuRow DRAVJ_RegionDecodeSingleiMcuResize4to1;
KORVO_API DecodeIMcuRow DRAVJ_RegionDecodeSingleiMcuResize8to1;
KORVO_API DecodeIMcuRow DRAVJ_RegionDecompressOnepass;
// Smaller regions are decoded at 1/8 too, and reduced by the output stage.
KORVO_API DecodeIMcuRow DRAVJ_RegionDecodeSingleiMcuResizeMore16;
// By scale index.
KORVO_API const iMcuDecodeFunc pRegionDecodingResize[kSmallestScale + 1];

// Rectangles without an index, and the parts of a split decode.
KORVO_API DecodeIMcuRow DRAVJ_PartialDecodeSingleiMcu;
KORVO_API DecodeIMcuRow DRAVJ_PartialDecodeSingleiMcuResize8to1;
KORVO_API DecodePartIMcuRow DRAVJ_PartialDecodeSingleiMcuResizeNto1;
KORVO_API DecodePartIMcuRow DRAVJ_PartialDecompressOnepass;  // uses the decoder's slots, not its arguments

// The transform of a scale, whatever the arguments; null for 3/8.
KORVO_API ChooseIdct DRAVJ_GetDctMethod2to1;
KORVO_API ChooseIdct DRAVJ_GetDctMethod4to1;
KORVO_API ChooseIdct DRAVJ_GetDctMethod8to1;
KORVO_API ChooseIdct DRAVJ_GetDctMethod8to3;
// Indexes into the tables of reduced transforms: the first, and `index` limited to the last.
KORVO_API int DRAVJ_GetDctMethodIndexFirst();
KORVO_API int DRAVJ_GetDctMethodIndex(int index);

}  // namespace korvo
