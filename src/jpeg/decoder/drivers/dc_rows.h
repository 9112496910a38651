// Row decoders for 1/16 and below, where several blocks make one sample and only DC values are read.
//
// A call reads iMcuRowsPerFetch() iMCU rows, and leaves it to its dispatcher to move on from the last. Data
// that fails near the bottom ends the image with kLastRowDone.
#pragma once

#include "jpeg/decoder/drivers/sequential_rows.h"

namespace korvo {

// 1/16: each sample is the mean of the like blocks of 2 x 2 MCUs.
KORVO_API DecodeIMcuRow DRAVJ_DecodeSingleiMcuResize16_YUV444;
KORVO_API DecodeIMcuRow DRAVJ_DecodeSingleiMcuResize16_YUV422H2V1;
KORVO_API DecodeIMcuRow DRAVJ_DecodeSingleiMcuResize16_YUV420;

// Any layout, down to 1/64: each sample is that of one block of the first iMCU row.
KORVO_API DecodeIMcuRow DRAVJ_DecodeSingleiMcuResizeMore16;
// The same for a part, which goes on with flat blocks near the bottom. The transform is always the 1 x 1.
KORVO_API DecodePartIMcuRow DRAVJ_PartialDecodeSingleiMcuResizeMore16;

}  // namespace korvo
