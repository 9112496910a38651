// The memory of one decoder: aligned blocks that live until the decoder is torn down.
#pragma once

#include <korvo/dec_info.h>

#include <type_traits>

#include "foundation/arithmetic.h"

// An uncleared block on a 16-byte boundary, or null. The decoder is not used: the caller owns the block.
KORVO_API void* DRAV_FakeMalloc(DecoderInfo* decoder, size_t size);
KORVO_API void DRAV_FakeFree(void* block);

namespace korvo {

inline constexpr size_t kWorkAlignment = 16;

// Owns every block it hands out. Records point at each other freely, and a decoder that borrows another's
// tables cannot free them by mistake: they are not in its own work memory.
class WorkMemory {
public:
    WorkMemory() = default;
    WorkMemory(const WorkMemory&) = delete;
    WorkMemory& operator=(const WorkMemory&) = delete;
    ~WorkMemory();

    // A zeroed array whose length is the checked product of the extents; null when memory runs out.
    template <class T>
    T* makeArray(std::integral auto... extents) {
        static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= kWorkAlignment);
        const auto bytes = checkedProduct(extents..., sizeof(T));
        return bytes ? static_cast<T*>(allocate(*bytes)) : nullptr;
    }

    template <class T>
    T* make() {
        return makeArray<T>(1);
    }

    template <class T>
    T* makeCopy(const T& original) {
        T* copy = make<T>();
        if (copy) *copy = original;
        return copy;
    }

    // Frees one block early. Null, and a block that belongs to someone else, are left alone.
    void release(const void* block);

    // Whether any request has failed.
    bool ranOut() const { return ranOut_; }

private:
    struct alignas(kWorkAlignment) Link {
        Link* next;
    };

    void* allocate(size_t size);

    Link* newest_ = nullptr;
    bool ranOut_ = false;
};

}  // namespace korvo
