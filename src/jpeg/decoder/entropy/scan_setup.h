// Readying the entropy decoder for a scan: the shape of its MCUs, and the tables of each block.
#pragma once

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

// A region clone borrows the kept decoder's tables; any other decoder builds its own.
KORVO_API DecodeResult DRAVJ_SetupScan(DecoderInfo* decoder);

// For a copy of a decoder that is set up already: it gets an entropy decoder of its own, over the same
// tables.
KORVO_API DecodeResult DRAVJ_SetupScanForMidPoint(DecoderInfo* decoder);

}  // namespace korvo
