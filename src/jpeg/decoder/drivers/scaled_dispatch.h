// The dispatchers of the reduced scales: each runs the row decoder that suits the scale and the layout, and
// moves on to the next iMCU row.
#pragma once

#include "jpeg/decoder/drivers/sequential_rows.h"

namespace korvo {

KORVO_API DecodeIMcuRow DRAVJ_DecodeSingleiMcu_resize;
KORVO_API DecodeIMcuRow DRAVJ_PartialDecodeSingleiMcu_resize;
KORVO_API DecodeIMcuRow DRAVJ_RegionDecodeSingleiMcu_resize;

}  // namespace korvo
