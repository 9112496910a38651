// The work memory of one encoder, freed in one sweep.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace korvo::encoder {

class BlockPool {
public:
    static constexpr int kAlignment = 16;

    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool();

    // Returns aligned, uninitialised memory, or null when memory or the pool's slots have run out.
    void* allocate(uint64_t size);

    // Frees a block early. Its slot is not used again.
    void free(const void* block);

    template <class T>
    T* create() {
        static_assert(std::is_trivially_destructible_v<T> && alignof(T) <= kAlignment);
        void* memory = allocate(sizeof(T));
        return memory ? new (memory) T{} : nullptr;
    }

private:
    static constexpr size_t kMaxBlocks = 100;

    struct Slot {
        void* raw = nullptr;
        void* aligned = nullptr;
    };

    std::array<Slot, kMaxBlocks> slots_{};
    size_t used_ = 0;
};

}  // namespace korvo::encoder
