// Replaces glibc's allocator entry points with ones that count while the meter runs.
#include "heap_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> running = false;
std::atomic<ptrdiff_t> growth = 0;
std::atomic<ptrdiff_t> peak = 0;

// Passes the block through, so that it can wrap a call. It adds the usable size, not the size
// asked for, since free can learn only that: the same figure is then added and taken away.
void* count(void* block, int sign) {
    if (!running.load(std::memory_order_relaxed) || !block) return block;
    const ptrdiff_t now = growth += sign * static_cast<ptrdiff_t>(malloc_usable_size(block));
    ptrdiff_t highest = peak;
    // A failed exchange reloads `highest`, so the loop ends once our value is stored or another
    // thread's is at least as high.
    while (now > highest && !peak.compare_exchange_weak(highest, now)) {
    }
    return block;
}

}  // namespace

void korvo::bench::startHeapMeter() {
    // Cleared before counting starts, so that no block is lost to the reset.
    growth = peak = 0;
    running = true;
}

size_t korvo::bench::stopHeapMeter() {
    running = false;
    // The peak starts at 0 and only rises, so the cast cannot meet a negative number, even if
    // `growth` falls below 0.
    return static_cast<size_t>(peak.load());
}

#pragma GCC visibility push(default)
extern "C" {

void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t size) noexcept { return count(__libc_malloc(size), +1); }
void* calloc(size_t items, size_t size) noexcept { return count(__libc_calloc(items, size), +1); }
// The old block is counted out before the call, because its size cannot be read once it has been
// released.
void* realloc(void* block, size_t size) noexcept { return count(__libc_realloc(count(block, -1), size), +1); }
void* aligned_alloc(size_t alignment, size_t size) noexcept {
    return count(__libc_memalign(alignment, size), +1);
}
void free(void* block) noexcept { __libc_free(count(block, -1)); }
}
#pragma GCC visibility pop
