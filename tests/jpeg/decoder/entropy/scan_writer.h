// Entropy-coded data written symbol by symbol, in gray images that are one row of blocks.
#pragma once

#include <array>

#include "jpeg/decoder/entropy/entropy_state.h"
#include "support/jpeg_parts.h"

namespace korvo::test {

using Block = std::array<Coef, kBlockCoefs>;

inline constexpr int kEndOfBlock = 0x00;
inline constexpr int kSixteenZeros = 0xF0;

// One table codes DC categories and another every AC symbol but 0xFF, with lengths from 2 to 16 bits.
class ScanWriter {
public:
    ScanWriter& bits(uint32_t value, int count);
    ScanWriter& dc(int difference);
    ScanWriter& acSymbol(int symbol);
    ScanWriter& ac(int run, int value);
    ScanWriter& invalidCode() { return bits(0x1FFFF, 17); }

    // A whole sequential block, in natural order.
    ScanWriter& block(const Block& block);

    // Fills the last byte with ones, and appends the marker.
    ScanWriter& marker(int code);

    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    uint32_t pending_ = 1;  // the bits of an unfinished byte, below a leading one
    int prediction_ = 0;
};

struct ScanParameters {
    uint8_t Ss = 0, Se = 63, Ah = 0, Al = 0;
};

Bytes sequentialFile(int blocks, const ScanWriter& data, int restartInterval = 0);
Bytes progressiveFile(int blocks, ScanParameters parameters, const ScanWriter& data);

// A block with the given values at zig-zag positions.
Block blockWith(std::initializer_list<std::pair<int, int>> values);

// Decodes the MCU of that column into a copy of `before`; nothing when the decoder fails.
std::optional<Block> decodeBlock(DecoderInfo& decoder, McuDecodeFunc decode, int column = 0,
                                 Block before = {});

}  // namespace korvo::test
