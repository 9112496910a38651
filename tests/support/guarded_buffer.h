#pragma once

#include "support/files.h"

namespace korvo::test {

// What an unwritten byte of a GuardedBuffer holds.
inline constexpr uint8_t kUnwritten = 0xA5;

// An exactly sized buffer that catches stray accesses in every build, emulated ones too: it ends where an
// inaccessible page begins, and the bytes before it are checked when it is destroyed.
class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t size, uint8_t fill = kUnwritten);
    explicit GuardedBuffer(ByteSpan content);
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    ~GuardedBuffer();

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    uint8_t* begin() const { return data_; }
    uint8_t* end() const { return data_ + size_; }
    uint8_t& operator[](size_t index) const { return data_[index]; }
    Bytes bytes() const { return {begin(), end()}; }

private:
    uint8_t* mapping_;
    size_t mappingSize_;
    uint8_t* data_;
    size_t size_;
};

}  // namespace korvo::test
