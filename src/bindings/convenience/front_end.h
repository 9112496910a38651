// Small things that every front end needs.
#pragma once

#include <korvo/jpeg_encode.h>

#include <cstdint>

#include "foundation/geometry.h"
#include "foundation/log.h"

namespace korvo {

// An exported function, as the log knows it.
struct EntryPoint {
    static constexpr int kSilent = 0;

    const char* tag;
    const char* name;

    // Logs the failure point, unless it is kSilent, and answers `result`.
    template <class Result = int>
    Result fail(int point, Result result = {}) const {
        if (point != kSilent) KORVO_LOG_INFO(tag, "[%s:%d]\n", name, point);
        return result;
    }
};

// The encoder only reads the pixels.
inline RawInfo rawInfoFor(const void* pixels, Size size, int32_t format) {
    return {.width = size.width,
            .height = size.height,
            .pixels = static_cast<uint8_t*>(const_cast<void*>(pixels)),
            .format = format};
}

}  // namespace korvo
