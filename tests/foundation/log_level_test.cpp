// KORVO_LOG, which decides what a desktop program's standard error shows of the library's log.
#include <android/log.h>
#include <gtest/gtest.h>

#include <climits>

namespace korvo::test {
namespace {

// Runs a table of settings through host::logLevelOf and checks the lowest priority it lets through
// and whether it knew the value. Names match whole and in any case, so a trailing space or a
// missing letter makes a value unknown, and an unknown value falls back to warnings.
TEST(LogLevel, TakesTheNamesInAnyCaseAndTellsOfAnyOtherValue) {
    // Above every Android log priority, so a threshold of this value lets no message through.
    constexpr int kNothing = INT_MAX;
    const struct {
        const char* setting;
        int lowestPriority;
        bool named;
    } cases[] = {
        {nullptr, kNothing, true},
        {"", kNothing, true},
        {"0", kNothing, true},
        {"1", ANDROID_LOG_WARN, true},
        {"debug", ANDROID_LOG_DEBUG, true},
        {"INFO", ANDROID_LOG_INFO, true},
        {"Warn", ANDROID_LOG_WARN, true},
        {"eRRor", ANDROID_LOG_ERROR, true},
        {"2", ANDROID_LOG_WARN, false},
        {"verbose", ANDROID_LOG_WARN, false},
        {"info ", ANDROID_LOG_WARN, false},
        {"infos", ANDROID_LOG_WARN, false},
        {"inf", ANDROID_LOG_WARN, false},
    };
    for (const auto& [setting, lowestPriority, named] : cases) {
        const host::LogLevel level = host::logLevelOf(setting);
        // The unset case is a null pointer, which needs a text of its own in the message.
        EXPECT_EQ(level.lowestPriority, lowestPriority) << (setting ? setting : "unset");
        EXPECT_EQ(level.named, named) << (setting ? setting : "unset");
    }
}

}  // namespace
}  // namespace korvo::test
