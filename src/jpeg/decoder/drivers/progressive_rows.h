// One iMCU row of a progressive image: each listed scan in turn adds its share to the coefficients of that
// row, which are all the coefficients ever held.
#pragma once

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

// Transforms the row too, unless it lies above the window or an index is being built.
KORVO_API RowResult DRAVJ_ProgDecodeSingleiMcu(DecoderInfo* decoder, ComponentRows rows);
// Only takes the snapshots of the region index.
KORVO_API RowResult DRAVJ_ProgDecodeSingleiMcuScan(DecoderInfo* decoder);

}  // namespace korvo
