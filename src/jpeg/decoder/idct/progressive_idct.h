// From one iMCU row of a progressive image's coefficient store to its sample rows.
//
// Each driver transforms the blocks of row `iMcuRowCounter` that hold image data, each at its true column,
// and moves on to the next iMCU row: kRowDone, or kLastRowDone after the last.
#pragma once

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

// The whole row.
KORVO_API RowResult DRAVJ_ProgIDct(DecoderInfo* decoder, ComponentRows rows);

// Only the MCUs that meet `sourceWindow`. Below the window they answer kLastRowDone and change nothing.
KORVO_API RowResult DRAVJ_ProgIDctPartial(DecoderInfo* decoder, ComponentRows rows);
// From the region index, at sample size 1, 2, 4 or 8; kRowFailed for any other.
KORVO_API RowResult DRAVJ_RegionProgIDct(DecoderInfo* decoder, ComponentRows rows);
// From the region index, at larger sample sizes: samples at 1/8, for the converter to reduce.
KORVO_API RowResult DRAVJ_RegionProgIDctMore16(DecoderInfo* decoder, ComponentRows rows);

}  // namespace korvo
