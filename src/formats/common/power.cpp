/*
 * Raises integers to integer powers by repeated squaring, in unsigned arithmetic so that overflow
 * wraps; an exponent below 1 gives 1.
 */
#include <korvo/bmp.h>

int32_t drav_pow(int32_t base, int32_t exponent) {
    uint32_t result = 1;
    for (auto square = static_cast<uint32_t>(base); exponent > 0; exponent /= 2, square *= square) {
        if (exponent % 2 != 0) result *= square;
    }
    return static_cast<int32_t>(result);
}

int32_t DRAVI_WBMPpow(int32_t base, int32_t exponent) { return drav_pow(base, exponent); }
