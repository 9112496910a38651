/*
 * Fills in the missing colours of a mosaic, one output row and plane at a time, with kernels
 * calculated once in the constructor. Each row is split into a middle stretch, where no tap can
 * leave the source, and the ends, where taps are moved back inside one by one. The middle takes
 * one column phase after another, so that its inner loop keeps to a single kernel. Quadrants share
 * nothing but the source and the kernels, which they only read, so their order does not matter.
 */
#include "dng/pipeline/bilinear_interpolator.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

#include "dng/pipeline/quadrants.h"

namespace korvo::dng {
namespace {

using Kernel = KorvoDngBilinearKernel;
using Tap = Kernel::Tap;

// `read` gives the sample of a tap.
template <typename Sample, typename Taps, typename Read>
Sample weightedSum(const Taps& taps, Read read) {
    if constexpr (std::is_floating_point_v<Sample>) {
        float sum = 0;
        for (const Tap& tap : taps) sum += read(tap) * tap.weight;
        return sum;
    } else {
        // Starting at half the weight sum makes the shift round to nearest: samples 10 and 11 at
        // weight 128 give 128 + 2688 = 2816, which shifts to 11. As the weights add up to 256,
        // even full-scale 16-bit samples stay within 32 bits, and the result fits the sample type.
        uint32_t sum = Kernel::kWeightSum / 2;
        for (const Tap& tap : taps) sum += uint32_t{read(tap)} * tap.weight16;
        return static_cast<Sample>(sum >> Kernel::kWeightBits);
    }
}

// The row or column to read for a tap `offset` away from `centre`, where only 0..size-1 exist. A tap next to
// the centre is mirrored. For one further away that would change its colour, so it moves by whole periods of
// the pattern.
int32_t insideImage(int32_t centre, int32_t offset, bool isAdjacent, int32_t size, int32_t period) {
    int64_t position = int64_t{centre} + offset;
    // At centre 0, offset -1 reads position 1. A tap two away at centre 1 would land on -1 and,
    // with a period of 2, moves to 1 instead.
    if (isAdjacent && (position < 0 || position >= size)) position = int64_t{centre} - offset;
    while (position < 0) position += period;
    while (position >= size) position -= period;
    // In an image smaller than the period, the last step back can pass the start, so position 0 is
    // taken even if its colour differs.
    return static_cast<int32_t>(std::max<int64_t>(position, 0));
}

template <typename Sample>
void interpolateNearEdge(const BilinearRow& job, std::span<const Kernel> kernels, int32_t left,
                         int32_t right) {
    const KorvoDngPoint scale = job.pattern.mScale;
    // In source samples, because taps are moved in the source while the phases count output
    // positions.
    const KorvoDngPoint period = {job.pattern.mPhases.v / scale.v, job.pattern.mPhases.h / scale.h};
    for (int32_t col = left; col < right; ++col) {
        const Kernel& kernel =
            kernels[(static_cast<size_t>(col) + static_cast<size_t>(job.phase.h)) % kernels.size()];
        *job.dst.at<Sample>(job.row, col, job.plane) =
            weightedSum<Sample>(kernel.taps(), [&](const Tap& tap) {
                const auto [dv, dh] = tap.position;
                const bool isAdjacent = std::abs(dv) <= 1 && std::abs(dh) <= 1;
                return *job.src.at<Sample>(
                    insideImage(job.row / scale.v, dv, isAdjacent, job.src.area.bottom, period.v),
                    insideImage(col / scale.h, dh, isAdjacent, job.src.area.right, period.h));
            });
    }
}

// Outputs that share a kernel, none of whose taps leaves the image.
template <typename Sample>
struct KernelRun {
    // Points at the source sample under the first output. Tap offsets are relative to it and
    // already include the source's row and column steps.
    const Sample* in;
    ptrdiff_t inStep;
    Sample* out;
    ptrdiff_t outStep;
    ptrdiff_t count;

    template <typename Taps>
    void apply(const Taps taps) const {
        for (ptrdiff_t i = 0; i < count; ++i) {
            const Sample* centre = in + i * inStep;
            out[i * outStep] =
                weightedSum<Sample>(taps, [centre](const Tap& tap) { return centre[tap.offset]; });
        }
    }

    // A Bayer pattern needs only 1, 2 and 4 taps. Copied into an array, they stay in registers.
    void apply(const Kernel& kernel) const {
        // Other tap counts, which staggered or larger patterns can give, run the same loop through
        // the span.
        const auto taps = kernel.taps();
        switch (taps.size()) {
            case 1: return apply(std::array{taps[0]});
            case 2: return apply(std::array{taps[0], taps[1]});
            case 4: return apply(std::array{taps[0], taps[1], taps[2], taps[3]});
            default: return apply(taps);
        }
    }
};

template <typename Sample>
void interpolateInterior(const BilinearRow& job, std::span<const Kernel> kernels, int32_t left,
                         int32_t right) {
    const KorvoDngPoint scale = job.pattern.mScale;
    const int32_t phases = job.pattern.mPhases.h;
    // Each pass handles the columns of one phase, so there are at most as many passes as phases.
    // With 2 phases and columns 1 to 7, the first pass writes 1, 3, 5 and 7, a count of (8 - 1 -
    // 1) / 2 + 1 = 4, and the second writes 2, 4 and 6.
    for (int32_t col = left; col < right && col - left < phases; ++col) {
        const KernelRun<Sample> run = {job.src.at<Sample>(job.row / scale.v, col / scale.h),
                                       phases / scale.h * job.src.colStep,
                                       job.dst.at<Sample>(job.row, col, job.plane), phases * job.dst.colStep,
                                       (right - 1 - col) / phases + 1};
        run.apply(kernels[(static_cast<size_t>(col) + static_cast<size_t>(job.phase.h)) % kernels.size()]);
    }
}

// The greatest distance of a tap from its centre in either direction, in source samples. One value
// serves the whole row of kernels, so some columns may take the slower edge path without needing
// it.
int32_t reachOf(std::span<const Kernel> kernels) {
    int32_t reach = 0;
    for (const Kernel& kernel : kernels) {
        for (const Tap& tap : kernel.taps())
            reach = std::max({reach, std::abs(tap.position.v), std::abs(tap.position.h)});
    }
    return reach;
}

template <typename Sample>
void interpolateRow(const BilinearRow& job) {
    const auto kernels = job.pattern.row(phaseOf(int64_t{job.row} + job.phase.v, job.pattern.mPhases.v));
    const KorvoDngPoint scale = job.pattern.mScale;
    const KorvoDngRect safe = job.src.area.grownBy(-reachOf(kernels));
    // Tests just the row, since the column given is the left edge of the shrunken area. A row too
    // close to the top or bottom takes the edge path over its full width.
    if (!safe.contains({job.row / scale.v, safe.left}))
        return interpolateNearEdge<Sample>(job, kernels, job.left, job.right);

    // Back to output columns, then limited to the job. A source 10 wide with a reach of 1 at scale
    // 1 gives an interior of 1 to 8. Using safeLeft as the lower limit for safeRight keeps the
    // three stretches in order and free of overlap, even if the interior is empty.
    const int32_t safeLeft = std::clamp(safe.left * scale.h, job.left, job.right);
    const int32_t safeRight = std::clamp(safe.right * scale.h, safeLeft, job.right);
    interpolateNearEdge<Sample>(job, kernels, job.left, safeLeft);
    interpolateInterior<Sample>(job, kernels, safeLeft, safeRight);
    interpolateNearEdge<Sample>(job, kernels, safeRight, job.right);
}

}  // namespace

void DoBilinearRow16(const BilinearRow& job) { interpolateRow<uint16_t>(job); }
void DoBilinearRow32(const BilinearRow& job) { interpolateRow<float>(job); }

KorvoDngBilinearInterpolator::KorvoDngBilinearInterpolator(const KorvoDngMosaicInfo& mosaic, int32_t rowStep,
                                                           int32_t colStep) {
    // Planes past mColorPlanes get no kernels, so a destination must not have more planes than
    // that.
    for (uint32_t plane = 0; plane < mosaic.mColorPlanes; ++plane) {
        patterns_[plane].doCalculate(mosaic, plane, rowStep, colStep);
    }
}

void KorvoDngBilinearInterpolator::interpolate(const StageContext& context, const KorvoDngImage& src,
                                               KorvoDngImage& dst) const {
    const auto interpolateTask = [&](const KorvoDngRect& quadrant) {
        interpolate(context, src, dst, quadrant);
    };
    runQuadrants(dst.bounds, interpolateTask);
}

void KorvoDngBilinearInterpolator::interpolate(const StageContext& context, const KorvoDngImage& src,
                                               KorvoDngImage& dst, const KorvoDngRect& area) const {
    // The pattern starts at the corner of the active area, which need not be the corner of a region.
    const KorvoDngBilinearPattern& grid = patterns_[0];
    // The origin is in source samples and is scaled to output steps first. Plane 0 can stand for
    // the others because scale and phases come from the mosaic, not from the plane.
    const KorvoDngPoint origin = context.stageOrigin(kStageLinear);
    const KorvoDngPoint phase = {phaseOf(int64_t{origin.v} * grid.mScale.v, grid.mPhases.v),
                                 phaseOf(int64_t{origin.h} * grid.mScale.h, grid.mPhases.h)};
    // The source is read with the same sample type as the destination, so both images must agree.
    const auto doRow = dst.pixelType == kTypeShort ? DoBilinearRow16 : DoBilinearRow32;

    for (int32_t row = area.top; row < area.bottom && !context.cancel.isSet(); ++row) {
        for (uint32_t plane = 0; plane < dst.planes; ++plane) {
            doRow({src.view, dst.view, patterns_[plane], phase, row, area.left, area.right, plane});
        }
    }
}

}  // namespace korvo::dng
