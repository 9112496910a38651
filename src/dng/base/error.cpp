/*
 * Turns an error code into one Android log line and a KorvoDngException that carries nothing but
 * the code. The named throwers pass their code, some with a place, to Throw_dng_error, which looks
 * up the text in a constant table unless the caller gives one, logs it and then throws. Warnings
 * and errors go through one formatter, so their lines have the same shape. No state is kept
 * between calls.
 */
#include "dng/base/error.h"

#include "foundation/log.h"

namespace korvo::dng {
namespace {

struct ErrorText {
    int code;
    const char* message;  // null: the code is never logged
};

constexpr ErrorText kErrorTexts[] = {
    {KORVO_DNG_OK, nullptr},
    {KORVO_DNG_ERROR_NOT_YET_IMPLEMENTED, "Not yet implemented"},
    {KORVO_DNG_ERROR_SILENT, nullptr},
    {KORVO_DNG_ERROR_CANCELED, nullptr},
    {KORVO_DNG_ERROR_HOST_INSUFFICIENT, "Host insufficient"},
    {KORVO_DNG_ERROR_MEMORY, "Unable to allocate memory"},
    {KORVO_DNG_ERROR_BAD_FORMAT, "File format is invalid"},
    {KORVO_DNG_ERROR_MATRIX_MATH, "Matrix math error"},
    {KORVO_DNG_ERROR_OPEN_FILE, "Unable to open file"},
    {KORVO_DNG_ERROR_READ_FILE, "File read error"},
    {KORVO_DNG_ERROR_WRITE_FILE, "File write error"},
    {KORVO_DNG_ERROR_END_OF_FILE, "Unexpected end-of-file"},
    {KORVO_DNG_ERROR_FILE_DAMAGED, "File is damaged"},
    {KORVO_DNG_ERROR_TOO_BIG_FOR_DNG, "Image is too big to save as DNG"},
    {KORVO_DNG_ERROR_TOO_BIG_FOR_TIFF, "Image is too big to save as TIFF"},
    {KORVO_DNG_ERROR_UNSUPPORTED_VERSION, "DNG version is unsupported"},
    {KORVO_DNG_ERROR_OVERFLOW, "Arithmetic overflow/underflow"},
    {KORVO_DNG_ERROR_REGION_HAS_WARP, "DNG file has opcode for Warping, when Region Decoding"},
};

// The search tells two cases apart: a listed code may give null, which keeps the log quiet, while
// an unlisted one gets a text and is logged. KORVO_DNG_ERROR_UNKNOWN is unlisted, so
// ThrowProgramError logs "Unknown error".
const char* messageFor(int code) {
    for (const ErrorText& text : kErrorTexts) {
        if (text.code == code) return text.message;
    }
    return "Unknown error";
}

// A null `subMessage` selects the format without brackets, as %s must not be given a null pointer.
// `message` is not tested here, so callers must pass one.
int report(int priority, const char* kind, const char* message, const char* subMessage) {
    return subMessage
               ? __android_log_print(priority, kLogTag, "*** %s: %s (%s) ***\n", kind, message, subMessage)
               : __android_log_print(priority, kLogTag, "*** %s: %s ***\n", kind, message);
}

}  // namespace

int ReportWarning(const char* message, const char* subMessage) {
    return report(ANDROID_LOG_WARN, "Warning", message, subMessage);
}

int ReportError(const char* message, const char* subMessage) {
    return report(ANDROID_LOG_ERROR, "Error", message, subMessage);
}

void Throw_dng_error(int code, const char* message, const char* subMessage, bool silent) {
    if (!message) message = messageFor(code);
    // The null test has to follow the lookup. KORVO_DNG_ERROR_CANCELED without a message logs
    // nothing and drops `subMessage`; with a message passed in, it is logged.
    if (message && !silent) ReportError(message, subMessage);
    throw KorvoDngException(code);
}

void ThrowProgramError(const char* where) { Throw_dng_error(KORVO_DNG_ERROR_UNKNOWN, nullptr, where); }
void ThrowNotYetImplemented(const char* where) {
    Throw_dng_error(KORVO_DNG_ERROR_NOT_YET_IMPLEMENTED, nullptr, where);
}
void ThrowMemoryFull(const char* where) { Throw_dng_error(KORVO_DNG_ERROR_MEMORY, nullptr, where); }
void ThrowBadFormat(const char* where) { Throw_dng_error(KORVO_DNG_ERROR_BAD_FORMAT, nullptr, where); }
void ThrowMatrixMath(const char* where) { Throw_dng_error(KORVO_DNG_ERROR_MATRIX_MATH, nullptr, where); }
void ThrowOverflow(const char* where) { Throw_dng_error(KORVO_DNG_ERROR_OVERFLOW, nullptr, where); }
void ThrowUnsupportedDNG() { Throw_dng_error(KORVO_DNG_ERROR_UNSUPPORTED_VERSION); }
void ThrowRDhasWarpOpcode() { Throw_dng_error(KORVO_DNG_ERROR_REGION_HAS_WARP); }

}  // namespace korvo::dng
