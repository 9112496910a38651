#include "jpeg/decoder/entropy/restart.h"

#include <algorithm>

#include "foundation/jpeg_markers.h"

namespace korvo {
namespace {

constexpr uint32_t kMarkerSize = 2;

enum class Recovery { Discard, LeavePending, LookFurther };

// A restart marker one or two ahead belongs to an interval to come, and one or two behind is stale. Any other
// is too far off to tell, and is taken for the one that is due.
Recovery recoveryFrom(uint32_t code, uint32_t expected) {
    if (code < marker::kSof0) return Recovery::LookFurther;
    if (!marker::isRestart(code)) return Recovery::LeavePending;
    const uint32_t ahead = (code - marker::kRst0 - expected) % kRestartMarkers;
    if (ahead == 1 || ahead == 2) return Recovery::LeavePending;
    return ahead >= kRestartMarkers - 2 ? Recovery::LookFurther : Recovery::Discard;
}

void discardBufferedBits(DecoderInfo& decoder) {
    decoder.frameInfo.discardedBytes += std::exchange(decoder.entropy->bitCount, 0) / 8;
    decoder.entropy->bitBuffer = 0;
}

int mcusBeforeIMcuRow(const DecoderInfo& decoder, int row) {
    const int mcuRowsEach = decoder.compsInScan > 1 ? 1 : decoder.scanComponents[0]->vSamp;
    return row * mcuRowsEach * decoder.mcusPerRow;
}

}  // namespace

int DRAVJ_NextRestartMarker(DecoderInfo* decoder) {
    discardBufferedBits(*decoder);
    const Cursor cursor(*decoder->stream);
    const int32_t start = cursor.offset();
    auto code = nextMarker(cursor);
    while (code == 0) code = nextMarker(cursor);
    if (!code) return 0;
    decoder->frameInfo.discardedBytes += cursor.offset() - start - kMarkerSize;
    decoder->unreadMarker = *code;
    return 1;
}

int DRAVJ_ResyncToRST(DecoderInfo* decoder, uint32_t expected) {
    for (;;) {
        const Recovery recovery = recoveryFrom(decoder->unreadMarker, expected);
        if (recovery == Recovery::Discard) decoder->unreadMarker = 0;
        if (recovery != Recovery::LookFurther) return 1;
        if (!DRAVJ_NextRestartMarker(decoder)) return 0;
    }
}

int DRAVJ_ProcessRestartMarker(DecoderInfo* decoder) {
    discardBufferedBits(*decoder);
    uint8_t& nextRestart = decoder->frameInfo.nextRestart;
    if (!DRAVJ_ResyncToRST(decoder, nextRestart)) return 0;
    nextRestart = (nextRestart + 1) % kRestartMarkers;

    EntropyDecoder& entropy = *decoder->entropy;
    std::ranges::fill(entropy.lastDc, 0);
    decoder->eobRun = 0;
    entropy.restartsToGo = decoder->restartInterval;
    // A marker that is left pending makes this interval an empty one.
    if (decoder->unreadMarker == 0) entropy.insufficientData = false;
    return 1;
}

int DRAVJ_SkipMcuUsingRST(DecoderInfo* decoder) {
    const int interval = decoder->restartInterval;
    if (interval == 0 || !decoder->owner->splitPart || decoder->mcuRow >= decoder->firstIMcuRow)
        return kMcuNeeded;
    const int index = mcusBeforeIMcuRow(*decoder, decoder->mcuRow) +
                      decoder->mcuRowInIMcu * decoder->mcusPerRow + decoder->mcuColumn;
    if (index >= roundDown(mcusBeforeIMcuRow(*decoder, decoder->firstIMcuRow), interval)) return kMcuNeeded;

    // An input that ends here fails the part's first MCU.
    const bool restarts = decoder->entropy->restartsToGo <= 0;
    if (restarts) DRAVJ_ProcessRestartMarker(decoder);
    --decoder->entropy->restartsToGo;
    return restarts ? kMcuPassedWithRestart : kMcuPassed;
}

}  // namespace korvo
