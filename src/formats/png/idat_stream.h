// The inflated contents of a chain of IDAT chunks, with bookmarks. Errors go through libpng.
#pragma once

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <span>

namespace korvo::formats::kpng {

inline constexpr uint32_t kChunkHeaderSize = 8;  // length and type
inline constexpr uint32_t kCrcSize = 4;          // after the data

[[noreturn]] inline void outOfMemory(png_structp png) { png_error(png, "Out of Memory"); }

// zlib's state points back at its z_stream, which therefore must not move.
class InflateState {
public:
    InflateState() = default;
    InflateState(const InflateState&) = delete;
    InflateState& operator=(const InflateState&) = delete;
    ~InflateState() { inflateEnd(&stream); }

    bool copyFrom(InflateState& other) {
        inflateEnd(&stream);
        return inflateCopy(&stream, &other.stream) == Z_OK;
    }

    z_stream stream{};
};

class IdatStream {
public:
    struct Bookmark {
        InflateState inflate;
        uint32_t chunkPosition = 0;  // of the chunk's header in the source
        uint32_t remaining = 0;      // bytes of the chunk that inflate has not consumed
    };

    explicit IdatStream(png_structp png) : png_(png) {}

    void start(uint32_t firstChunkPosition);

    // Fills `out`. With `tolerant`, damaged data leave the rest of it zero instead of raising an error.
    void read(std::span<uint8_t> out, bool tolerant);

    void save(Bookmark& bookmark);
    void restore(Bookmark& bookmark);

    // Moves the input to the last `remaining` bytes of a chunk.
    void reposition(uint32_t chunkPosition, uint32_t remaining);

    // Reads `skip` more bytes of the chunk and its CRC. A mismatch only warns, since the CRC of a chunk
    // that was entered part-way cannot be right; the result tells whether it matched.
    bool finishChunk(uint32_t skip);
    void finishChunk() { finishChunk(unread_); }

private:
    void enterChunk(uint32_t position);
    void readChunkBytes(uint8_t* destination, uint32_t count);
    void refill();

    png_structp png_;
    InflateState inflate_;
    uint32_t chunkPosition_ = 0;
    uint32_t chunkLength_ = 0;
    uint32_t unread_ = 0;  // bytes of the chunk still in the source
    uLong crc_ = 0;
    std::array<uint8_t, 16384> input_;
};

}  // namespace korvo::formats::kpng
