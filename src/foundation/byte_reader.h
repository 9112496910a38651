// Reading and writing serialised numbers, and the reader through which untrusted bytes in memory are parsed.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace korvo {

static_assert(std::endian::native == std::endian::little);

using ByteSpan = std::span<const uint8_t>;

// A value in the machine's byte order, at any alignment.
template <class T>
T loadUnaligned(const void* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

template <class T>
void storeUnaligned(void* bytes, T value) {
    std::memcpy(bytes, &value, sizeof value);
}

inline uint16_t loadLe16(const uint8_t* bytes) { return loadUnaligned<uint16_t>(bytes); }
inline uint32_t loadLe32(const uint8_t* bytes) { return loadUnaligned<uint32_t>(bytes); }
inline uint16_t loadBe16(const uint8_t* bytes) { return __builtin_bswap16(loadLe16(bytes)); }
inline uint32_t loadBe32(const uint8_t* bytes) { return __builtin_bswap32(loadLe32(bytes)); }

// A read past the end gives zeros and makes ok() false for good, so a parser reads a whole record and
// checks once.
class ByteReader {
public:
    explicit ByteReader(ByteSpan bytes, std::endian order = std::endian::big)
        : bytes_(bytes), order_(order) {}

    bool ok() const { return ok_; }
    size_t offset() const { return offset_; }
    size_t remaining() const { return bytes_.size() - offset_; }
    void setOrder(std::endian order) { order_ = order; }

    bool seek(size_t offset) {
        ok_ = ok_ && offset <= bytes_.size();
        offset_ = ok_ ? offset : bytes_.size();
        return ok_;
    }

    bool skip(size_t count) { return seek(count <= remaining() ? offset_ + count : SIZE_MAX); }

    // Empty when fewer are left.
    ByteSpan bytes(size_t count) { return skip(count) ? bytes_.subspan(offset_ - count, count) : ByteSpan(); }

    uint8_t u8() { return native<uint8_t>(); }
    uint16_t u16() { return swapped() ? __builtin_bswap16(native<uint16_t>()) : native<uint16_t>(); }
    uint32_t u32() { return swapped() ? __builtin_bswap32(native<uint32_t>()) : native<uint32_t>(); }

private:
    bool swapped() const { return order_ != std::endian::native; }

    template <class T>
    T native() {
        const ByteSpan field = bytes(sizeof(T));
        return field.empty() ? 0 : loadUnaligned<T>(field.data());
    }

    ByteSpan bytes_;
    std::endian order_;
    size_t offset_ = 0;
    bool ok_ = true;
};

}  // namespace korvo
