// Diagnostics, all of which go to the platform log.
#pragma once

#include <android/log.h>

#define KORVO_LOG_INFO(tag, ...) __android_log_print(ANDROID_LOG_INFO, tag, __VA_ARGS__)
#define KORVO_LOG_WARNING(tag, ...) __android_log_print(ANDROID_LOG_WARN, tag, __VA_ARGS__)
#define KORVO_LOG_ERROR(tag, ...) __android_log_print(ANDROID_LOG_ERROR, tag, __VA_ARGS__)

namespace korvo {

inline constexpr char kTagJpeg[] = "KJPEG";
inline constexpr char kTagJpegStat[] = "KJPEG_STAT";

// Logs a failure point: the exported operation's name and the fixed number by which logs identify the check.
[[gnu::cold]] inline void logFailure(const char* operation, int point, const char* tag = kTagJpeg) {
    KORVO_LOG_INFO(tag, "[%s:%d]", operation, point);
}

// Logs a failure point and answers `result`: `if (!block) return failAt("DRAVJ_GetHInfo", 635, 0);`
template <class Result>
Result failAt(const char* operation, int point, Result result, const char* tag = kTagJpeg) {
    logFailure(operation, point, tag);
    return result;
}

}  // namespace korvo
