// Block kernels for callers that bring their own pipeline. The encoder uses those of neon/block_kernels.h.
#pragma once

#include "jpeg/encoder/quantization.h"

// The same results as convsamp_neon, fdct_islow_neon and quantize_neon. This quantiser shifts where that one
// multiplies, and so also takes the divisors for which compute_reciprocal returns 0.
KORVO_API void convsamp(const uint8_t* const* rows, int column, int16_t* workspace);
KORVO_API void kjpeg_fdct_islow(int16_t* workspace);
KORVO_API void quantize(int16_t* block, const korvo::encoder::Divisors* divisors, const int16_t* workspace);

// The Arai-Agui-Nakajima DCT in 8-bit fixed point. It leaves coefficient (u, v) too large by 8 s(u) s(v),
// where s(0) = 1 and s(k) = sqrt(2) cos(k pi / 16), for the quantiser to take out.
KORVO_API void kjpeg_fdct_ifast(int16_t* workspace);
