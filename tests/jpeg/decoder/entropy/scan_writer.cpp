/*
 * Builds one-row gray JPEG files around entropy-coded data that tests compose symbol by symbol,
 * and runs single MCU decoders on them. Codes, values and padding all pass through
 * ScanWriter::bits, which stuffs bytes as it goes. The code counts that choose each code are also
 * written into the file's tables, so writer and decoder agree on them. Bits short of a whole byte
 * are missing from the data until more bits or a marker complete it.
 */
#include "scan_writer.h"

#include <numeric>

namespace korvo::test {
namespace {

using Counts = std::array<uint8_t, kMaxCodeLength>;

// Entry i counts the codes of i + 1 bits. The DC counts add up to 16 symbols and the AC counts to
// 255, which leaves out 0xFF.
constexpr Counts kDcCounts = {0, 1, 3, 2, 2, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1};
constexpr Counts kAcCounts = {0, 1, 2, 2, 0, 4, 0, 8, 20, 20, 20, 50, 10, 0, 0, 118};

// Codes go to the symbols in their numerical order.
Bytes tableSegment(uint8_t classAndNumber, const Counts& counts) {
    Bytes symbols(std::accumulate(counts.begin(), counts.end(), 0));
    std::iota(symbols.begin(), symbols.end(), 0);
    return jpegSegment(marker::kDht,
                       joined({{classAndNumber}, Bytes(counts.begin(), counts.end()), symbols}));
}

// Walks the lengths as canonical Huffman codes are assigned. AC symbol 3 passes one code of 2 bits
// and two of 3 bits, so firstCode goes 0, 2, 8 and the code is 1000. A symbol outside the table
// makes at() throw.
ScanWriter& writeCode(ScanWriter& writer, const Counts& counts, int symbol) {
    uint32_t firstCode = 0;
    int length = 1;
    for (; symbol >= counts.at(length - 1); ++length) {
        symbol -= counts[length - 1];
        firstCode = (firstCode + counts[length - 1]) * 2;
    }
    return writer.bits(firstCode + symbol, length);
}

int sizeOf(int value) { return std::bit_width<unsigned>(std::abs(value)); }

ScanWriter& writeValue(ScanWriter& writer, int value) {
    // Negative values are stored as value - 1 in their low bits: -3 has size 2 and is written as
    // 00. Zero has size 0 and writes nothing.
    return writer.bits(value < 0 ? value - 1 : value, sizeOf(value));
}

Bytes grayFile(int frame, int blocks, int restartInterval, ScanParameters scan, const ScanWriter& data) {
    // After the table number come 64 ones, so dequantization leaves the coefficients as they are.
    Bytes quantTable(1 + kBlockCoefs, 1);
    quantTable[0] = 0;
    const auto approximation = static_cast<uint8_t>(scan.Ah << 4 | scan.Al);
    return joined({markerBytes(marker::kSoi), jpegSegment(marker::kDqt, quantTable),
                   jpegSegment(frame, joined({{8, 0, 8}, bigEndian16(8 * blocks), {1, 1, 0x11, 0}})),
                   tableSegment(0x00, kDcCounts), tableSegment(0x10, kAcCounts),
                   jpegSegment(marker::kDri, bigEndian16(restartInterval)),
                   jpegSegment(marker::kSos, {1, 1, 0, scan.Ss, scan.Se, approximation}), data.bytes()});
}

}  // namespace

ScanWriter& ScanWriter::bits(uint32_t value, int count) {
    while (count-- > 0) {
        // The leading one marks how full the byte is: it reaches 0x100 after eight bits, and the
        // cast drops it.
        pending_ = pending_ << 1 | (value >> count & 1);
        if (pending_ < 0x100) continue;
        bytes_.push_back(static_cast<uint8_t>(std::exchange(pending_, 1)));
        // A zero after 0xFF keeps data from being read as a marker.
        if (bytes_.back() == marker::kPrefix) bytes_.push_back(0);
    }
    return *this;
}

ScanWriter& ScanWriter::dc(int difference) {
    return writeValue(writeCode(*this, kDcCounts, sizeOf(difference)), difference);
}

ScanWriter& ScanWriter::acSymbol(int symbol) { return writeCode(*this, kAcCounts, symbol); }

ScanWriter& ScanWriter::ac(int run, int value) {
    return writeValue(acSymbol(run << 4 | sizeOf(value)), value);
}

ScanWriter& ScanWriter::block(const Block& block) {
    dc(block[0] - std::exchange(prediction_, block[0]));
    int run = 0;
    for (int position = 1; position < kBlockCoefs; ++position, ++run) {
        const int value = block[kNaturalOrder[position]];
        if (value == 0) continue;
        for (; run > 15; run -= 16) acSymbol(kSixteenZeros);
        // The run restarts at -1 because the loop's increment brings it to 0 for the next
        // position.
        ac(std::exchange(run, -1), value);
    }
    // A block whose last coefficient is nonzero ends without an end-of-block code.
    return run > 0 ? acSymbol(kEndOfBlock) : *this;
}

ScanWriter& ScanWriter::marker(int code) {
    while (pending_ != 1) bits(1, 1);
    // Appended directly and not through bits(), which would stuff a zero after the prefix. The DC
    // prediction then starts again from 0, as it does in a decoder after a restart.
    bytes_ = joined({bytes_, markerBytes(code)});
    prediction_ = 0;
    return *this;
}

Bytes sequentialFile(int blocks, const ScanWriter& data, int restartInterval) {
    return grayFile(marker::kSof0, blocks, restartInterval, {}, data);
}

Bytes progressiveFile(int blocks, ScanParameters parameters, const ScanWriter& data) {
    return grayFile(marker::kSof2, blocks, 0, parameters, data);
}

Block blockWith(std::initializer_list<std::pair<int, int>> values) {
    Block block{};
    for (const auto& [position, value] : values) block[kNaturalOrder[position]] = static_cast<Coef>(value);
    return block;
}

std::optional<Block> decodeBlock(DecoderInfo& decoder, McuDecodeFunc decode, int column, Block before) {
    // The decoder writes into the by-value copy, so the caller's block stays as it was even on
    // failure.
    Coef* const blocks[] = {before.data()};
    decoder.mcuColumn = column;
    return decode(&decoder, blocks) ? std::optional(before) : std::nullopt;
}

}  // namespace korvo::test
