// The forms that the encoder's log lines take.
#pragma once

#include "foundation/error.h"
#include "foundation/log.h"

namespace korvo::encoder {

inline void logPoint(const char* operation, int point) { logFailure(operation, point, kTagJpegStat); }

[[gnu::cold]] inline void logReason(const char* operation, const char* reason, int point) {
    KORVO_LOG_INFO(kTagJpegStat, "[%s : %s!!(%d)]\n", operation, reason, point);
}

[[gnu::cold]] inline void logMessage(const char* text) { KORVO_LOG_INFO(kTagJpegStat, "%s", text); }

// Reports a missing argument, and returns the result of an entry point that fails.
inline int refuseArgument(const char* operation, int point) {
    setCodecError(KORVO_CODEC_ERROR_NULL_ARGUMENT);
    return failAt(operation, point, 0, kTagJpegStat);
}

}  // namespace korvo::encoder
