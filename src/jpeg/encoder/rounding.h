// Rounding up to a multiple, which for the last two must be a power of two.
#pragma once

#include <korvo/api.h>

KORVO_API uint32_t kjpeg_round_up(uint32_t value, uint32_t multiple);
KORVO_API uint32_t drav_jround_up(uint32_t value, uint32_t multiple);
KORVO_API uint32_t en_round_up_pow2(uint32_t value, uint32_t multiple);
KORVO_API uint32_t kjpeg_round_up_pow2(uint32_t value, uint32_t multiple);
