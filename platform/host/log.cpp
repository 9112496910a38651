/*
 * Formats a log line into a fixed stack buffer and hands it to the installed sink or, when there
 * is none, to standard error if its priority reaches the threshold taken from KORVO_LOG. The
 * threshold is worked out once, while the library's statics are initialised, and stays fixed
 * afterwards. One mutex covers both the sink pointer and the delivery of a line, so replacing the
 * sink waits for a write in progress.
 */
#include <android/log.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

namespace {

// Counts the terminating null, so a longer line is cut to 1023 characters.
constexpr size_t kMaxLineLength = 1024;
constexpr int kSilent = INT_MAX;  // above every priority

std::mutex sinkMutex;
korvo::host::LogSink* currentSink = nullptr;

bool sameLetters(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A desktop program's standard error is its user's, so the library speaks there only when asked to. A
// value that names no level is told of once, when the library loads, since a typing error would otherwise
// look like a quiet library.
int lowestPriorityShown() {
    // A function-local static runs its initialiser once even when threads arrive together, and
    // also serves a static of another file that logs before readAtLoad is set.
    static const int lowest = [] {
        const char* setting = std::getenv("KORVO_LOG");
        const korvo::host::LogLevel level = korvo::host::logLevelOf(setting);
        if (!level.named) {
            // A null setting counts as named, so `setting` is a real string here.
            std::fprintf(stderr,
                         "KORVO_LOG: \"%.64s\" is not debug, info, warn, error, 1 or 0; showing warnings and "
                         "errors\n",
                         setting);
        }
        return level.lowestPriority;
    }();
    return lowest;
}

[[maybe_unused]] const int readAtLoad = lowestPriorityShown();

}  // namespace

korvo::host::LogLevel korvo::host::logLevelOf(const char* setting) {
    constexpr std::pair<std::string_view, int> kLevels[] = {{"debug", ANDROID_LOG_DEBUG},
                                                            {"info", ANDROID_LOG_INFO},
                                                            {"warn", ANDROID_LOG_WARN},
                                                            {"error", ANDROID_LOG_ERROR},
                                                            {"1", ANDROID_LOG_WARN},
                                                            {"0", kSilent},
                                                            {"", kSilent}};
    if (!setting) return {kSilent, true};
    for (const auto& [name, priority] : kLevels) {
        if (sameLetters(name, setting)) return {priority, true};
    }
    return {ANDROID_LOG_WARN, false};
}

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

    // Taken after formatting, so threads wait only for delivery. The mutex is not recursive: a
    // sink must neither log nor call setLogSink from its write.
    const std::lock_guard lock(sinkMutex);
    if (currentSink) {
        currentSink->write(priority, tag, text);
    } else if (priority >= lowestPriorityShown()) {
        // A line cut by the buffer has lost its own newline and gets one here.
        std::fprintf(stderr, "%s: %s%s", tag, text, std::string_view(text).ends_with('\n') ? "" : "\n");
    }
    return 1;
}
