/*
 * Samples, transforms and quantises one block at a time. Sampling and the islow DCT go straight to
 * the NEON kernels, while the quantiser and the fast DCT are plain loops. The fast DCT works in
 * place, and its output needs divisors scaled to match.
 */
#include "jpeg/encoder/plain_kernels.h"

#include <cstdlib>

#include "jpeg/encoder/neon/block_kernels.h"

using namespace korvo::encoder;

namespace {

// With ck = cos(k pi / 16), in 256ths.
constexpr int kC4 = 181;
constexpr int kC6 = 98;
constexpr int kC2MinusC6 = 139;
constexpr int kC2PlusC6 = 334;

// Rounds down for negative products too: times(3, 181) is 2, but times(-3, 181) is -3.
constexpr int times(int value, int factor) { return value * factor >> 8; }

void fastTransform(int16_t* first, int step) {
    const auto at = [=](int i) -> int16_t& { return first[i * step]; };
    const auto butterfly = [&](int sumAt, int differenceAt, int a, int b) {
        at(sumAt) = static_cast<int16_t>(a + b);
        at(differenceAt) = static_cast<int16_t>(a - b);
    };
    // All eight inputs are read before the butterflies write over them.
    int even[4];
    int odd[4];
    for (int i = 0; i < 4; ++i) {
        even[i] = at(i) + at(7 - i);
        odd[i] = at(i) - at(7 - i);
    }

    butterfly(0, 4, even[0] + even[3], even[1] + even[2]);
    const int outer = even[0] - even[3];
    butterfly(2, 6, outer, times(outer + even[1] - even[2], kC4));

    const int low = odd[0] + odd[1];
    const int middle = times(odd[1] + odd[2], kC4);
    const int high = odd[2] + odd[3];
    // Sharing this product turns a rotation of four multiplications into one of three: the first
    // sum below comes to low * c2 + high * c6, the second to high * c2 - low * c6.
    const int shared = times(high - low, kC6);
    butterfly(1, 7, odd[0] + middle, times(low, kC2PlusC6) + shared);
    butterfly(5, 3, odd[0] - middle, times(high, kC2MinusC6) + shared);
}

}  // namespace

void convsamp(const uint8_t* const* rows, int column, int16_t* workspace) {
    convsamp_neon(rows, column, workspace);
}

void kjpeg_fdct_islow(int16_t* workspace) { fdct_islow_neon(workspace); }

void quantize(int16_t* block, const Divisors* divisors, const int16_t* workspace) {
    for (int i = 0; i < kBlockSize; ++i) {
        // Works on the magnitude and restores the sign afterwards, so x and -x round alike.
        const uint32_t dividend = static_cast<uint16_t>(std::abs(workspace[i]) + divisors->correction[i]);
        const auto quotient =
            static_cast<int>(dividend * divisors->reciprocal[i] >> (16U + divisors->shift[i]) % 32);
        block[i] = static_cast<int16_t>(workspace[i] < 0 ? -quotient : quotient);
    }
}

// A flat block of 10s leaves 80 at the head of each row and then 640 at (0, 0), where the true DCT
// has 80.
void kjpeg_fdct_ifast(int16_t* workspace) {
    for (int row = 0; row < kBlockSide; ++row) fastTransform(workspace + row * kBlockSide, 1);
    for (int column = 0; column < kBlockSide; ++column) fastTransform(workspace + column, kBlockSide);
}
