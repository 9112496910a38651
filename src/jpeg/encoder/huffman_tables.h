// Huffman tables: the standard ones, ones fitted to an image, and the codes that follow from either.
#pragma once

#include <korvo/jpeg_encode_advanced.h>

#include <array>
#include <cstdint>

namespace korvo::encoder {

inline constexpr int kMaxCodeLength = 16;
inline constexpr int kSymbolCount = 256;

// Table 0 serves the first component and table 1 the others.
inline constexpr int kHuffmanTableCount = 2;

constexpr bool isHuffmanTable(int number) { return number >= 0 && number < kHuffmanTableCount; }

// The code of each symbol, right-aligned. A length of 0 means that the symbol has none.
struct JEDerivedTbl {
    std::array<uint32_t, kSymbolCount> code;
    std::array<uint8_t, kSymbolCount> length;
};

// How often each symbol occurs. The entry after the last symbol is not read.
using SymbolCounts = std::array<uint32_t, kSymbolCount + 1>;

// The number of symbols that `counts`, laid out as in a JEHuffSpec, gives a code.
int symbolCountOf(const uint8_t* counts);

}  // namespace korvo::encoder

// Installs the encoder's four specifications and derives their codes.
KORVO_API int __rav_jpeg_enc_prepare_huffman_code(JEInfo* encoder);
KORVO_API int __rav_jpeg_enc_set_huffman_spec_tbl(JEInfo* encoder);
KORVO_API int __rav_jpeg_enc_create_huffman_tbl(JEInfo* encoder, const uint8_t* counts,
                                                const uint8_t* symbols, JEHuffSpec** slot);

// Derive the codes of an installed specification into `*slot`, allocating it if it is null.
KORVO_API int __rav_jpeg_enc_prepare_derived_tbl(JEInfo* encoder, int isDc, int table,
                                                 korvo::encoder::JEDerivedTbl** slot);
KORVO_API int __rav_jpeg_enc_prepare_derived_tblDC(JEInfo* encoder, int table,
                                                   korvo::encoder::JEDerivedTbl** slot);

// Build the best specification for 256 symbol counts (T.81 K.2). The first argument is ignored.
// The first form always succeeds and clears `sent`. The second sets `sent`, but returns 0 and leaves
// `spec` alone if a code would be longer than 32 bits before the lengths are limited to 16.
KORVO_API void kjpeg_gen_optimal_table(const void* unused, JEHuffSpec* spec, const uint32_t* counts);
KORVO_API int drav_jpeg_gen_optimal_table(const void* unused, JEHuffSpec* spec, const uint32_t* counts);
