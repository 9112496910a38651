// Arithmetic on rows of interleaved float pixels, 0 being black and 1 white. A kernel whose output pixels are
// no larger than its input pixels may work in place.
#pragma once

#include <cstdint>

#include "dng/base/matrix.h"
#include "dng/color/function_1d.h"

namespace korvo::dng {

// Camera colour of three or four channels, limited to `white`, through `matrix`. All four clip to 0..1.
void DoBaselineABCtoRGB(const float* source, float* destination, uint32_t count, const KorvoDngVector& white,
                        const KorvoDngMatrix& matrix);
void DoBaselineABCDtoRGB(const float* source, float* destination, uint32_t count, const KorvoDngVector& white,
                         const KorvoDngMatrix& matrix);
void DoBaselineRGBtoRGB(const float* source, float* destination, uint32_t count,
                        const KorvoDngMatrix& matrix);
void DoBaselineRGBtoGray(const float* source, float* destination, uint32_t count,
                         const KorvoDngMatrix& matrix);

// `count` values, not pixels.
void DoBaseline1DTable(const float* source, float* destination, uint32_t count, const KorvoDng1dTable& table);

// Keeps the hue: the largest and the smallest channel go through the table,
// and the third keeps its place between them.
void DoBaselineRGBTone(const float* source, float* destination, uint32_t count, const KorvoDng1dTable& table);

// The distances, in samples, to the next row, column and plane.
struct AreaSteps {
    int32_t row, col, plane;
};

struct AreaSize {
    uint32_t rows, cols, planes;
};

// Between 0..pixelRange and 0..1. Floats are clipped and rounded, and NaN gives 0.
void DoCopyArea16_R32(const uint16_t* source, float* destination, AreaSize size, AreaSteps sourceSteps,
                      AreaSteps destinationSteps, uint32_t pixelRange);
void DoCopyAreaR32_16(const float* source, uint16_t* destination, AreaSize size, AreaSteps sourceSteps,
                      AreaSteps destinationSteps, uint32_t pixelRange);
void DoCopyAreaR32_8(const float* source, uint8_t* destination, AreaSize size, AreaSteps sourceSteps,
                     AreaSteps destinationSteps, uint32_t pixelRange);

}  // namespace korvo::dng
