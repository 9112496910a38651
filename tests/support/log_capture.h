#pragma once

#include <android/log.h>

#include <algorithm>
#include <string>
#include <vector>

namespace korvo::test {

// Collects every log line while it lives. Read it once the threads that log have ended.
class LogCapture final : host::LogSink {
public:
    struct Line {
        int priority;
        std::string tag;
        std::string text;
    };

    LogCapture() { host::setLogSink(this); }
    ~LogCapture() { host::setLogSink(nullptr); }

    const std::vector<Line>& lines() const { return lines_; }

    // The lines that hold the text.
    ptrdiff_t count(std::string_view text) const {
        return std::count_if(lines_.begin(), lines_.end(),
                             [&](const Line& line) { return line.text.find(text) != std::string::npos; });
    }
    bool contains(std::string_view text) const { return count(text) > 0; }

private:
    void write(int priority, const char* tag, const char* text) override {
        lines_.push_back({priority, tag, text});
    }

    std::vector<Line> lines_;
};

}  // namespace korvo::test
