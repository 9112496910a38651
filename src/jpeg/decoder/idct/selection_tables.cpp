/*
 * Tables of transforms for callers to index: in all but two of them every entry is the same
 * member, repeated seven or 29 times. No bounds are checked here, so an index must stay below its
 * table's length.
 */
#include "jpeg/decoder/idct/idct.h"

namespace korvo {

// Callers index these tables by the shape of a block's coefficients, and most scales serve every shape alike.
#define KORVO_7_TIMES(member) member, member, member, member, member, member, member
#define KORVO_29_TIMES(member) \
    KORVO_7_TIMES(member), KORVO_7_TIMES(member), KORVO_7_TIMES(member), KORVO_7_TIMES(member), member

const IdctFunc pIDctFunc[] = {KORVO_29_TIMES(DRAVJ_DoIdct_islow)};
const IdctFunc pIDctFuncIslow[] = {KORVO_29_TIMES(DRAVJ_DoIdct_islow)};
const IdctFunc pIDctResizeFunc2to1[] = {KORVO_7_TIMES(DRAVJ_DoIdct_4x4)};
const IdctFunc pIDctResizeFunc8to3[] = {KORVO_7_TIMES(DRAVJ_DoIdct_8to3)};
const IdctFunc pIDctResizeFunc4to1[] = {KORVO_7_TIMES(DRAVJ_DoIdct_2x2)};
const IdctFunc pIDctResizeFunc8to1[] = {KORVO_7_TIMES(DRAVJ_DoIdct_1x1)};

// Here the index does choose the member: 0 gives a single sample, 1 and 2 give 2 x 2, and 6 gives
// 4 x 4.
const IdctFunc pIDctResizeFunc[] = {DRAVJ_DoIdct_1x1,  DRAVJ_DoIdct_2x2,  DRAVJ_DoIdct_2x2, DRAVJ_DoIdct_8to3,
                                    DRAVJ_DoIdct_8to3, DRAVJ_DoIdct_8to3, DRAVJ_DoIdct_4x4};

const IdctFunc pIDctRegionProgFunc[] = {DRAVJ_DoIdct_islow, DRAVJ_DoIdct_4x4_Prog, DRAVJ_DoIdct_2x2,
                                        DRAVJ_DoIdct_1x1};

}  // namespace korvo
