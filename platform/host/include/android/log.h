// Stand-in for the platform log on systems other than Android.
#pragma once

enum { ANDROID_LOG_DEBUG = 3, ANDROID_LOG_INFO = 4, ANDROID_LOG_WARN = 5, ANDROID_LOG_ERROR = 6 };

// Drops the line, unless the environment variable KORVO_LOG (as read when the library loads) names its
// priority or a lower one, "debug", "info", "warn" or "error" in any case; then it goes to standard error. 1
// is "warn": warnings and errors; 0, an empty value or none shows nothing. Any other value is reported on
// standard error and taken as 1. The decoders and the encoder tell where they failed at "info". Answers 1.
extern "C" int __android_log_print(int priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

namespace korvo::host {

// Receives every line, whatever its priority, in place of standard error. Calls never overlap.
class LogSink {
public:
    virtual void write(int priority, const char* tag, const char* text) = 0;

protected:
    ~LogSink() = default;
};

// Null restores the default above.
void setLogSink(LogSink* sink);

// What a value of KORVO_LOG asks for: the lowest priority shown (above every priority when none is), and
// whether the value names a level at all.
struct LogLevel {
    int lowestPriority;
    bool named;
};
LogLevel logLevelOf(const char* setting);

}  // namespace korvo::host
