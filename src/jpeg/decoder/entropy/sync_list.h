// Taking MCUs from the list of a pre-scan instead of from the data.
//
// A pre-scan starts at any byte and reads nonsense at first, but Huffman codes soon fall into step. Once the
// decoder stands exactly where the pre-scan stood after some MCU, the rest of the list is true.
#pragma once

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

// Whether the next MCU is to be replayed. With syncMode set it searches the list, and ends the search when it
// finds the decoder's state (setting jumpMode) or passes the last entry.
bool fallsInStep(DecoderInfo& decoder);

// Advances the DC predictions by one entry, and stores them in the blocks unless those are null. After the
// last entry it clears jumpMode and puts the reader there; false when the source cannot seek.
bool replayMcu(DecoderInfo& decoder, Coef* const* blocks);

// During a replay the reader is left behind; this brings it up to the last entry replayed.
bool catchUpWithReplay(DecoderInfo& decoder);

}  // namespace korvo
