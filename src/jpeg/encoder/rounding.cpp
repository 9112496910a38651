/*
 * Rounds up under four names with two behaviours: the first two return the value unchanged for a
 * multiple of 0, and the others pass straight to round_up_pow2.
 */
#include "jpeg/encoder/rounding.h"

#include <korvo/os.h>

#include "foundation/arithmetic.h"

uint32_t kjpeg_round_up(uint32_t value, uint32_t multiple) {
    return multiple == 0 ? value : korvo::roundUp(value, multiple);
}

uint32_t drav_jround_up(uint32_t value, uint32_t multiple) { return kjpeg_round_up(value, multiple); }
uint32_t en_round_up_pow2(uint32_t value, uint32_t multiple) { return round_up_pow2(value, multiple); }
uint32_t kjpeg_round_up_pow2(uint32_t value, uint32_t multiple) { return round_up_pow2(value, multiple); }
