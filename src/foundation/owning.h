// Owning wrappers. None throws: a failed allocation gives an empty one, which tests false.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

#include "foundation/arithmetic.h"

namespace korvo {

template <auto Destroy>
struct DestroyWith {
    template <class T>
    void operator()(T* record) const {
        Destroy(record);
    }
};

// A plain record with its destroy function: `Owned<ExifInfo, DRAVJ_DestroyExifInfo>`.
template <class T, auto Destroy>
using Owned = std::unique_ptr<T, DestroyWith<Destroy>>;

template <class T>
using MallocPtr = Owned<T, std::free>;
using FilePtr = Owned<FILE, std::fclose>;

// A zeroed plain record from the C allocator, as callers expect of the records they are handed.
template <class T>
MallocPtr<T> allocateRecord() {
    static_assert(std::is_trivially_destructible_v<T>);
    return MallocPtr<T>(static_cast<T*>(std::calloc(1, sizeof(T))));
}

// std::make_unique, but null when memory runs out.
template <class T, class... Arguments>
std::unique_ptr<T> tryMake(Arguments&&... arguments) {
    return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Arguments>(arguments)...));
}

// An array of plain values from the C allocator. Its length is the checked product of the given extents:
// `Buffer<uint8_t>::uninitialized(width, height, 4)`.
template <class T>
class Buffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    Buffer() = default;
    Buffer(Buffer&& other) noexcept : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
    Buffer& operator=(Buffer&& other) noexcept {
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    static Buffer uninitialized(std::integral auto... extents) {
        const auto bytes = checkedProduct(extents..., sizeof(T));
        return bytes ? Buffer(std::malloc(std::max<size_t>(*bytes, 1)), *bytes) : Buffer();
    }

    static Buffer zeroed(std::integral auto... extents) {
        const auto bytes = checkedProduct(extents..., sizeof(T));
        return bytes ? Buffer(std::calloc(std::max<size_t>(*bytes, 1), 1), *bytes) : Buffer();
    }

    explicit operator bool() const { return data_ != nullptr; }
    T* data() const { return data_.get(); }
    size_t size() const { return size_; }
    T* begin() const { return data(); }
    T* end() const { return data() + size_; }
    T& operator[](size_t index) const { return data()[index]; }
    std::span<T> span() const { return {data(), size_}; }

    // Hands the block to a caller, who frees it with free().
    T* release() {
        size_ = 0;
        return data_.release();
    }

private:
    Buffer(void* block, size_t bytes) : data_(static_cast<T*>(block)), size_(block ? bytes / sizeof(T) : 0) {}

    MallocPtr<T> data_;
    size_t size_ = 0;
};

// Runs an action on every way out of a scope.
template <class Action>
class ScopeExit {
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() { action_(); }

private:
    Action action_;
};

}  // namespace korvo
