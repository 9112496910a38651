// The strings that LZW codes stand for.
#pragma once

#include <korvo/gif.h>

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

// Writes the `length` bytes of a string, last one first, and returns its first byte. Only codes below
// kCodeCount are ever stored as prefixes, so no link can lead outside the tables.
inline uint8_t writeString(GIFTranslationTable table, uint32_t code, uint32_t length, uint8_t* out) {
    uint8_t byte = 0;
    for (uint8_t* next = out + length; next != out; code = table.prefix[code])
        *--next = byte = table.suffix[code];
    return byte;
}

inline uint32_t addString(GIFTranslationTable table, uint32_t prefix, uint8_t suffix, uint32_t code) {
    table.prefix[code] = prefix;
    table.suffix[code] = suffix;
    return table.length[code] = table.length[prefix] + 1;
}

}  // namespace korvo::formats::gif
