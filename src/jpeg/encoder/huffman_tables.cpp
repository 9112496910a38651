/*
 * Gives an encoder its two DC and two AC Huffman tables, each in two steps. A specification, which
 * holds the number of codes of each length and the symbols in code order, is first copied from the
 * caller's tables or the standard ones into the encoder's pool. The code and length of each symbol
 * are then derived from that copy, so a table's specification must be installed before its codes
 * are asked for.
 */
#include "jpeg/encoder/huffman_tables.h"

#include <algorithm>
#include <initializer_list>
#include <numeric>

#include "jpeg/encoder/encoder.h"

namespace korvo::encoder {
namespace {

using LengthCounts = std::array<uint8_t, kMaxCodeLength>;

// The list starts at length 1 while `spec.counts` is indexed by length, hence the shift: in {0, 1,
// 5, ...} the 5 lands in counts[3].
constexpr JEHuffSpec specWithCounts(const LengthCounts& counts) {
    JEHuffSpec spec{};
    std::copy(counts.begin(), counts.end(), spec.counts + 1);
    return spec;
}

// The standard DC tables list the sizes in increasing order.
constexpr JEHuffSpec standardDc(const LengthCounts& counts) {
    JEHuffSpec spec = specWithCounts(counts);
    // Both standard DC count lists add up to 12, one code for each size from 0 to 11.
    std::iota(spec.values, spec.values + kMaxDcSize + 1, uint8_t{0});
    return spec;
}

// The standard AC tables give 16 bits to every run and size outside `shorter`, in increasing order.
constexpr JEHuffSpec standardAc(const LengthCounts& counts, std::initializer_list<uint8_t> shorter) {
    JEHuffSpec spec = specWithCounts(counts);
    uint8_t* next = std::copy(shorter.begin(), shorter.end(), spec.values);
    // Sizes start at 1, so end of block (0x00) and the run of 16 zeros (0xF0) must be in
    // `shorter`. Each table then has 162 symbols: 37 + 125 in the first, 43 + 119 in the second.
    for (int run = 0; run <= kMaxRun; ++run) {
        for (int size = 1; size <= kMaxAcSize; ++size) {
            const auto symbol = static_cast<uint8_t>(runSizeSymbol(run, size));
            if (std::find(shorter.begin(), shorter.end(), symbol) == shorter.end()) *next++ = symbol;
        }
    }
    return spec;
}

// T.81 tables K.3 to K.6.
constexpr EncTableInfo kStandardTables = {
    .quality = 0,
    .dc = {standardDc({0, 1, 5, 1, 1, 1, 1, 1, 1}), standardDc({0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1})},
    .ac = {standardAc({0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 125},
                      {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13,
                       0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42,
                       0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82}),
           standardAc(
               {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 119},
               {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
                0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33,
                0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1})},
    .tablesPresent = 1,
};

// Canonical codes: consecutive within a length, doubled from one length to the next (T.81 annex C).
void deriveCodes(const JEHuffSpec& spec, JEDerivedTbl& table) {
    // Clearing matters when a table is derived again: a symbol that the new specification lacks
    // must end up with length 0.
    table = {};
    const uint8_t* symbol = spec.values;
    uint32_t code = 0;
    for (int length = 1; length <= kMaxCodeLength; ++length, code *= 2) {
        // With the first standard DC table, size 0 gets 00 and `code` becomes 1, doubled to 2.
        // Sizes 1 to 5 then get 010 to 110, `code` goes from 7 to 14, and size 6 gets 1110.
        for (int i = 0; i < spec.counts[length]; ++i, ++symbol) {
            table.code[*symbol] = code++;
            table.length[*symbol] = static_cast<uint8_t>(length);
        }
    }
}

// A table that already exists is refilled in place, so only the first derivation can run out of
// memory.
bool deriveInto(JEDerivedTbl*& slot, const JEHuffSpec& spec, BlockPool& pool) {
    if (!slot) slot = pool.create<JEDerivedTbl>();
    if (slot) deriveCodes(spec, *slot);
    return slot != nullptr;
}

}  // namespace

int symbolCountOf(const uint8_t* counts) {
    return std::accumulate(counts + 1, counts + 1 + kMaxCodeLength, 0);
}

}  // namespace korvo::encoder

using namespace korvo::encoder;

int __rav_jpeg_enc_prepare_huffman_code(JEInfo* encoder) {
    if (!__rav_jpeg_enc_set_huffman_spec_tbl(encoder)) return 0;
    for (int table = 0; table < kHuffmanTableCount; ++table) {
        if (!__rav_jpeg_enc_prepare_derived_tblDC(encoder, table, &encoder->dc[table].codes) ||
            !__rav_jpeg_enc_prepare_derived_tbl(encoder, 0, table, &encoder->ac[table].codes)) {
            return 0;
        }
    }
    return 1;
}

int __rav_jpeg_enc_set_huffman_spec_tbl(JEInfo* encoder) {
    // One flag decides for all four tables; the caller's and the standard ones are never mixed.
    const EncTableInfo& source = encoder->tables.tablesPresent ? encoder->tables : kStandardTables;
    const auto install = [encoder](const JEHuffSpec& spec, HuffmanTable& table) {
        return __rav_jpeg_enc_create_huffman_tbl(encoder, spec.counts, spec.values, &table.spec);
    };
    for (int table = 0; table < kHuffmanTableCount; ++table) {
        if (!install(source.dc[table], encoder->dc[table])) return 0;
        if (!install(source.ac[table], encoder->ac[table])) return 0;
    }
    return 1;
}

int __rav_jpeg_enc_create_huffman_tbl(JEInfo* encoder, const uint8_t* counts, const uint8_t* symbols,
                                      JEHuffSpec** slot) {
    const int symbolCount = symbolCountOf(counts);
    // Sixteen byte-sized counts can add up to 4,080, so the sum is checked before it sets how many
    // symbols are copied. `*slot` changes only on success.
    if (symbolCount > kSymbolCount) return encoder->fail(KORVO_ENCODE_BAD_PARAMETERS);
    auto* spec = encoder->pool.create<JEHuffSpec>();
    if (!spec) return encoder->failAllocation(__func__, 3844);
    std::copy_n(counts + 1, kMaxCodeLength, spec->counts + 1);
    std::copy_n(symbols, symbolCount, spec->values);
    *slot = spec;
    return 1;
}

int __rav_jpeg_enc_prepare_derived_tbl(JEInfo* encoder, int isDc, int table, JEDerivedTbl** slot) {
    // A table number out of range returns 0 without recording an error, unlike a failed
    // allocation. The specification is dereferenced unchecked.
    if (!isHuffmanTable(table)) return 0;
    const HuffmanTables& tables = isDc ? encoder->dc : encoder->ac;
    return deriveInto(*slot, *tables[table].spec, encoder->pool) || encoder->failAllocation(__func__, 3983);
}

// Equivalent to the general form with `isDc` set, except for the log line written when memory is
// short.
int __rav_jpeg_enc_prepare_derived_tblDC(JEInfo* encoder, int table, JEDerivedTbl** slot) {
    if (!isHuffmanTable(table)) return 0;
    if (deriveInto(*slot, *encoder->dc[table].spec, encoder->pool)) return 1;
    logMessage("__rav_jpeg_enc_prepare_derived_tbl : memalloc Fail!!\n");
    return encoder->fail(KORVO_ENCODE_OUT_OF_MEMORY);
}
