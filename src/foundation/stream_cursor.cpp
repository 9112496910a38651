/*
 * Feeds parsers from a source through one block of buffered bytes, or through a window into the
 * source's own memory when it has one. The unread bytes end at the source's position, so the
 * reading offset is that position less unread, and the two must move together. Cursor refills or
 * seeks to keep this true, Pass owns the block, and the DRAVJ_ functions serve holders of a bare
 * StreamContext.
 */
#include "foundation/stream_cursor.h"

#include <algorithm>

#include "foundation/input_source.h"

namespace korvo {
namespace {

constexpr uint32_t kBlockSize = KORVO_STREAM_BLOCK_SIZE;

uint8_t* allocateBlock() { return Buffer<uint8_t>::uninitialized(kBlockSize).release(); }

}  // namespace

bool Cursor::refill(uint32_t count) {
    InputIO* io = stream_.io;
    if (!stream_.buffer || count > kBlockSize) return false;
    const bool window = isMemory(*io);
    if (window) {
        if (!io->source || offset() < 0) return false;
        stream_.buffer = static_cast<uint8_t*>(io->source) + offset();
    } else {
        // The unread tail moves to the front to make room; the ranges may overlap, which memcpy
        // does not allow.
        std::memmove(stream_.buffer, buffered().data(), stream_.unread);
    }
    stream_.consumed = 0;

    // Callbacks may deliver less than they are asked for before the end.
    while (stream_.unread < count) {
        uint8_t* end = stream_.buffer + stream_.unread;
        const int32_t delivered =
            ZIRUDEROR_Read_IO2(io, &end, static_cast<int32_t>(kBlockSize - stream_.unread));
        // Bytes delivered so far stay unread, so after a failed need(8) that got 5, need(5) still
        // succeeds.
        if (delivered < 1) return false;
        stream_.unread += delivered;
        stream_.fetched += delivered;
    }
    return true;
}

size_t Cursor::read(std::span<uint8_t> destination) {
    size_t done = 0;
    while (done < destination.size() && need(1)) {
        const auto count = static_cast<uint32_t>(std::min<size_t>(destination.size() - done, stream_.unread));
        std::memcpy(destination.data() + done, take(count), count);
        done += count;
    }
    return done;
}

bool Cursor::skip(uint32_t count) {
    const uint32_t inBuffer = std::min(count, stream_.unread);
    consume(inBuffer);
    const uint32_t beyond = count - inBuffer;
    if (beyond == 0) return true;

    // The position already lies past the buffered bytes: with 10 unread, a skip of 100 consumes
    // those and seeks 90 further.
    const int64_t target = int64_t{stream_.io->position} + beyond;
    if (target > INT32_MAX) return false;
    stream_.fetched += beyond;
    return ZIRUDEROR_Seek_IO(stream_.io, static_cast<int32_t>(beyond), SEEK_CUR) == target;
}

bool Cursor::seek(int32_t offset) {
    stream_.consumed = 0;
    stream_.unread = 0;
    return ZIRUDEROR_Seek_IO(stream_.io, offset, SEEK_SET) >= 0;
}

// A memory source is borrowed, and block_ stays null so that the destructor frees nothing.
Pass::Pass(InputIO& io)
    : block_(isMemory(io) ? nullptr : allocateBlock()),
      stream_{.io = &io,
              .totalSize = static_cast<uint32_t>(io.size),
              .buffer = isMemory(io) ? static_cast<uint8_t*>(io.source) : block_} {}

Pass::~Pass() { std::free(block_); }

}  // namespace korvo

using namespace korvo;

uint8_t* DRAVJ_AllocateStreamBuffer(InputIO* io) {
    return io->type == KORVO_SOURCE_MEMORY ? static_cast<uint8_t*>(io->source) : allocateBlock();
}

void DRAVJ_ReleaseStreamBuffer(InputIO* io, uint8_t* buffer) {
    if (io->type != KORVO_SOURCE_MEMORY) std::free(buffer);
}

int DRAVJ_CheckBuffer(StreamContext* cursor, uint32_t count) {
    if (cursor->unread >= count) return KORVO_BUFFER_READY;
    // Counts the unread bytes as well, so it is stricter than need, and adds in 64 bits so that
    // the sum cannot wrap.
    if (uint64_t{cursor->unread} + count > kBlockSize) return KORVO_BUFFER_SHORT;
    return Cursor(*cursor).need(count) ? KORVO_BUFFER_REFILLED : KORVO_BUFFER_SHORT;
}
