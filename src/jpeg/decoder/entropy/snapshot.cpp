/*
 * Copies the state of the entropy decoder into a plain record between two MCUs and puts it back
 * later. The record joins the bit buffer, restart counters and stream place with the DC
 * predictions. Recording writes it to the region map's cell for the current MCU, and resuming
 * reads it from there. Restoring sets the fields first and moves the stream last, so after a
 * failed seek the decoder already holds the new fields.
 */
#include "jpeg/decoder/entropy/snapshot.h"

#include <algorithm>

#include "foundation/stream_cursor.h"
#include "jpeg/decoder/entropy/region_map.h"

namespace korvo {

ReaderState captureReader(const DecoderInfo& decoder) {
    const EntropyDecoder& entropy = *decoder.entropy;
    const int flags = ReaderState::kValid | (entropy.insufficientData ? ReaderState::kInsufficientData : 0) |
                      (decoder.restartInterval == 0 ? ReaderState::kNoRestarts : 0);
    return {.position = static_cast<uint32_t>(decoder.stream->io->position),
            .unreadMarker = decoder.unreadMarker,
            .bitBuffer = entropy.bitBuffer,
            .eobRun = decoder.eobRun,
            .bytesLeft = static_cast<uint16_t>(decoder.stream->unread),
            .restartsToGo = static_cast<uint16_t>(entropy.restartsToGo),
            .nextRestart = decoder.frameInfo.nextRestart,
            .bitCount = static_cast<uint8_t>(entropy.bitCount),
            .flags = static_cast<uint8_t>(flags)};
}

EntropyState captureEntropy(const DecoderInfo& decoder) {
    EntropyState state = {captureReader(decoder)};
    std::ranges::copy(decoder.entropy->lastDc, state.lastDc);
    return state;
}

bool restoreReader(DecoderInfo& decoder, const ReaderState& state) {
    EntropyDecoder& entropy = *decoder.entropy;
    entropy.insufficientData = state.flags & ReaderState::kInsufficientData;
    entropy.bitBuffer = state.bitBuffer;
    entropy.bitCount = state.bitCount;
    entropy.restartsToGo = state.restartsToGo;
    decoder.unreadMarker = state.unreadMarker;
    decoder.eobRun = state.eobRun;
    decoder.frameInfo.nextRestart = state.nextRestart;
    return seekEntropyData(decoder, state.offset());
}

bool restoreEntropy(DecoderInfo& decoder, const EntropyState& state) {
    std::ranges::copy(state.lastDc, decoder.entropy->lastDc);
    return restoreReader(decoder, state);
}

bool seekEntropyData(DecoderInfo& decoder, int32_t offset) {
    Cursor cursor(*decoder.stream);
    const int64_t ahead = int64_t{offset} - cursor.offset();
    // With the cursor at 480 and 64 bytes buffered, offset 500 just consumes 20 bytes, while 470
    // (behind) or 600 (beyond the buffer) needs a real seek.
    if (ahead < 0 || ahead > std::ssize(cursor.buffered())) return cursor.seek(offset);
    cursor.consume(static_cast<uint32_t>(ahead));
    return true;
}

bool recordSnapshot(DecoderInfo& decoder) {
    EntropyState* cell = snapshotCell(decoder);
    if (cell) *cell = captureEntropy(decoder);
    return cell != nullptr;
}

bool resumeFromSnapshot(DecoderInfo& decoder) {
    const EntropyState* cell = snapshotCell(decoder);
    // The tests run in this order so that a missing or invalid cell leaves the decoder untouched.
    return cell && (cell->flags & ReaderState::kValid) && restoreEntropy(decoder, *cell);
}

}  // namespace korvo
