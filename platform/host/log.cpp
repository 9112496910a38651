#include <android/log.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

namespace {

constexpr size_t kMaxLineLength = 1024;

std::mutex sinkMutex;
korvo::host::LogSink* currentSink = nullptr;

// A desktop program's standard error is its user's, so the library speaks there only when asked to.
bool writesToStandardError() {
    static const bool asked = [] {
        const char* setting = std::getenv("KORVO_LOG");
        return setting && std::strcmp(setting, "1") == 0;
    }();
    return asked;
}

}  // namespace

void korvo::host::setLogSink(LogSink* sink) {
    const std::lock_guard lock(sinkMutex);
    currentSink = sink;
}

int __android_log_print(int priority, const char* tag, const char* format, ...) {
    char text[kMaxLineLength];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);

    const std::lock_guard lock(sinkMutex);
    if (currentSink) {
        currentSink->write(priority, tag, text);
    } else if (priority >= ANDROID_LOG_WARN && writesToStandardError()) {
        std::fprintf(stderr, "%s: %s%s", tag, text, std::string_view(text).ends_with('\n') ? "" : "\n");
    }
    return 1;
}
