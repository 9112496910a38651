// Inverse DCTs on 16-bit lanes. They read 16-bit multipliers, keep the low 16 bits of each product, and clamp
// by saturation instead of through a table.
#pragma once

#include "jpeg/decoder/types.h"

namespace korvo {

using IdctKernel = void(const void* multipliers, const Coef* block, SampleRows rows, uint32_t column);

// The accurate transform: 8 x 8 samples, or their means over 2 x 2 or 4 x 4.
KORVO_API IdctKernel idct_islow_neon;
KORVO_API IdctKernel idct_4x4_neon;
KORVO_API IdctKernel idct_2x2_neon;

// The fast 8 x 8 transform. Its multipliers carry the AAN scale factors, with two fractional bits.
KORVO_API IdctKernel idct_fast_neon;

// As DRAVJ_DoIdct_4x4 and DRAVJ_DoIdct_2x2, but keeping the low eight bits of each sample, without a clamp.
KORVO_API IdctKernel idct_4x4_low_neon;
KORVO_API IdctKernel idct_2x2_low_neon;

// A kernel as a member of the family.
template <IdctKernel kernel>
void withoutLimit(const uint8_t* /*limit*/, const void* multipliers, const Coef* block, SampleRows rows,
                  uint32_t column) {
    kernel(multipliers, block, rows, column);
}

}  // namespace korvo
