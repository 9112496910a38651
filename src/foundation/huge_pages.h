#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

#include "foundation/arithmetic.h"

namespace korvo {

// Asks for a fresh block to be backed by huge pages: faulting a large picture in 4 KiB at a time costs more
// than computing it. Only a hint, which a kernel may refuse; meant for blocks that will be written in full.
inline void preferHugePages(void* block, size_t size) {
    constexpr uintptr_t kHugePageSize = 2 << 20;
    const auto address = reinterpret_cast<uintptr_t>(block);
    const uintptr_t begin = roundUp(address, kHugePageSize);
    const uintptr_t end = roundDown(address + size, kHugePageSize);
    if (size >= kHugePageSize && begin < end)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace korvo
