/*
 * Rewrites selected samples of a pixel buffer in place. The public functions turn their counts,
 * pitches and steps into three Dimension values and hand them to one shared loop, mapArea, with a
 * small function that maps a single sample. The loops check no bounds, so the pointer, counts and
 * steps must describe samples that exist. No state is kept between calls.
 */
#include "dng/opcodes/map_kernels.h"

#include "dng/base/safe_math.h"
#include "dng/pipeline/samples.h"

namespace korvo::dng {
namespace {

struct Dimension {
    uint32_t count;
    ptrdiff_t step;
};

// A count of zero at any level leaves the buffer untouched.
template <typename Sample, typename Mapper>
void mapArea(Sample* data, Dimension outer, Dimension middle, Dimension inner, Mapper mapper) {
    for (uint32_t i = 0; i < outer.count; ++i) {
        for (uint32_t j = 0; j < middle.count; ++j) {
            Sample* line =
                data + static_cast<ptrdiff_t>(i) * outer.step + static_cast<ptrdiff_t>(j) * middle.step;
            for (uint32_t k = 0; k < inner.count; ++k) {
                Sample& sample = line[static_cast<ptrdiff_t>(k) * inner.step];
                sample = mapper(sample);
            }
        }
    }
}

Dimension pitched(uint32_t count, uint32_t pitch, ptrdiff_t step) {
    return {SafeUint32DivideUp(count, pitch), step};
}

template <typename Sample>
void mapPolynomial(Sample* data, Dimension rows, Dimension cols, uint32_t planes, const float* coefficients,
                   uint32_t degree) {
    // Planes are stepped by one sample, so those of a pixel must be adjacent.
    mapArea(data, rows, {planes, 1}, cols, [=](Sample sample) {
        return fromUnit<Sample>(evaluatePolynomial(coefficients, degree, toUnit(sample)));
    });
}

}  // namespace

void doMapArea16(uint16_t* data, uint32_t count0, uint32_t count1, uint32_t count2, ptrdiff_t step0,
                 ptrdiff_t step1, ptrdiff_t step2, const uint16_t* table) {
    mapArea(data, {count0, step0}, {count1, step1}, {count2, step2},
            [table](uint16_t sample) { return table[sample]; });
}

void doMapPoly16(uint16_t* data, ptrdiff_t rowAdvance, uint32_t rows, uint32_t cols, uint32_t rowPitch,
                 uint32_t colPitch, const float* coefficients, uint32_t degree, uint32_t firstPlane,
                 uint32_t planes, ptrdiff_t colStep) {
    // `rowAdvance` is used as it is, as the distance between mapped rows, while `colStep` is the
    // distance between neighbouring columns and gets multiplied by the pitch here.
    mapPolynomial(data + firstPlane, pitched(rows, rowPitch, rowAdvance),
                  pitched(cols, colPitch, static_cast<ptrdiff_t>(colPitch) * colStep), planes, coefficients,
                  degree);
}

void doMapPoly16(uint16_t* data, ptrdiff_t rowAdvance, uint32_t rows, uint32_t cols, uint32_t rowPitch,
                 uint32_t colPitch, const float* coefficients, uint32_t degree, uint32_t planes) {
    doMapPoly16(data, rowAdvance, rows, cols, rowPitch, colPitch, coefficients, degree, 0, planes, planes);
}

void doMapPoly32(float* data, ptrdiff_t rowAdvance, uint32_t rows, uint32_t cols, uint32_t rowPitch,
                 uint32_t colPitch, const float* coefficients, uint32_t degree, uint32_t planes) {
    mapPolynomial(data, pitched(rows, rowPitch, rowAdvance),
                  pitched(cols, colPitch, static_cast<ptrdiff_t>(colPitch) * planes), planes, coefficients,
                  degree);
}

}  // namespace korvo::dng
