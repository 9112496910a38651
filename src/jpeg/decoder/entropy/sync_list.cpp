#include "jpeg/decoder/entropy/sync_list.h"

#include "jpeg/decoder/entropy/block_reading.h"
#include "jpeg/decoder/entropy/mcu_decoders.h"
#include "jpeg/decoder/entropy/snapshot.h"

namespace korvo {
namespace {

// Grows with every bit consumed, and is equal for readers that stand at the same bit.
int64_t progressOf(const ReaderState& state) { return int64_t{state.offset()} * 8 - state.bitCount; }

bool standsAt(const ReaderState& reader, const ReaderState& entry) {
    return reader.offset() == entry.offset() && reader.bitCount == entry.bitCount &&
           reader.bitBuffer == entry.bitBuffer && reader.unreadMarker == entry.unreadMarker &&
           reader.flags == entry.flags;
}

}  // namespace

bool fallsInStep(DecoderInfo& decoder) {
    if (!decoder.syncMode) return decoder.jumpMode;
    const ReaderState here = captureReader(decoder);
    int& cursor = decoder.syncCursor;
    while (cursor < decoder.syncCount && progressOf(decoder.syncList[cursor]) < progressOf(here)) ++cursor;

    // An entry holds the state after its MCU, so a match is of use only when another entry follows.
    if (cursor + 1 >= decoder.syncCount) {
        decoder.syncMode = false;
    } else if (standsAt(here, decoder.syncList[cursor])) {
        ++cursor;
        decoder.syncMode = false;
        decoder.jumpMode = true;
    }
    return decoder.jumpMode;
}

bool replayMcu(DecoderInfo& decoder, Coef* const* blocks) {
    const McuSyncInfo& entry = decoder.syncList[decoder.syncCursor++];
    EntropyDecoder& entropy = *decoder.entropy;
    for (int index = 0; index < decoder.blocksInMcu; ++index) {
        const Coef dc = predictDc(entropy.lastDc[decoder.mcuMembership[index]], entry.dcDiff[index]);
        if (blocks) blocks[index][0] = dc;
    }
    if (decoder.syncCursor < decoder.syncCount) return true;
    decoder.jumpMode = false;
    return restoreReader(decoder, entry);
}

bool catchUpWithReplay(DecoderInfo& decoder) {
    return !decoder.jumpMode || restoreReader(decoder, decoder.syncList[decoder.syncCursor - 1]);
}

int DRAVJ_DecodeMcuDualDecodeDC(DecoderInfo* decoder, Coef* const*, uint32_t) {
    // Past a marker there is nothing to record, and the decoder is as quick to find that out.
    const EntropyDecoder& entropy = *decoder->entropy;
    if (decoder->syncCount >= decoder->syncCapacity || entropy.insufficientData) return 0;

    McuSyncInfo& entry = decoder->syncList[decoder->syncCount];
    const bool read = readMcu(
        *decoder, [&](BitReader & reader, int index) __attribute__((always_inline)) {
            entry.dcDiff[index] =
                static_cast<int16_t>(readDcDifference(reader, *entropy.blockDcTable[index]));
            skipBand(reader, *entropy.blockAcTable[index], entropy.blockAcSkip[index], 1);
        });
    if (!read) return 0;
    static_cast<ReaderState&>(entry) = captureReader(*decoder);
    return ++decoder->syncCount < decoder->syncCapacity;
}

}  // namespace korvo
