// The inverse DCT family: one block of quantised coefficients to one block of 8-bit samples.
#pragma once

#include <type_traits>

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

// A member writes nothing but its block of samples, and reads one form of multipliers: see multipliersFor().
using Idct = std::remove_pointer_t<IdctFunc>;

// Defines the member `name` as a call of the function that follows.
#define KORVO_DEFINE_IDCT(name, ...)                                                             \
    void name(const uint8_t* limit, const void* multipliers, const Coef* block, SampleRows rows, \
              uint32_t column) {                                                                 \
        __VA_ARGS__(limit, multipliers, block, rows, column);                                    \
    }

inline constexpr int kResizeIdctSlots = 7;
inline constexpr int kRegionIdctSlots = 4;

// Sizes are width x height. These members read 16-bit multipliers.
KORVO_API Idct DRAVJ_DoIdct_islow;  // the accurate 8 x 8 transform
KORVO_API Idct DRAVJ_DoIdct_8x4;
KORVO_API Idct DRAVJ_DoIdct_4x8;
KORVO_API Idct DRAVJ_DoIdct_4x2;
KORVO_API Idct DRAVJ_DoIdct_2x4;
KORVO_API Idct DRAVJ_DoIdct_2x1;
KORVO_API Idct DRAVJ_DoIdct_1x2;
KORVO_API Idct DRAVJ_DoIdct_4x4_Prog;  // DRAVJ_DoIdct_4x4_t on 16-bit lanes
KORVO_API Idct DRAVJ_DoIdct_2x2_Prog;  // DRAVJ_DoIdct_2x2_t on 16-bit lanes

// These read 32-bit multipliers. The plain ones transform only the lowest frequencies; the `_t`
// ones average the full-size block, so that the high frequencies of an edge block still count.
KORVO_API Idct DRAVJ_DoIdct_4x4;
KORVO_API Idct DRAVJ_DoIdct_2x2;
KORVO_API Idct DRAVJ_DoIdct_1x1;
KORVO_API Idct DRAVJ_DoIdct_4x4_t;
KORVO_API Idct DRAVJ_DoIdct_2x2_t;

// 3 x 3 samples, from 32-bit multipliers that carry the AAN scale factors.
KORVO_API Idct DRAVJ_DoIdct_8to3;

// What set-up copies into a decoder's `idctSlots`.
KORVO_API const IdctFunc pIDctFunc[kIdctSlots];
KORVO_API const IdctFunc pIDctFuncIslow[kIdctSlots];
KORVO_API const IdctFunc pIDctResizeFunc[kResizeIdctSlots];
KORVO_API const IdctFunc pIDctResizeFunc2to1[kResizeIdctSlots];
KORVO_API const IdctFunc pIDctResizeFunc8to3[kResizeIdctSlots];
KORVO_API const IdctFunc pIDctResizeFunc4to1[kResizeIdctSlots];
KORVO_API const IdctFunc pIDctResizeFunc8to1[kResizeIdctSlots];

// The members of a progressive region decode, by scale index.
KORVO_API const IdctFunc pIDctRegionProgFunc[kRegionIdctSlots];

// Clamps a transform result and undoes the level shift. Only damaged data leaves -512..511; the
// mask keeps its results inside the table.
inline uint8_t limitSample(const uint8_t* limit, int32_t value) {
    constexpr int32_t kRangeMask = 0x3ff;
    return limit[value & kRangeMask];
}

// The mean sample of a block: DRAVJ_DoIdct_1x1 for loops that cannot afford a call per block.
inline uint8_t dcSample(const uint8_t* limit, Coef dc, int32_t multiplier) {
    return limitSample(limit, static_cast<int32_t>((int64_t{dc} * multiplier + 4) >> 3));
}

}  // namespace korvo
