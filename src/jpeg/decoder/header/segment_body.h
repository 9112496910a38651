// A segment's body as one span of bytes, though it may be longer than a cursor's buffer.
#pragma once

#include <algorithm>
#include <string_view>

#include "foundation/input_source.h"
#include "foundation/stream_cursor.h"

namespace korvo {

// A memory source is read in place, and any other into a block of the body's own.
class SegmentBody {
public:
    // Consumes `length` bytes, or all that are left.
    SegmentBody(StreamContext& stream, uint32_t length) {
        Cursor cursor(stream);
        if (isMemory(*stream.io)) {
            const ByteSpan file(static_cast<const uint8_t*>(stream.io->source), stream.io->size);
            const ByteSpan rest = file.subspan(cursor.offset());
            bytes_ = rest.first(std::min<size_t>(length, rest.size()));
            cursor.skip(length);
        } else if (block_ = Buffer<uint8_t>::uninitialized(length); block_) {
            bytes_ = block_.span().first(cursor.read(block_.span()));
        }
    }

    // False when memory ran out.
    explicit operator bool() const { return bytes_.data() != nullptr; }
    ByteSpan bytes() const { return bytes_; }

private:
    Buffer<uint8_t> block_;
    ByteSpan bytes_;
};

// By the size that the source declares.
inline int64_t bytesLeftInSource(StreamContext& stream) {
    return int64_t{stream.io->size} - Cursor(stream).offset();
}

inline bool startsWith(ByteSpan bytes, std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

inline constexpr std::string_view kExifSignature = {"Exif\0\0", 6};

}  // namespace korvo
