// Taking the entropy decoder's state out between two MCUs, and putting it back.
#pragma once

#include "jpeg/decoder/decoder_info.h"
#include "jpeg/decoder/entropy/entropy_state.h"

namespace korvo {

// Both are marked valid.
ReaderState captureReader(const DecoderInfo& decoder);
EntropyState captureEntropy(const DecoderInfo& decoder);

// False when the source cannot seek to the state.
bool restoreReader(DecoderInfo& decoder, const ReaderState& state);
bool restoreEntropy(DecoderInfo& decoder, const EntropyState& state);

// Moves the cursor, without touching the source when the offset lies in its buffer.
bool seekEntropyData(DecoderInfo& decoder, int32_t offset);

inline bool atSnapshotColumn(const DecoderInfo& decoder) {
    return decoder.mcuColumn % decoder.snapshotGroup == 0;
}

// Write and read the region map's cell of the published MCU; false when there is none, or none valid to read.
bool recordSnapshot(DecoderInfo& decoder);
bool resumeFromSnapshot(DecoderInfo& decoder);

}  // namespace korvo
