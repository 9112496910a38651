/*
 * Puts the colour matrix into the order of the bytes in memory, then passes the rows to the kernel
 * for the chosen vector width. The form without a width asks the processor for the widest and
 * calls the other. NEON builds leave out the 256-bit branch, so there the width argument has no
 * effect.
 */
#include "imaging/yuv_rows.h"

#include "imaging/yuv_kernel.h"
#include "simd/cpu.h"

namespace korvo::imaging {
namespace {

// The orders of the chroma pairs and of the channels need no code of their own, only a rearranged matrix.
ColorMatrix inMemoryOrder(const YuvConversion& conversion) {
    ColorMatrix matrix = conversion.matrix;
    if (conversion.output == KORVO_PIXEL_BGRA8888) std::swap(matrix.red, matrix.blue);
    if (conversion.input == KORVO_PIXEL_NV21) {
        // NV21 stores Cr first, so the weights follow: green's {-400, -833} becomes {-833, -400}.
        for (ChromaWeights* weights : {&matrix.red, &matrix.green, &matrix.blue}) {
            std::swap(weights->cb, weights->cr);
        }
    }
    return matrix;
}

}  // namespace

void convertYuvRows(const YuvConversion& conversion, Rounding rounding, int width, const YuvRows& rows,
                    [[maybe_unused]] VectorWidth vectors) {
    const ColorMatrix matrix = inMemoryOrder(conversion);
#if !KORVO_NEON
    if (vectors == VectorWidth::Wide)
        return korvo_convert_yuv_rows_wide(conversion, matrix, rounding, width, rows);
#endif
    yuv::convertWith<simd::kVectorBytes>(conversion, matrix, rounding, width, rows);
}

void convertYuvRows(const YuvConversion& conversion, Rounding rounding, int width, const YuvRows& rows) {
    convertYuvRows(conversion, rounding, width, rows, widestVectors());
}

VectorWidth widestVectors() { return simd::hasWideVectors() ? VectorWidth::Wide : VectorWidth::Narrow; }

}  // namespace korvo::imaging
