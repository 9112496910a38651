// Nearly every fuzz input earns a warning; printing them would drown the fuzzer's own report.
#include <android/log.h>

namespace {

struct SilentLog final : korvo::host::LogSink {
    SilentLog() { korvo::host::setLogSink(this); }
    void write(int, const char*, const char*) override {}
} silentLog;

}  // namespace
