// The conversions of yuv_rows.cpp on 256-bit vectors. Only this file is built for AVX2, and it is called
// only where the processor has it.
#include "imaging/yuv_kernel.h"

#if KORVO_AVX2

namespace korvo::imaging {

// Flattened, so that no inline function of a header leaves an AVX2 copy that a baseline file might link to.
[[gnu::flatten]] void convertYuvRowsWide(const YuvConversion& conversion, const ColorMatrix& matrix,
                                         Rounding rounding, int width, const YuvRows& rows) {
    yuv::convertWith<simd::kWideVectorBytes>(conversion, matrix, rounding, width, rows);
}

}  // namespace korvo::imaging

#endif
