// Quantisation tables scaled by quality, and the reciprocals that replace division by them.
#pragma once

#include <array>
#include <cstdint>

#include "jpeg/encoder/block.h"

namespace korvo::encoder {

inline constexpr int kMaxQuantTables = 4;

// A magnitude m is quantised as ((m + correction) * reciprocal) >> (16 + shift), which rounds to
// nearest. The kernels do the last step as a second high multiplication, by scale = 2^(16 - shift).
struct Divisors {
    uint16_t reciprocal[kBlockSize];
    uint16_t correction[kBlockSize];
    uint16_t scale[kBlockSize];
    uint16_t shift[kBlockSize];
};

struct QuantTable {
    Divisors divisors;
    std::array<uint8_t, kBlockSize> values;  // row-major
    bool sent;
};

}  // namespace korvo::encoder

// T.81 tables K.1 and K.2, row-major.
KORVO_API const uint8_t rav_luminanceQuantTbl[korvo::encoder::kBlockSize];
KORVO_API const uint8_t rav_chrominanceQuantTbl[korvo::encoder::kBlockSize];

// Brings the encoder's quality into range and builds all its tables.
KORVO_API int __rav_jpeg_enc_set_quality(JEInfo* encoder);
KORVO_API int __rav_jpeg_enc_set_quant_table(JEInfo* encoder, const uint8_t* base, int table);

// Fills one column of a divisor table; `entry` points into its first row. Returns 0 for a divisor
// below 3, which the kernels cannot use.
KORVO_API int compute_reciprocal(uint16_t divisor, uint16_t* entry);

// The number of significant bits.
KORVO_API int flss(uint16_t value);
