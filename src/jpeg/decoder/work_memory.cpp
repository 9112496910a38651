/*
 * Allocates aligned blocks and chains those of a WorkMemory through a Link in front of each, so
 * that release can unlink one and the destructor can free the rest.
 */
#include "jpeg/decoder/work_memory.h"

#include <cstdlib>
#include <cstring>
#include <utility>

using namespace korvo;

// The address of the underlying block is kept just below the aligned one.
void* DRAV_FakeMalloc(DecoderInfo*, size_t size) {
    const auto total = checkedSum(size, sizeof(void*), kWorkAlignment - 1);
    void* base = total ? std::malloc(*total) : nullptr;
    if (!base) return nullptr;
    uint8_t* block = static_cast<uint8_t*>(base) + sizeof(void*);
    // Moves up to the next boundary: an address that ends in 8 gives -8 % 16 = 8 more bytes, an
    // aligned one gives 0.
    block += -reinterpret_cast<uintptr_t>(block) % kWorkAlignment;
    std::memcpy(block - sizeof base, &base, sizeof base);
    return block;
}

void DRAV_FakeFree(void* block) {
    if (block) std::free(static_cast<void**>(block)[-1]);
}

namespace korvo {

void* WorkMemory::allocate(size_t size) {
    auto* link = static_cast<Link*>(DRAV_FakeMalloc(nullptr, sizeof(Link) + size));
    ranOut_ |= !link;
    if (!link) return nullptr;
    link->next = std::exchange(newest_, link);
    // Link is itself aligned to kWorkAlignment, so the bytes after it start on a boundary too.
    return std::memset(static_cast<void*>(link + 1), 0, size);
}

void WorkMemory::release(const void* block) {
    for (Link** slot = &newest_; *slot; slot = &(*slot)->next) {
        if (*slot + 1 == block) return DRAV_FakeFree(std::exchange(*slot, (*slot)->next));
    }
}

WorkMemory::~WorkMemory() {
    while (newest_) DRAV_FakeFree(std::exchange(newest_, newest_->next));
}

}  // namespace korvo
