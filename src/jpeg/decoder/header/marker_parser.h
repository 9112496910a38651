// Reading a JPEG's segments into a decoder (T.81 annex B).
#pragma once

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

// Reads up to the data of the first scan and decides the colour space. A failure releases the decoder's
// contents.
KORVO_API DecodeResult DRAVJ_ParseHeader(DecoderInfo* decoder);

// Reads on, across the data of a scan if need be, to the end of the next scan header. Answers the last marker
// met: SOS with kDecodeOk, or else with kDecodeFailed the malformed segment's, or EOI once there has been a
// scan.
KORVO_API uint8_t DRAVJ_ParseNextMarker(DecoderInfo* decoder, DecodeResult* status);

}  // namespace korvo
