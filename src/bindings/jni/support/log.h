// The log of a Java class.
#pragma once

#include <android/log.h>

namespace korvo::jni {

struct Log {
    int priority;
    const char* tag;

    // A null format is silent.
    template <class... Values>
    void operator()(const char* format, Values... values) const {
        if (!format) return;
        if constexpr (sizeof...(values) == 0) {
            __android_log_print(priority, tag, "%s", format);
        } else {
            __android_log_print(priority, tag, format, values...);
        }
    }

    // Logs, and answers zero, false, null or nothing.
    template <class Result = int, class... Values>
    Result fail(const char* format, Values... values) const {
        (*this)(format, values...);
        return Result{};
    }
};

// Of KorvoBitmapFactory and KorvoBitmapRegionDecoderNative.
inline constexpr Log kLog = {ANDROID_LOG_ERROR, "KvBitmapDecoder"};

}  // namespace korvo::jni
