// JPEG's marker codes (T.81 table B.1), and the walk from one marker to the next.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/stream_cursor.h"

namespace korvo {

namespace marker {
inline constexpr uint8_t kPrefix = 0xFF;
inline constexpr uint8_t kSof0 = 0xC0;
inline constexpr uint8_t kSof1 = 0xC1;
inline constexpr uint8_t kSof2 = 0xC2;
inline constexpr uint8_t kDht = 0xC4;
inline constexpr uint8_t kRst0 = 0xD0;
inline constexpr uint8_t kRst7 = 0xD7;
inline constexpr uint8_t kSoi = 0xD8;
inline constexpr uint8_t kEoi = 0xD9;
inline constexpr uint8_t kSos = 0xDA;
inline constexpr uint8_t kDqt = 0xDB;
inline constexpr uint8_t kDnl = 0xDC;
inline constexpr uint8_t kDri = 0xDD;
inline constexpr uint8_t kApp0 = 0xE0;
inline constexpr uint8_t kApp1 = 0xE1;
inline constexpr uint8_t kApp13 = 0xED;
inline constexpr uint8_t kApp14 = 0xEE;
inline constexpr uint8_t kApp15 = 0xEF;
inline constexpr uint8_t kCom = 0xFE;

// A marker as it is stored: the prefix byte, then the code.
constexpr uint16_t withPrefix(uint8_t code) { return kPrefix << 8 | code; }

constexpr bool isRestart(uint32_t code) { return code >= kRst0 && code <= kRst7; }
constexpr bool isApplication(uint32_t code) { return code >= kApp0 && code <= kApp15; }
// The segments that a quick walk over the header passes by their length.
constexpr bool isSkipped(uint32_t code) {
    return code == kDht || code == kDqt || code == kDnl || code == kCom || isApplication(code);
}
}  // namespace marker

// A segment's length counts its own field.
inline constexpr int kLengthFieldSize = 2;

// The fixed part of an SOF segment (T.81 B.2.2).
struct FrameHeader {
    static constexpr int kSize = 8;
    static constexpr int kComponentSize = 3;  // identifier, sampling factors, quantisation table
    static constexpr int kPrecision = 8;      // the only one that is read

    static FrameHeader at(const uint8_t* bytes) {
        return {loadBe16(bytes), bytes[2], loadBe16(bytes + 3), loadBe16(bytes + 5), bytes[7]};
    }

    static constexpr int lengthFor(int components) { return kSize + kComponentSize * components; }
    static constexpr bool isSamplingFactor(uint32_t factor) { return factor >= 1 && factor <= 4; }

    int length, precision, height, width, components;
};

// The modes that the quick walks accept, and do not tell apart.
inline constexpr int kModeHeader = 8;
inline constexpr int kModeAlternative = 2;

// Results of the JPEG parsers and of the decoder's own operations.
using DecodeResult = uint32_t;
inline constexpr DecodeResult kDecodeOk = 200;
inline constexpr DecodeResult kDecodeFailed = 201;

// Consumes everything up to and including the next marker's code, fill bytes too. A stuffed zero comes back
// as code 0. Nothing when the source ends first.
std::optional<uint8_t> nextMarker(Cursor cursor);
// Its two halves: up to and including a prefix, and from there.
bool findPrefix(Cursor cursor);
std::optional<uint8_t> readMarkerCode(Cursor cursor);

// Consumes everything up to and including SOI.
bool findStartOfImage(Cursor cursor);

inline bool startWalk(Cursor cursor, int mode) {
    return (mode == kModeHeader || mode == kModeAlternative) && findStartOfImage(cursor);
}

// Consumes a segment's length field and answers the length of its body; nothing when it is missing or
// below 2.
std::optional<uint32_t> readSegmentLength(Cursor cursor);

// Consumes a segment's length field and its body.
bool skipSegment(Cursor cursor);

}  // namespace korvo
