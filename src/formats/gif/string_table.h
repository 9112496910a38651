// The strings that LZW codes stand for.
#pragma once

#include <korvo/gif.h>

#include "foundation/byte_reader.h"

namespace korvo::formats::gif {

inline constexpr int kMaxCodeWidth = 12;
inline constexpr uint32_t kCodeCount = KORVO_GIF_CODE_COUNT;

// The codes that follow the one-byte strings.
struct SpecialCodes {
    explicit SpecialCodes(int minimumCodeSize) : clear(1U << minimumCodeSize) {}

    uint32_t clear;
    uint32_t end = clear + 1;
    uint32_t firstFree = clear + 2;
};

// writeString may overwrite this many bytes from the start of a string, however short it is.
inline constexpr uint32_t kStringHeadSize = sizeof(uint32_t);

// Writes the `length` bytes of a string, at least one, and returns the first. Only codes below kCodeCount are
// ever stored as prefixes, so no link can lead outside the tables.
inline uint8_t writeString(GIFTranslationTable table, uint32_t code, uint32_t length, uint8_t* out) {
    for (; length > kStringHeadSize; code = table.prefix[code]) out[--length] = table.suffix[code];

    // Most strings in a photograph are short, and following a fixed number of links costs less than
    // mispredicting where they end.
    uint32_t head = 0;
    for (uint32_t i = 0; i < kStringHeadSize; ++i, code = table.prefix[code])
        head = head << 8 | table.suffix[code];
    head >>= 8 * (kStringHeadSize - length);
    storeUnaligned(out, head);
    return static_cast<uint8_t>(head);
}

inline uint32_t addString(GIFTranslationTable table, uint32_t prefix, uint8_t suffix, uint32_t code) {
    table.prefix[code] = prefix;
    table.suffix[code] = suffix;
    return table.length[code] = table.length[prefix] + 1;
}

}  // namespace korvo::formats::gif
