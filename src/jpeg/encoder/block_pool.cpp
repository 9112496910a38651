/*
 * Hands out aligned blocks and records each in a fixed table beside the raw pointer that frees it.
 */
#include "jpeg/encoder/block_pool.h"

#include <korvo/os.h>

#include <memory>

#include "foundation/arithmetic.h"

namespace korvo::encoder {

BlockPool::~BlockPool() {
    for (size_t i = 0; i < used_; ++i) ZIRUDEROR_OsFree(slots_[i].raw);
}

void* BlockPool::allocate(uint64_t size) {
    const auto padded = checkedSum(size, kAlignment);
    if (used_ == kMaxBlocks || !padded) return nullptr;
    size_t space = *padded;
    void* raw = ZIRUDEROR_OsMalloc(space);
    if (!raw) return nullptr;
    void* aligned = raw;
    // Cannot fail: aligning skips at most 15 bytes, and 16 were added.
    std::align(kAlignment, static_cast<size_t>(size), aligned, space);
    slots_[used_++] = {raw, aligned};
    return aligned;
}

void BlockPool::free(const void* block) {
    for (Slot& slot : slots_) {
        if (slot.aligned != block) continue;
        ZIRUDEROR_OsFree(slot.raw);
        // Clearing the slot keeps the destructor from freeing the block again.
        slot = {};
        return;
    }
}

}  // namespace korvo::encoder
