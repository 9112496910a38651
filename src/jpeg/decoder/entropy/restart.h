// Restart markers: consuming them, and finding the way back after damage (T.81 E.2.4).
#pragma once

#include "jpeg/decoder/decoder_info.h"
#include "jpeg/decoder/entropy/entropy_state.h"

namespace korvo {

inline constexpr uint32_t kRestartMarkers = 8;

// These three answer 1, or 0 when the input ends first.

// Moves on to the next restart interval.
KORVO_API int DRAVJ_ProcessRestartMarker(DecoderInfo* decoder);
// Drops the buffered bits and reads on to a marker, which it leaves in unreadMarker.
KORVO_API int DRAVJ_NextRestartMarker(DecoderInfo* decoder);
// Discards the pending marker, leaves it for a later interval, or looks further, by how it relates to the
// restart number that is due.
KORVO_API int DRAVJ_ResyncToRST(DecoderInfo* decoder, uint32_t expected);

// Passes over the published MCU unread when its whole restart interval lies above a split part.
KORVO_API int DRAVJ_SkipMcuUsingRST(DecoderInfo* decoder);
enum { kMcuNeeded = 0, kMcuPassedWithRestart = 1, kMcuPassed = 2 };

inline bool restartIfDue(DecoderInfo& decoder) {
    return decoder.restartInterval == 0 || decoder.entropy->restartsToGo > 0 ||
           DRAVJ_ProcessRestartMarker(&decoder);
}

}  // namespace korvo
