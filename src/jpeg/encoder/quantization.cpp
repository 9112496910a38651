/*
 * Scales base tables by quality and turns each step into a multiplier, so that quantising needs no
 * division. Setting the quality comes first, since it stores the clamped value from which every
 * table is then scaled. Each table is allocated from the encoder's pool, filled, and only then put
 * in its slot.
 */
#include "jpeg/encoder/quantization.h"

#include <algorithm>
#include <bit>

#include "foundation/jpeg_typical_tables.h"
#include "jpeg/encoder/encoder.h"

namespace korvo::encoder {
namespace {

// The forward DCT leaves its results this many times too large.
constexpr int kDctGain = 8;

struct Divisor {
    uint16_t reciprocal;
    uint16_t correction;
    uint16_t scale;
    uint16_t shift;
};

// Takes the reciprocal with 16 significant bits. Where that is rounded down, the dividend is raised
// by one to make up for it.
Divisor divisorFor(uint16_t value) {
    // The value must not be 0. For 24 the precision is 15 + 5 = 20 and 2^20 / 24 is 43690,
    // remainder 16; that is over the correction of 12, so the reciprocal becomes 43691. A
    // magnitude of 36 then gives (48 * 43691) >> 20 = 2.
    int precision = 15 + flss(value);
    uint32_t reciprocal = (1U << precision) / value;
    const uint32_t remainder = (1U << precision) % value;
    uint32_t correction = value / 2U;
    if (remainder == 0) {
        // Only powers of two get here: 8 would give 2^19 / 8 = 65536, so 32768 is kept with a
        // precision of 18.
        reciprocal /= 2;  // 2^16 would not fit
        --precision;
    } else if (remainder <= correction) {
        ++correction;
    } else {
        ++reciprocal;
    }
    return {static_cast<uint16_t>(reciprocal), static_cast<uint16_t>(correction),
            static_cast<uint16_t>(1U << (32 - precision)), static_cast<uint16_t>(precision - 16)};
}

// Quality 25 gives 200 percent, 50 gives 100, 75 gives 50 and 100 gives 0. A quality of 0 would
// divide by zero.
int percentOfBase(int quality) { return quality < 50 ? 5000 / quality : 200 - 2 * quality; }

}  // namespace
}  // namespace korvo::encoder

using namespace korvo::encoder;

const uint8_t rav_luminanceQuantTbl[kBlockSize] = {KORVO_TYPICAL_LUMA_QUANTIZERS};
const uint8_t rav_chrominanceQuantTbl[kBlockSize] = {KORVO_TYPICAL_CHROMA_QUANTIZERS};

int __rav_jpeg_enc_set_quality(JEInfo* encoder) {
    // A negative quality selects the maximum. The reference writes the result back for
    // __rav_jpeg_enc_set_quant_table to read.
    int32_t& quality = encoder->tables.quality;
    quality = quality < 0 ? kMaxQuality : std::clamp(quality, kMinQuality, kMaxQuality);

    // Taken out here because __func__ inside the lambda would name the lambda's own call operator.
    const char* const function = __func__;
    const auto build = [&](const uint8_t* base, int table, int line) {
        if (__rav_jpeg_enc_set_quant_table(encoder, base, table)) return true;
        logReason(function, "__rav_jpeg_enc_set_quant_table Fail", line);
        return false;
    };
    if (!encoder->params) {
        return build(rav_luminanceQuantTbl, 0, 3253) && build(rav_chrominanceQuantTbl, 1, 3259);
    }
    const EncParamBlock& params = *encoder->params;
    if (params.quantTableCount > kMaxQuantTables) return encoder->fail(KORVO_ENCODE_BAD_PARAMETERS);
    for (int table = 0; table < params.quantTableCount; ++table) {
        if (!build(params.quantTables[table], table, 3244)) return 0;
    }
    return 1;
}

int __rav_jpeg_enc_set_quant_table(JEInfo* encoder, const uint8_t* base, int table) {
    if (table < 0 || table >= kMaxQuantTables) return encoder->fail(KORVO_ENCODE_BAD_PARAMETERS);
    auto* result = encoder->pool.create<QuantTable>();
    if (!result) return encoder->failAllocation(__func__, 3443);

    const int percent = percentOfBase(encoder->tables.quality);
    for (int i = 0; i < kBlockSize; ++i) {
        // At quality 75 a base of 16 becomes (16 * 50 + 50) / 100 = 8, with divisor 64. The lower
        // limit matters at quality 100, where every product is 0; the upper one keeps the value in
        // a byte.
        const int value = std::clamp((base[i] * percent + 50) / 100, 1, 255);
        const Divisor divisor = divisorFor(static_cast<uint16_t>(kDctGain * value));
        result->values[i] = static_cast<uint8_t>(value);
        result->divisors.reciprocal[i] = divisor.reciprocal;
        result->divisors.correction[i] = divisor.correction;
        result->divisors.scale[i] = divisor.scale;
        result->divisors.shift[i] = divisor.shift;
    }
    encoder->quantTables[table] = result;
    return 1;
}

int compute_reciprocal(uint16_t divisor, uint16_t* entry) {
    // The entry is left untouched for 0, but is still filled for 1 and 2, whose shifts of -1 and 0
    // make the result 0.
    if (divisor == 0) return 0;
    const Divisor result = divisorFor(divisor);
    const uint16_t rows[] = {result.reciprocal, result.correction, result.scale, result.shift};
    // The order of the rows must match the order of the arrays in Divisors.
    for (size_t row = 0; row < std::size(rows); ++row) entry[row * kBlockSize] = rows[row];
    return static_cast<int16_t>(result.shift) > 0;
}

int flss(uint16_t value) { return static_cast<int>(std::bit_width(value)); }
