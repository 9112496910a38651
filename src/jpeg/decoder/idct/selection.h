// Which member of the family transforms each component of a decode.
#pragma once

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

// Samples along each side of a luma block at the decoder's scale. Below 1/8 it stays 1: the row decoders
// merge blocks.
int scaledBlockSide(const DecoderInfo& decoder);

// Sets every component's `dctHScaledSize` and `dctVScaledSize`, and fills `idctSlots` and `edgeIdctSlots`.
void installIdcts(DecoderInfo& decoder);

// The member that gives a component, by frame index, blocks of its size. In the bottom MCU row of a
// sequential image, an entry of `edgeIdctSlots` that is set takes its place.
IdctFunc componentIdct(const DecoderInfo& decoder, int component);

// The last zig-zag position of the corner of `side` x `side` coefficients that a transform of that many
// samples a side reads; a side that is not a power of two up to 8 counts as the next one.
int cornerEnd(int side);

// The last zig-zag position that component c's transform reads: that of the corner of its block size, or of
// the whole block for the members of ragged images. `enlarged` counts as a block that many times larger.
int lastPositionRead(const DecoderInfo& decoder, int component, int enlarged = 1);

// The form of the multipliers that `member` reads.
const void* multipliersFor(IdctFunc member, const DequantTable& table);

}  // namespace korvo
