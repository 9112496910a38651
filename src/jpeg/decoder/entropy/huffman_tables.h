// Huffman tables as a DHT segment gives them, and the look-up tables that the decoders derive from them.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/jpeg_zigzag.h"
#include "jpeg/decoder/types.h"

namespace korvo {

struct EntropyDecoder;

inline constexpr int kMaxCodeLength = 16;
inline constexpr int kMaxHuffSymbols = 256;
inline constexpr int kLastCoefficient = kBlockCoefs - 1;

// The most that one look-up in any table below consumes, and what a refill of the bit reader guarantees.
inline constexpr int kMaxLookupBits = 24;

struct HuffTable {
    uint8_t counts[kMaxCodeLength + 1];  // codes of each length; entry 0 is unused
    uint8_t symbols[kMaxHuffSymbols];
};

// An AC symbol: a run of zeros, and the number of extra bits that give the value after it (T.81 F.1.2.2).
struct AcSymbol {
    static constexpr int kLongestRun = 15;

    constexpr explicit AcSymbol(int symbol) : run(symbol >> 4), size(symbol & 15) {}

    // Without a size the longest run stands for sixteen zeros, and every other run ends the block.
    constexpr bool endsBlock() const { return size == 0 && run != kLongestRun; }

    int run;
    int size;
};

// Turns the next bits into an AC coefficient in one step. The index covers the code and the first extra bit,
// which tells the sign, so the value is the code and its extra bits, read as one number, plus a constant.
struct CoefficientCode {
    static constexpr int kIndexBits = 11;
    static constexpr int kMaxBits = 18;  // three of these fit one refill of a 64-bit word
    // Runs that lead out of any block, so that one comparison catches them along with overruns.
    static constexpr uint8_t kEndOfBlock = 0x40;  // plus the symbol's run; `bits` is the length of the code
    static constexpr uint8_t kUnresolved = 0x80;

    uint8_t bits;
    uint8_t run;
    uint16_t bias;
};

struct DerivedTbl {
    static constexpr int kLookAheadBits = 8;
    static constexpr uint16_t kLongCode = (kLookAheadBits + 1) << 8;

    int32_t maxCode[kMaxCodeLength + 2];      // the largest code of each length or -1, then a sentinel
    int32_t valOffset[kMaxCodeLength + 1];    // added to a code, gives the position of its symbol
    HuffTable huffTable;                      // a copy: a later DHT segment may replace the original
    uint16_t lookAhead[1 << kLookAheadBits];  // length << 8 | symbol, or kLongCode
    CoefficientCode coefficients[1 << CoefficientCode::kIndexBits];  // AC tables only
};

// The whole (code, extra bits) pairs that begin within the next 12 bits, for passing over AC data.
struct AcSkip {
    static constexpr int kIndexBits = 12;
    static constexpr uint8_t kEndOfBlock = 0x80;

    uint8_t bits;       // 0 when not even the first code is resolved
    uint8_t positions;  // coefficients passed, plus kEndOfBlock when the last symbol ends the block
};

struct AcSkipTbl {
    AcSkip entries[1 << AcSkip::kIndexBits];
};

inline int symbolOf(const DerivedTbl& table, int32_t code, int length) {
    return table.huffTable.symbols[static_cast<uint8_t>(table.valOffset[length] + code)];
}

struct HuffmanCode {
    int length;
    int symbol;
};

// The code that starts the 16 bits of `window` and is at least `minLength` long (T.81 F.2.2.3). Bits that
// match no code give symbol 0 and a length of kMaxCodeLength + 1.
inline HuffmanCode searchCode(const DerivedTbl& table, uint32_t window, int minLength) {
    for (int length = minLength; length <= kMaxCodeLength; ++length) {
        const auto code = static_cast<int32_t>(window >> (kMaxCodeLength - length));
        if (code <= table.maxCode[length]) return {length, symbolOf(table, code, length)};
    }
    return {kMaxCodeLength + 1, 0};
}

// Natural index of each zig-zag position. The 16 entries past the end send a damaged run to coefficient 63.
inline constexpr auto kNaturalOrder = naturalOrder<80>();

enum class HuffClass { Dc, Ac };

// Fails for too many symbols, a set of codes that does not fit its lengths and a DC category above 15.
bool deriveTable(const HuffTable& source, HuffClass kind, DerivedTbl& table);

// Resolves first codes of up to `longestFirstCode` bits; later codes of an entry have at most 8.
void buildSkipTable(const DerivedTbl& table, int longestFirstCode, AcSkipTbl& skip);

KORVO_API const std::array<uint8_t, 80> DRAVJ_NATURAL_ORDER;  // kNaturalOrder

// An n-bit value below entry n is negative (T.81 F.2.2.1).
KORVO_API const std::array<int32_t, 16> DRAVJ_HUFF_EXTEND_TEST;

// Derive the decoder's DC or AC table `tableNumber` into `*slot`, and give `entropy` the skip table if the
// decode can need it. They answer 1, or 0 for a table that is invalid or, in the first form of a sequential
// frame, missing.
KORVO_API int DRAVJ_PrepareDerivedTbl(DecoderInfo* decoder, int isDc, uint32_t tableNumber, DerivedTbl** slot,
                                      EntropyDecoder* entropy);
KORVO_API int DRAVJ_P_PrepareDerivedTbl(DecoderInfo* decoder, int isDc, uint32_t tableNumber,
                                        DerivedTbl** slot, EntropyDecoder* entropy);

}  // namespace korvo
