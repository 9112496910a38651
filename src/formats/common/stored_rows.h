// Reading the uncompressed rows of a BMP or WBMP file.
#pragma once

#include <korvo/source.h>

#include <cstddef>
#include <cstdint>

#include "foundation/owning.h"

namespace korvo::formats {

// The index of pixel `x` in a row that packs indices of `Bits` bits, leftmost highest.
template <unsigned Bits>
unsigned packedIndex(const uint8_t* row, size_t x) {
    constexpr unsigned kPerByte = 8 / Bits;
    const auto shift = static_cast<unsigned>(kPerByte - 1 - x % kPerByte) * Bits;
    return static_cast<unsigned>(row[x / kPerByte] >> shift) & ((1U << Bits) - 1);
}

// Rows of one size that follow each other in a source. Memory is read in place; other sources are
// read once, front to back, in blocks of whole rows.
class StoredRows {
public:
    // False when memory runs out.
    bool open(InputIO& source, uint64_t offset, size_t rowSize);

    // The row stays valid until the next call, whose index must not be lower. Null when the source
    // ends before the row does.
    const uint8_t* row(uint32_t index);

private:
    InputIO* source_ = nullptr;
    size_t rowSize_ = 0;
    Buffer<uint8_t> block_;
    size_t blockRows_ = 0;

    // The rows in hand.
    const uint8_t* rows_ = nullptr;
    size_t firstRow_ = 0;
    size_t rowCount_ = 0;
    bool exhausted_ = true;
};

}  // namespace korvo::formats
