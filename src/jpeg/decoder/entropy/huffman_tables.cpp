/*
 * Turns the code counts and symbols of a Huffman table into tables indexed by the next bits of the
 * stream. deriveTable() comes first: assignCodes() numbers the codes, then the fill functions
 * spread each short code over the indexes that begin with it. buildSkipTable() needs that finished
 * table, because it chains later codes through lookAhead. Entries that no short code claims keep a
 * value that sends the reader to a slower path.
 */
#include "jpeg/decoder/entropy/huffman_tables.h"

#include <algorithm>
#include <span>

namespace korvo {
namespace {

constexpr int kMaxDcCategory = 15;
constexpr int32_t kAboveEveryCode = 0xFFFFF;

// Numbers the codes in canonical order (T.81 annex C), and answers how many there are or -1.
int assignCodes(DerivedTbl& table) {
    int position = 0;
    int32_t code = 0;
    for (int length = 1; length <= kMaxCodeLength; ++length) {
        const int count = table.huffTable.counts[length];
        // With two codes of length 2 and one of length 3, the latter is code 4 at position 2, so
        // its offset is -2.
        table.valOffset[length] = count > 0 ? position - code : 0;
        position += count;
        code += count;
        // The code of all ones is reserved, so even a table that is exactly full is refused.
        if (position > kMaxHuffSymbols || code >= 1 << length) return -1;
        table.maxCode[length] = count > 0 ? code - 1 : -1;
        code <<= 1;
    }
    table.maxCode[kMaxCodeLength + 1] = kAboveEveryCode;
    return position;
}

// Calls visit(code, length, symbol) for every code of at most `longest` bits.
void forEachCode(const DerivedTbl& table, int longest, auto visit) {
    for (int length = 1; length <= longest; ++length) {
        const int32_t last = table.maxCode[length];
        // A length without codes has maxCode -1 and count 0, so the loop starts at 0, above
        // `last`, and visits nothing.
        for (int32_t code = last + 1 - table.huffTable.counts[length]; code <= last; ++code) {
            visit(code, length, symbolOf(table, code, length));
        }
    }
}

// Sets every entry whose index begins with the `length` bits of `prefix`.
template <class Entry, size_t Size>
void fillPrefix(Entry (&entries)[Size], int32_t prefix, int length, std::type_identity_t<Entry> entry) {
    const size_t count = Size >> length;
    std::fill_n(entries + prefix * count, count, entry);
}

void fillLookAhead(DerivedTbl& table) {
    std::ranges::fill(table.lookAhead, DerivedTbl::kLongCode);
    forEachCode(table, DerivedTbl::kLookAheadBits, [&](int32_t code, int length, int symbol) {
        fillPrefix(table.lookAhead, code, length, length << 8 | symbol);
    });
}

void fillCoefficients(DerivedTbl& table) {
    const auto fill = [&](int32_t prefix, int length, int bits, int run, int32_t bias) {
        fillPrefix(table.coefficients, prefix, length,
                   {static_cast<uint8_t>(bits), static_cast<uint8_t>(run), static_cast<uint16_t>(bias)});
    };
    fill(0, 0, 0, CoefficientCode::kUnresolved, 0);
    // One index bit is left for the sign, hence codes of at most 10 bits.
    forEachCode(table, CoefficientCode::kIndexBits - 1, [&](int32_t code, int length, int symbol) {
        const AcSymbol ac(symbol);
        const int bits = length + ac.size;
        if (ac.endsBlock()) {
            fill(code, length, bits, CoefficientCode::kEndOfBlock + ac.run, 0);
        } else if (ac.size > 0 && bits <= CoefficientCode::kMaxBits) {
            // The reader peeks the code and its extra bits as one number, and the bias takes the
            // code out again. Code 4 with size 2 and extra bits 01 reads as 17; the first extra
            // bit is 0, so the bias is -16 + 1 - 4 = -19 and the value -2.
            const int32_t withoutCode = -(code << ac.size);
            fill(code << 1, length + 1, bits, ac.run, withoutCode + 1 - (1 << ac.size));
            fill(code << 1 | 1, length + 1, bits, ac.run, withoutCode);
        }
    });
}

// The run followed by one more pair; its `bits` may pass any limit.
AcSkip appendPair(AcSkip run, int length, int symbol) {
    const AcSymbol ac(symbol);
    return {static_cast<uint8_t>(run.bits + length + ac.size),
            static_cast<uint8_t>(run.positions + (ac.endsBlock() ? AcSkip::kEndOfBlock : ac.run + 1))};
}

// The longest run that continues `run` within the bits of `index`.
AcSkip extendRun(const DerivedTbl& table, uint32_t index, AcSkip run) {
    while (run.bits < AcSkip::kIndexBits && run.positions <= kLastCoefficient) {
        // The 8 bits after those already passed; the cast drops the earlier ones. Zeros fill in
        // past the end of the index, and the length test below refuses a code that would use them.
        // Extra bits may lie beyond the index, since only their number counts.
        const auto next =
            static_cast<uint8_t>(index << run.bits >> (AcSkip::kIndexBits - DerivedTbl::kLookAheadBits));
        const int length = table.lookAhead[next] >> 8;
        if (length > DerivedTbl::kLookAheadBits || run.bits + length > AcSkip::kIndexBits) break;
        const AcSkip longer = appendPair(run, length, table.lookAhead[next] & 0xFF);
        if (longer.bits > kMaxLookupBits) break;
        run = longer;
    }
    return run;
}

}  // namespace

const std::array<uint8_t, 80> DRAVJ_NATURAL_ORDER = kNaturalOrder;

const std::array<int32_t, 16> DRAVJ_HUFF_EXTEND_TEST = {0,   1,   2,   4,    8,    16,   32,   64,
                                                        128, 256, 512, 1024, 2048, 4096, 8192, 16384};

bool deriveTable(const HuffTable& source, HuffClass kind, DerivedTbl& table) {
    // Copied first, because assignCodes() reads the counts from `table`. A failure leaves `table`
    // partly rewritten.
    table.huffTable = source;
    const int symbolCount = assignCodes(table);
    if (symbolCount < 0) return false;
    fillLookAhead(table);
    if (kind == HuffClass::Ac) {
        fillCoefficients(table);
        return true;
    }
    return std::ranges::all_of(std::span(source.symbols).first(symbolCount),
                               [](int category) { return category <= kMaxDcCategory; });
}

void buildSkipTable(const DerivedTbl& table, int longestFirstCode, AcSkipTbl& skip) {
    std::ranges::fill(skip.entries, AcSkip{});
    forEachCode(table, longestFirstCode, [&](int32_t code, int length, int symbol) {
        const AcSkip first = appendPair({}, length, symbol);
        if (first.bits > kMaxLookupBits) return;
        // longestFirstCode must not exceed 12, or this shift count turns negative.
        const int freeBits = AcSkip::kIndexBits - length;
        // Each completion of the code gets its own entry, since the free bits decide which codes
        // follow. A 5-bit code has 128 of them.
        for (int32_t index = code << freeBits; index < (code + 1) << freeBits; ++index) {
            skip.entries[index] = extendRun(table, index, first);
        }
    });
}

}  // namespace korvo
