/*
 * Searches the cursor's buffered bytes for marker prefixes and passes over segments by their
 * length fields; bytes that were read stay consumed, so a failed call can leave the cursor further
 * on.
 */
#include "foundation/jpeg_markers.h"

namespace korvo {

// Whole scans are crossed this way, hence memchr.
bool findPrefix(Cursor cursor) {
    while (cursor.need(1)) {
        const ByteSpan bytes = cursor.buffered();
        const auto* found =
            static_cast<const uint8_t*>(std::memchr(bytes.data(), marker::kPrefix, bytes.size()));
        // Without a prefix the whole buffer is consumed, so that need(1) asks for more.
        cursor.consume(static_cast<uint32_t>(found ? found + 1 - bytes.data() : std::ssize(bytes)));
        if (found) return true;
    }
    return false;
}

std::optional<uint8_t> readMarkerCode(Cursor cursor) {
    auto code = cursor.u8();
    while (code == marker::kPrefix) code = cursor.u8();
    return code;
}

std::optional<uint8_t> nextMarker(Cursor cursor) {
    return findPrefix(cursor) ? readMarkerCode(cursor) : std::nullopt;
}

bool findStartOfImage(Cursor cursor) {
    while (const auto code = nextMarker(cursor)) {
        if (code == marker::kSoi) return true;
    }
    return false;
}

std::optional<uint32_t> readSegmentLength(Cursor cursor) {
    const auto length = cursor.be16();
    // A length of 2 is an empty body; below that the subtraction would wrap round.
    if (!length || *length < kLengthFieldSize) return {};
    return *length - kLengthFieldSize;
}

bool skipSegment(Cursor cursor) {
    const auto length = readSegmentLength(cursor);
    return length && cursor.skip(*length);
}

}  // namespace korvo
