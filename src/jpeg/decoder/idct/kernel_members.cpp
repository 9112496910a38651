// The members that are vector kernels on 16-bit lanes as they stand, clamping by saturation.
#include "jpeg/decoder/idct/idct.h"
#include "jpeg/decoder/neon/idct_kernels.h"

namespace korvo {

KORVO_DEFINE_IDCT(DRAVJ_DoIdct_islow, withoutLimit<idct_islow_neon>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct_4x4_Prog, withoutLimit<idct_4x4_neon>)
KORVO_DEFINE_IDCT(DRAVJ_DoIdct_2x2_Prog, withoutLimit<idct_2x2_neon>)

}  // namespace korvo
