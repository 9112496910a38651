// A second family of inverse DCTs, on the fast (AAN) flow, for callers that know which
// coefficients of a block can be non-zero. The decoder itself installs none of them.
//
// Unless noted, the members read 32-bit multipliers that carry the AAN scale factors with twelve
// fractional bits. A member ignores the coefficients outside the corner that its name gives
// (columns by rows).
#pragma once

#include "jpeg/decoder/idct/idct.h"

namespace korvo {

// 8 x 8 samples.
KORVO_API Idct DRAVJ_DoIdct;
KORVO_API Idct DRAVJ_DoIdctDither;  // the dither position is process-wide and moves with each call
KORVO_API Idct DRAVJ_DoIdct1By1;
KORVO_API Idct DRAVJ_DoIdct1By2;
KORVO_API Idct DRAVJ_DoIdct2By1;
KORVO_API Idct DRAVJ_DoIdct2By2;
KORVO_API Idct DRAVJ_DoIdct2By2All;
KORVO_API Idct DRAVJ_DoIdct3By3;
KORVO_API Idct DRAVJ_DoIdct4By4;
KORVO_API Idct DRAVJ_DoIdct5By5;
KORVO_API Idct DRAVJ_DoIdct6By6;
KORVO_API Idct DRAVJ_DoIdct7By7;
KORVO_API Idct DRAVJ_DoIdct8By8;  // the multipliers of idct_fast_neon

// 4 x 4 samples.
KORVO_API Idct DRAVJ_DoIdct_2to1;
KORVO_API Idct DRAVJ_DoIdct1x1For4x4;
KORVO_API Idct DRAVJ_DoIdct1x2For4x4;
KORVO_API Idct DRAVJ_DoIdct2x1For4x4;
KORVO_API Idct DRAVJ_DoIdct2x2For4x4;
KORVO_API Idct DRAVJ_DoIdct2x2AllFor4x4;
KORVO_API Idct DRAVJ_DoIdct3x3For4x4;
KORVO_API Idct DRAVJ_DoIdct4x4For4x4;  // plain 16-bit multipliers

// 2 x 2, 2 x 1 and single samples.
KORVO_API Idct DRAVJ_DoIdct_4to1;  // plain 16-bit multipliers
KORVO_API Idct DRAVJ_DoProgIdct_4to1;
KORVO_API Idct DRAVJ_DoIdct_4to1_CBCR;
KORVO_API Idct DRAVJ_DoIdct_8to1;
KORVO_API Idct DRAVJ_DoIdct1x1;

// The position of the highest set bit of |n|, or -1 for 0.
KORVO_API int32_t DRAVJ_LOGN(int32_t n);

}  // namespace korvo
