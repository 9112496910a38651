// From samples to quantised coefficients: level shift, forward DCT and quantisation of one block.
#pragma once

#include "jpeg/encoder/quantization.h"

namespace korvo::encoder {

// All three steps, without leaving the registers. The block starts at `column` of eight `rows`.
void transformBlock(const uint8_t* const* rows, int column, const Divisors& divisors, int16_t* block);

}  // namespace korvo::encoder

// The steps one by one, through a workspace of 64 values. The DCT's results are eight times too large.
KORVO_API void convsamp_neon(const uint8_t* const* rows, int column, int16_t* workspace);
KORVO_API void fdct_islow_neon(int16_t* workspace);
KORVO_API void quantize_neon(int16_t* block, const korvo::encoder::Divisors* divisors,
                             const int16_t* workspace);
