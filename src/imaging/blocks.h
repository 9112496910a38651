// Runs a kernel that always handles sixteen pixels along rows of any width.
#pragma once

#include <array>
#include <cstring>
#include <span>
#include <type_traits>

#include "foundation/arithmetic.h"
#include "simd/simd.h"

namespace korvo::imaging {

constexpr size_t kBlockPixels = 16;

// Copies `rest` into `block`, and fills that up with copies of the last unit.
void padBlock(std::span<const uint8_t> rest, size_t unitBytes, std::span<uint8_t> block);

// A row that holds `UnitBytes` for every `UnitPixels` pixels, taken `BlockPixels` at a time. A row of const
// bytes is only read.
template <class Byte, size_t UnitBytes, size_t UnitPixels, size_t BlockPixels = kBlockPixels>
class BlockRow {
    static constexpr size_t kBlockBytes = BlockPixels / UnitPixels * UnitBytes;

public:
    static constexpr size_t kPixels = BlockPixels;

    // Stands in for the incomplete last block.
    class Tail {
    public:
        Tail(Byte* rest, size_t pixels) : rest_(rest), size_(ceilDiv(pixels, UnitPixels) * UnitBytes) {
            padBlock({rest_, size_}, UnitBytes, block_);
        }
        Tail(const Tail&) = delete;
        Tail& operator=(const Tail&) = delete;
        ~Tail() {
            if constexpr (!std::is_const_v<Byte>) std::memcpy(rest_, block_.data(), size_);
        }

        Byte* data() { return block_.data(); }

    private:
        Byte* rest_;
        size_t size_;
        std::array<uint8_t, kBlockBytes> block_;
    };

    explicit BlockRow(Byte* data) : data_(data) {}
    Byte* block(size_t index) const { return data_ + index * kBlockBytes; }

private:
    Byte* data_;
};

template <size_t Bytes, size_t BlockPixels = kBlockPixels, class Byte>
auto perPixel(Byte* row) {
    return BlockRow<Byte, Bytes, 1, BlockPixels>(row);
}

template <size_t Bytes, size_t BlockPixels = kBlockPixels, class Byte>
auto perTwoPixels(Byte* row) {
    return BlockRow<Byte, Bytes, 2, BlockPixels>(row);
}

// Calls `kernel` with a pointer into each of the rows for every block of `width` pixels. No byte outside
// the rows is touched.
template <class Kernel, class Row, class... Rows>
[[gnu::flatten]] void forEachBlock(ptrdiff_t width, Kernel kernel, Row row, Rows... rows) {
    static_assert(((Rows::kPixels == Row::kPixels) && ...));
    constexpr size_t kPixels = Row::kPixels;
    if (width < 1) return;
    const size_t blocks = size_t(width) / kPixels;
    for (size_t i = 0; i < blocks; ++i) kernel(row.block(i), rows.block(i)...);
    if (const size_t rest = size_t(width) % kPixels) {
        kernel(typename Row::Tail(row.block(blocks), rest).data(),
               typename Rows::Tail(rows.block(blocks), rest).data()...);
    }
}

// A block's bytes of one channel as two vectors of words, which is cheaper than widening them in order.
template <size_t Bytes>
struct EvenOddLanes {
    using Words = simd::Vec<uint16_t, Bytes>;
    Words even;
    Words odd;

    static EvenOddLanes split(simd::Vec<uint8_t, Bytes> bytes) {
        const Words words = simd::as<uint16_t>(bytes);
        return {words & simd::splat<uint16_t, Bytes>(0xFF), words >> 8};
    }

    // Every word must fit in a byte.
    simd::Vec<uint8_t, Bytes> joined() const { return simd::as<uint8_t>(even | odd << 8); }
};

using EvenOdd = EvenOddLanes<simd::kVectorBytes>;

}  // namespace korvo::imaging
