/*
 * Places a buffer so that its end touches an inaccessible page, and fills the room before it with
 * a known byte. An overrun therefore faults at once, while an underrun shows only when the
 * destructor counts those bytes.
 */
#include "support/guarded_buffer.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "foundation/arithmetic.h"

namespace korvo::test {
namespace {

constexpr uint8_t kCanary = 0xC3;

size_t pageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

// The mapping is: a guard page, canary bytes, the buffer, a guard page.
GuardedBuffer::GuardedBuffer(size_t size, uint8_t fill) : size_(size) {
    // The extra byte leaves at least one canary even when the size is a whole number of pages:
    // with 4096-byte pages, a size of 4096 makes 8192 accessible, half of it canary.
    const size_t accessible = roundUp(size + 1, pageSize());
    mappingSize_ = accessible + 2 * pageSize();
    void* mapping = mmap(nullptr, mappingSize_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    mapping_ = static_cast<uint8_t*>(mapping);

    uint8_t* canary = mapping_ + pageSize();
    mprotect(canary, accessible, PROT_READ | PROT_WRITE);
    data_ = canary + accessible - size;
    std::fill(canary, data_, kCanary);
    std::fill(begin(), end(), fill);
    ASAN_POISON_MEMORY_REGION(canary, data_ - canary);
}

GuardedBuffer::GuardedBuffer(ByteSpan content) : GuardedBuffer(content.size()) {
    std::copy(content.begin(), content.end(), data_);
}

GuardedBuffer::~GuardedBuffer() {
    uint8_t* canary = mapping_ + pageSize();
    // The count below reads the canaries, so the poison has to go first.
    ASAN_UNPOISON_MEMORY_REGION(canary, data_ - canary);
    EXPECT_EQ(std::count(canary, data_, kCanary), data_ - canary) << "a write landed before the buffer";
    munmap(mapping_, mappingSize_);
}

}  // namespace korvo::test
