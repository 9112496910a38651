/*
 * Presents the data of consecutive IDAT chunks as one inflated byte stream. read alternates
 * between inflate and refill, which loads input_ and steps over chunk boundaries, comparing the
 * CRC as it leaves a chunk. start or restore must come before read, since they give zlib its state
 * and enter a chunk. A bookmark holds a copy of that state and the place in the source of the
 * input that inflate has yet to consume.
 */
#include "formats/png/idat_stream.h"

#include <korvo/png.h>

#include <algorithm>
#include <cstring>

#include "foundation/byte_reader.h"

namespace korvo::formats::kpng {
namespace {

constexpr uint32_t kTypeSize = 4;
constexpr uint32_t kSkipPieceSize = 1024;

[[noreturn]] void notEnoughData(png_structp png) { png_error(png, "Not enough image data"); }

}  // namespace

void IdatStream::start(uint32_t firstChunkPosition) {
    if (inflateInit(&inflate_.stream) != Z_OK) outOfMemory(png_);
    kpng_seek_data(png_, firstChunkPosition);
    enterChunk(firstChunkPosition);
}

void IdatStream::read(std::span<uint8_t> out, bool tolerant) {
    z_stream& stream = inflate_.stream;
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    while (stream.avail_out > 0) {
        // Inflate comes first: it may hold output that needs no further input.
        const int result = inflate(&stream, Z_NO_FLUSH);
        // A zlib stream that ends too early is an error even with `tolerant`.
        if (result == Z_STREAM_END) {
            if (stream.avail_out > 0) notEnoughData(png_);
        } else if (result == Z_OK || result == Z_BUF_ERROR) {
            // Z_BUF_ERROR means only that inflate could not proceed without more input, so it is
            // no failure here.
            if (stream.avail_out > 0) refill();
        } else if (result == Z_MEM_ERROR) {
            outOfMemory(png_);
        } else {
            if (!tolerant) png_chunk_error(png_, stream.msg ? stream.msg : zError(result));
            std::memset(stream.next_out, 0, stream.avail_out);
            return;
        }
    }
}

void IdatStream::save(Bookmark& bookmark) {
    if (!bookmark.inflate.copyFrom(inflate_)) outOfMemory(png_);
    bookmark.chunkPosition = chunkPosition_;
    // Bytes in input_ that inflate has not used count as remaining: the buffer is not saved, so
    // they are read again. Of a 20000-byte chunk with 16384 bytes loaded and 4000 of those left,
    // 4000 + 3616 = 7616 remain.
    bookmark.remaining = inflate_.stream.avail_in + unread_;
}

void IdatStream::restore(Bookmark& bookmark) {
    if (!inflate_.copyFrom(bookmark.inflate)) outOfMemory(png_);
    reposition(bookmark.chunkPosition, bookmark.remaining);
}

void IdatStream::reposition(uint32_t chunkPosition, uint32_t remaining) {
    inflate_.stream.avail_in = 0;
    kpng_seek_data(png_, chunkPosition);
    enterChunk(chunkPosition);
    unread_ = std::min(remaining, chunkLength_);
    kpng_seek_data(png_, chunkPosition + kChunkHeaderSize + chunkLength_ - unread_);
}

bool IdatStream::finishChunk(uint32_t skip) {
    uint8_t piece[kSkipPieceSize];
    while (skip > 0) {
        const uint32_t count = std::min(skip, kSkipPieceSize);
        readChunkBytes(piece, count);
        skip -= count;
    }
    kpng_read_data(png_, piece, kCrcSize);
    const bool matches = loadBe32(piece) == crc_;
    if (!matches) png_chunk_warning(png_, "CRC error");
    return matches;
}

void IdatStream::enterChunk(uint32_t position) {
    uint8_t header[kChunkHeaderSize];
    kpng_read_data(png_, header, kChunkHeaderSize);
    const uint8_t* type = header + kChunkHeaderSize - kTypeSize;
    // IDAT chunks follow each other without a gap, so another type here means that the data ran
    // out.
    if (std::memcmp(type, "IDAT", kTypeSize) != 0) notEnoughData(png_);
    chunkPosition_ = position;
    unread_ = chunkLength_ = png_get_uint_31(png_, header);
    crc_ = crc32(0, type, kTypeSize);
}

void IdatStream::readChunkBytes(uint8_t* destination, uint32_t count) {
    kpng_read_data(png_, destination, count);
    crc_ = crc32(crc_, destination, count);
    unread_ -= std::min(count, unread_);
}

void IdatStream::refill() {
    // A loop, because a chunk may hold no data at all.
    while (unread_ == 0) {
        finishChunk();
        enterChunk(chunkPosition_ + kChunkHeaderSize + chunkLength_ + kCrcSize);
    }
    // inflate returns with output space left only after using up its input, so overwriting input_
    // loses nothing.
    const uint32_t count = std::min<uint32_t>(unread_, input_.size());
    readChunkBytes(input_.data(), count);
    inflate_.stream.next_in = input_.data();
    inflate_.stream.avail_in = count;
}

}  // namespace korvo::formats::kpng
