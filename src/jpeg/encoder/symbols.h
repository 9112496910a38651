// Huffman symbols, and the two things a coder can do with one: write it or count it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "jpeg/encoder/bit_writer.h"
#include "jpeg/encoder/huffman_tables.h"

namespace korvo::encoder {

// The most bits that a DC difference and an AC coefficient of 8-bit samples need.
inline constexpr int kMaxDcSize = 11;
inline constexpr int kMaxAcSize = 10;

// An AC symbol holds a run of zeros and the size of the coefficient that ends it.
inline constexpr int kMaxRun = 15;
constexpr int runSizeSymbol(int run, int size) { return run * 16 + size; }

inline constexpr int kEndOfBlock = runSizeSymbol(0, 0);
inline constexpr int kSixteenZeros = runSizeSymbol(kMaxRun, 0);

// A value as it follows its symbol: `size` bits, complemented if it is negative (T.81 F.1.2.1).
struct ValueBits {
    uint16_t bits = 0;
    uint16_t size = 0;
};

// Indexed by the low bits of a value. A look-up is cheaper than the arithmetic, and wrapping keeps
// any value, even one that JPEG cannot code, inside the Huffman tables.
inline constexpr auto kValueBits = [] {
    std::array<ValueBits, 2 << kMaxDcSize> table{};
    for (unsigned magnitude = 1; magnitude < table.size() / 2; ++magnitude) {
        const auto size = static_cast<uint16_t>(std::bit_width(magnitude));
        table[magnitude] = {static_cast<uint16_t>(magnitude), size};
        table[table.size() - magnitude] = {static_cast<uint16_t>((1U << size) - 1 - magnitude), size};
    }
    return table;
}();

inline ValueBits valueBitsOf(int value) {
    return kValueBits[static_cast<unsigned>(value) % kValueBits.size()];
}

// One of an encoder's Huffman tables, in the forms that counting, writing and the header need.
struct HuffmanTable {
    JEHuffSpec* spec = nullptr;
    JEDerivedTbl* codes = nullptr;
    uint32_t* counts = nullptr;
};

// The coders are templates on one of the next two classes. Two symbols with their values may be
// added between flushes.

class SymbolWriter : public BitWriter {
public:
    static constexpr bool kWrites = true;
    using Table = const JEDerivedTbl*;

    using BitWriter::BitWriter;

    static Table viewOf(const HuffmanTable& table) { return table.codes; }

    void add(Table table, size_t symbol, ValueBits value = {}) {
        append(table->code[symbol] << value.size | value.bits, table->length[symbol] + value.size);
    }
};

struct SymbolCounter {
    static constexpr bool kWrites = false;
    using Table = uint32_t*;

    static Table viewOf(const HuffmanTable& table) { return table.counts; }

    static void add(Table counts, size_t symbol, ValueBits /*value*/ = {}) { ++counts[symbol]; }
    static void flush() {}
    static void put(uint32_t /*value*/, int /*length*/) {}
    static void padToByte() {}
    static void putMarker(uint8_t /*code*/) {}
};

// Codes whole groups of 16 zeros, and returns what is left of the run.
template <class Sink>
int codeLongRun(Sink& sink, typename Sink::Table table, int run) {
    for (; run > kMaxRun; run -= kMaxRun + 1) {
        sink.add(table, kSixteenZeros);
        sink.flush();
    }
    return run;
}

}  // namespace korvo::encoder
