// Reading a source block by block.
#pragma once

#include <korvo/source.h>

#include <optional>

#include "foundation/byte_reader.h"

namespace korvo {

// A bounds-checked view of a StreamContext; it keeps no state of its own. The context's buffer is a moving
// window for a memory source, and for any other source always the start of its block.
class Cursor {
public:
    explicit Cursor(StreamContext& stream) : stream_(stream) {}

    // Whether `count` bytes, at most one block, are buffered now.
    bool need(uint32_t count) { return stream_.unread >= count || refill(count); }

    // The buffered bytes, valid until the next refill.
    ByteSpan buffered() const { return {stream_.buffer + stream_.consumed, stream_.unread}; }

    // Passes bytes that are buffered.
    void consume(uint32_t count) {
        stream_.consumed += count;
        stream_.unread -= count;
    }

    // The next `count` bytes, left unread or consumed; null when they cannot be had.
    const uint8_t* peek(uint32_t count) { return need(count) ? buffered().data() : nullptr; }
    const uint8_t* take(uint32_t count) {
        const uint8_t* bytes = peek(count);
        if (bytes) consume(count);
        return bytes;
    }

    std::optional<uint8_t> u8() {
        const uint8_t* bytes = take(1);
        return bytes ? std::optional(*bytes) : std::nullopt;
    }

    std::optional<uint16_t> be16() {
        const uint8_t* bytes = take(2);
        return bytes ? std::optional(loadBe16(bytes)) : std::nullopt;
    }

    // Copies any number of bytes, and answers how many there were.
    size_t read(std::span<uint8_t> destination);

    // Passes any number of bytes. A skip beyond the end may fail only at the next read.
    bool skip(uint32_t count);

    // Offsets count from the start of the source.
    bool seek(int32_t offset);
    int32_t offset() const { return stream_.io->position - static_cast<int32_t>(stream_.unread); }

private:
    bool refill(uint32_t count);

    StreamContext& stream_;
};

// One pass over a source: a StreamContext together with its block. Test it, then seek its cursor.
class Pass {
public:
    explicit Pass(InputIO& io);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    ~Pass();

    // False when memory ran out.
    explicit operator bool() const { return stream_.buffer != nullptr; }
    StreamContext& stream() { return stream_; }
    Cursor cursor() { return Cursor(stream_); }

private:
    uint8_t* block_;  // null for a memory source
    StreamContext stream_;
};

}  // namespace korvo
