// The filters that noise reduction applies to one plane.
#pragma once

#include "dng/noise/image_array.h"

namespace korvo::dng {

// The forms that take raw samples read `width` x `height` of `type` and write as many bytes; `dst` may be
// `src`. The forms that take arrays need two of the same size, and for a median, different ones.
struct KorvoDngBilateralFilter {
    // Replaces each sample that differs by more than `threshold` from its 5 x 5 median with that median.
    // The arrays hold bytes.
    static void removeSpike(const void* src, int width, int height, ArrayType type, void* dst, int threshold);
    static void removeSpike(const KorvoDngImageArray& src, KorvoDngImageArray& dst, int threshold);

    static void medianFilter(const void* src, int width, int height, ArrayType type, void* dst);
    static void medianFilter(const KorvoDngImageArray& src, KorvoDngImageArray& dst);

    // Smooths over about `sigmaSpace` samples, but not across steps much above `sigmaRange`.
    // The arrays hold doubles.
    static void bilateralFilter(const void* src, int width, int height, ArrayType type, void* dst,
                                double sigmaRange, double sigmaSpace);
    static void bilateralFilter(KorvoDngImageArray& src, KorvoDngImageArray& dst, double sigmaRange,
                                double sigmaSpace);
};

// Blends the first values of the eight cells around a position, in `gh` x `gw` x `gd` cells of two doubles.
double trilinear_interpolation(const double* grid, double y, double x, double z, int gw, int gh, int gd);

}  // namespace korvo::dng
