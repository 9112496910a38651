#include <android/log.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

namespace {

constexpr size_t kMaxLineLength = 1024;
constexpr int kSilent = INT_MAX;  // above every priority

std::mutex sinkMutex;
korvo::host::LogSink* currentSink = nullptr;

// A desktop program's standard error is its user's, so the library speaks there only when asked to, in
// KORVO_LOG, by the name of the lowest priority to show; 1 stands for warn.
int lowestPriorityShown() {
    static const int lowest = [] {
        constexpr std::pair<std::string_view, int> kLevels[] = {{"debug", ANDROID_LOG_DEBUG},
                                                                {"info", ANDROID_LOG_INFO},
                                                                {"warn", ANDROID_LOG_WARN},
                                                                {"1", ANDROID_LOG_WARN},
                                                                {"error", ANDROID_LOG_ERROR}};
        const char* setting = std::getenv("KORVO_LOG");
        for (const auto& [name, priority] : kLevels) {
            if (setting && name == setting) return priority;
        }
        return kSilent;
    }();
    return lowest;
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
    } else if (priority >= lowestPriorityShown()) {
        std::fprintf(stderr, "%s: %s%s", tag, text, std::string_view(text).ends_with('\n') ? "" : "\n");
    }
    return 1;
}
