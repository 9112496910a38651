// Where an encoder's bytes go: a memory block that grows, or a staging block that is emptied into a
// file or a callback.
#pragma once

#include <korvo/jpeg_encode_advanced.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

namespace korvo::encoder {

// Writers call reserve(), store bytes at cursor() and then call advanceTo(). The first failure
// sticks: no later reserve() succeeds, so a stream with a hole in it is never reported as complete.
class JEDest {
public:
    JEDest() = default;
    JEDest(const JEDest&) = delete;
    JEDest& operator=(const JEDest&) = delete;
    ~JEDest();

    // A memory request's block stays the caller's, who must take it back from buffer() afterwards.
    bool open(const EncDestRequest& request);
    bool openOwnMemory(size_t capacity);
    void setCallback(EncWriteFunc callback, void* context);
    // A file destination may be opened before its file, which nothing reaches until bytes are handed on.
    void setFile(FILE* file) { file_ = file; }

    bool reserve(size_t count) { return count <= room() ? error_ == 0 : makeRoom(count); }
    uint8_t* cursor() const { return buffer_ + position_; }
    void advanceTo(const uint8_t* end) { position_ = static_cast<size_t>(end - buffer_); }

    bool write(std::span<const uint8_t> bytes);
    // Big-endian, as a JPEG stores marker codes and lengths.
    bool writeWord(uint16_t value);

    // Hands on what is staged, and tells whether every byte so far has arrived.
    bool finish();

    int kind() const { return kind_; }
    int error() const { return error_; }
    uint8_t* buffer() const { return buffer_; }
    std::span<const uint8_t> buffered() const { return {buffer_, position_}; }
    int total() const { return static_cast<int>(delivered_ + position_); }

private:
    size_t room() const { return capacity_ - position_; }
    bool makeRoom(size_t count);
    bool resize(size_t capacity);
    bool deliver();
    bool fail(int error);

    int kind_ = KORVO_DEST_MEMORY;
    uint8_t* buffer_ = nullptr;
    bool ownsBuffer_ = false;
    size_t capacity_ = 0;
    size_t position_ = 0;
    size_t delivered_ = 0;
    int error_ = 0;

    FILE* file_ = nullptr;
    EncWriteFunc callback_ = nullptr;
    void* context_ = nullptr;
};

// Writes all of `bytes`, which may be none, and tells whether the file took them.
bool writeAll(FILE* file, std::span<const uint8_t> bytes);

}  // namespace korvo::encoder

// Returns a block of `oldSize + extra` bytes with the contents of `block`, which is always consumed.
// Returns null for a null block or when memory is short.
KORVO_API void* rav_jpeg_enc_realloc(void* block, uint32_t oldSize, uint32_t extra);
