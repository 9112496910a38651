// Conversion of one or two rows of studio-range YUV that share a chroma row.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/planes.h"

namespace korvo::imaging {

// What Cb - 128 and Cr - 128 add to one output channel, in 1024ths.
struct ChromaWeights {
    int16_t cb, cr;
};

struct ColorMatrix {
    ChromaWeights red, green, blue;
};

constexpr ColorMatrix kBt601{{0, 1634}, {-400, -833}, {2066, 0}};
constexpr ColorMatrix kBt709{{0, 1836}, {-218, -545}, {2162, 0}};

enum class Rounding {
    EachTerm,  // the luma term down and the chroma term to the nearest, then the two are added
    WholeSum   // the sum of both down
};

struct YuvConversion {
    int input;   // I420, NV12 or NV21
    int output;  // RGBA8888, BGRA8888 or RGB888
    ColorMatrix matrix;
};

struct YuvRows {
    int count;  // 1 or 2
    std::array<const uint8_t*, 2> luma;
    const uint8_t* u;  // or the chroma pairs
    const uint8_t* v;  // read for I420 only
    std::array<uint8_t*, 2> out;
};

enum class VectorWidth {
    Narrow,  // 128 bits, on every processor
    Wide     // 256 bits, where the processor has AVX2
};

VectorWidth widestVectors();

// RGB888 is made from NV12 and NV21 only, and always with Rounding::EachTerm. Every width of vectors gives
// the same bytes; the first form takes the widest.
void convertYuvRows(const YuvConversion& conversion, Rounding rounding, int width, const YuvRows& rows);
void convertYuvRows(const YuvConversion& conversion, Rounding rounding, int width, const YuvRows& rows,
                    VectorWidth vectors);

// The wide form, with the matrix in the order of the bytes in memory; on x86 only. It has C linkage so that
// the build can name it plainly when it renames the rest of the file built for AVX2.
extern "C" [[gnu::visibility("hidden")]] void korvo_convert_yuv_rows_wide(const YuvConversion& conversion,
                                                                          const ColorMatrix& matrix,
                                                                          Rounding rounding, int width,
                                                                          const YuvRows& rows);

}  // namespace korvo::imaging
