// The members with at most two samples on their shorter side: too little arithmetic to fill a vector.
#include "jpeg/decoder/idct/idct.h"
#include "jpeg/decoder/idct/wrapping.h"
#include "jpeg/decoder/neon/butterflies.h"

namespace korvo {
namespace {

using namespace idct;

template <size_t Size>
using Line = std::array<Wrapping, Size>;

// Frequencies to samples. Only the 4-point transform has weights, and so fractional bits.
Line<1> spread(const Line<1>& f) { return f; }

Line<2> spread(const Line<2>& f) { return {f[0] + f[1], f[0] - f[1]}; }

Line<4> spread(const Line<4>& f) {
    const Wrapping sum = (f[0] + f[2]) << kWeightBits, difference = (f[0] - f[2]) << kWeightBits;
    const Wrapping outer = f[1] * kOuterWeights[0] + f[3] * kOuterWeights[1];
    const Wrapping inner = f[1] * kInnerWeights[0] + f[3] * kInnerWeights[1];
    return {sum + outer, difference + inner, difference - inner, sum - outer};
}

// Width x Height samples from as many of the lowest frequencies.
template <int Width, int Height, class Multiplier>
KORVO_INLINE void lowest(const uint8_t* limit, const void* multipliers, const Coef* block, SampleRows rows,
                         uint32_t column) {
    constexpr int kShift = kGainBits + (Width == 4 || Height == 4 ? kWeightBits : 0);
    const auto* table = static_cast<const Multiplier*>(multipliers);
    Line<Width> workspace[Height];
    for (int x = 0; x < Width; ++x) {
        Line<Height> f;
        for (int y = 0; y < Height; ++y) f[y] = Wrapping(block[8 * y + x]) * table[8 * y + x];
        const Line<Height> samples = spread(f);
        for (int y = 0; y < Height; ++y) workspace[y][x] = samples[y];
    }
    for (int y = 0; y < Height; ++y) {
        const Line<Width> samples = spread(workspace[y]);
        uint8_t* const out = rows[y] + column;
        for (int x = 0; x < Width; ++x)
            out[x] = limitSample(limit, ((samples[x] + halfOf(kShift)) >> kShift).value());
    }
}

}  // namespace

KORVO_DEFINE_IDCT(DRAVJ_DoIdct_1x1, lowest<1, 1, int32_t>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct_2x2, lowest<2, 2, int32_t>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct_2x1, lowest<2, 1, int16_t>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct_1x2, lowest<1, 2, int16_t>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct_4x2, lowest<4, 2, int16_t>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct_2x4, lowest<2, 4, int16_t>)

}  // namespace korvo
