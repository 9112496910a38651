// The block structure of a GIF file (GIF89a, sections 15 to 27).
#pragma once

#include <cstdint>

#include "foundation/stream_cursor.h"

namespace korvo::gif {

inline constexpr uint32_t kHeaderSize = 13;  // signature, version and logical screen descriptor
inline constexpr uint32_t kImageDescriptorSize = 9;
inline constexpr uint32_t kGraphicControlSize = 4;
inline constexpr int kMillisecondsPerDelayUnit = 10;

inline constexpr uint8_t kExtensionIntroducer = 0x21;
inline constexpr uint8_t kImageSeparator = 0x2C;
inline constexpr uint8_t kTrailer = 0x3B;

inline constexpr uint8_t kPlainTextLabel = 0x01;
inline constexpr uint8_t kGraphicControlLabel = 0xF9;
inline constexpr uint8_t kCommentLabel = 0xFE;
inline constexpr uint8_t kApplicationLabel = 0xFF;

// Entries of the colour table that a descriptor's packed field announces; 0 without one.
constexpr uint32_t colorTableEntries(uint8_t packed) { return packed & 0x80 ? 2u << (packed & 7) : 0; }

// Consumes data sub-blocks up to and including the empty one that ends them.
inline bool skipSubBlocks(Cursor cursor) {
    while (const auto size = cursor.u8()) {
        if (size == 0) return true;
        if (!cursor.skip(*size)) break;
    }
    return false;
}

}  // namespace korvo::gif
