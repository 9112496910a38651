// The conversions of yuv_rows.cpp on 256-bit vectors. Only this file is built for AVX2, and it is called
// only where the processor has it. The build renames everything it defines but korvo_convert_yuv_rows_wide,
// so that the AVX2 copies of the header functions it uses serve only this file.
#include "imaging/yuv_kernel.h"

#if KORVO_AVX2

namespace korvo::imaging {

[[gnu::flatten]] void korvo_convert_yuv_rows_wide(const YuvConversion& conversion, const ColorMatrix& matrix,
                                                  Rounding rounding, int width, const YuvRows& rows) {
    yuv::convertWith<simd::kWideVectorBytes>(conversion, matrix, rounding, width, rows);
}

}  // namespace korvo::imaging

#endif
