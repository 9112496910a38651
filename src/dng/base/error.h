// How the DNG code fails: one exception type, logged where it is thrown and caught at the entry points.
#pragma once

#include <korvo/dng.h>

#include <cstdint>

namespace korvo::dng {

inline constexpr const char* kLogTag = "KORVODNG_N";

class KorvoDngException {
public:
    explicit KorvoDngException(int32_t code) : errorCode_(code) {}

    // A DngErrorCode.
    int32_t errorCode() const { return errorCode_; }

private:
    int32_t errorCode_;
};

// Logs `message` (by default the code's own) unless `silent`, then throws `code`.
[[noreturn]] void Throw_dng_error(int code, const char* message = nullptr, const char* subMessage = nullptr,
                                  bool silent = false);

// `where` names the check that failed and appears in brackets in the log line.
[[noreturn]] void ThrowProgramError(const char* where = nullptr);
[[noreturn]] void ThrowNotYetImplemented(const char* where = nullptr);
[[noreturn]] void ThrowMemoryFull(const char* where = nullptr);
[[noreturn]] void ThrowBadFormat(const char* where = nullptr);
[[noreturn]] void ThrowMatrixMath(const char* where = nullptr);
[[noreturn]] void ThrowOverflow(const char* where = nullptr);
[[noreturn]] void ThrowUnsupportedDNG();
[[noreturn]] void ThrowRDhasWarpOpcode();

// Log without throwing, and return the logger's result. `subMessage` may be null.
int ReportWarning(const char* message, const char* subMessage);
int ReportError(const char* message, const char* subMessage);

// Runs the body of an entry point and returns its result, or the code of whatever it throws.
template <typename Body>
int resultOrErrorCode(Body&& body) {
    try {
        return body();
    } catch (const KorvoDngException& error) {
        return error.errorCode();
    } catch (...) {
        return KORVO_DNG_ERROR_UNKNOWN;
    }
}

}  // namespace korvo::dng
