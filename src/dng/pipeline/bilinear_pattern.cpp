/*
 * Works out, for one plane, a kernel for each position of the repeating mosaic pattern. A mask
 * answers where the plane's colour has samples, on a grid fine enough for staggered layouts. Each
 * kernel comes from a table of simple surrounds or, if none fits, from interpolation along both
 * rows and columns. Positions are then turned from the mask's grid into source samples and weights
 * are rounded, in that order, because the weights must reflect the true distances.
 */
#include "dng/pipeline/bilinear_pattern.h"

#include <algorithm>

#include "dng/base/error.h"
#include "dng/base/rounding.h"

namespace korvo::dng {
namespace {

using Kernel = KorvoDngBilinearKernel;

// Says which positions of a repeating grid hold a sample of one colour. The grid has half steps in each
// direction in which the layout is staggered.
class ColorMask {
public:
    ColorMask(const KorvoDngMosaicInfo& mosaic, uint8_t color, const KorvoDngPoint& size)
        : mosaic_(mosaic), color_(color), size_(size) {}

    // Accepts positions outside the pattern, negative ones included, by wrapping them into one
    // period. On a transposed mask the arguments swap roles, so row code can search columns.
    bool has(int32_t row, int32_t col) const {
        return transposed_ ? hasInPeriod(phaseOf(col, size_.v), phaseOf(row, size_.h))
                           : hasInPeriod(phaseOf(row, size_.v), phaseOf(col, size_.h));
    }

    bool rowHas(int32_t row) const {
        for (int32_t col = 0; col < (transposed_ ? size_.v : size_.h); ++col) {
            if (has(row, col)) return true;
        }
        return false;
    }

    bool isEmpty() const {
        for (int32_t row = 0; row < size_.v; ++row) {
            if (rowHas(row)) return false;
        }
        return true;
    }

    ColorMask transposed() const {
        ColorMask turned = *this;
        turned.transposed_ = !transposed_;
        return turned;
    }

private:
    bool hasInPeriod(int32_t row, int32_t col) const {
        const bool isEven = (row + col) % 2 == 0;
        switch (mosaic_.mCFALayout) {
            case kLayoutRectangular: return patternHas(row, col);
            // Half of the fine positions hold no sample. In layout A, (3, 1) has an even sum and
            // maps to row 1, column 1 of the pattern, while (2, 1) is empty.
            case kLayoutStaggeredA: return isEven && patternHas(row / 2, col);
            case kLayoutStaggeredB: return !isEven && patternHas(row / 2, col);
            case kLayoutStaggeredC: return isEven && patternHas(row, col / 2);
            case kLayoutStaggeredD: return !isEven && patternHas(row, col / 2);
            case kLayoutStaggeredE: return shiftedPatternHas(row, col, {1, 1});
            case kLayoutStaggeredF: return shiftedPatternHas(row, col, {1, 3});
            case kLayoutStaggeredG: return shiftedPatternHas(row, col, {3, 1});
            case kLayoutStaggeredH: return shiftedPatternHas(row, col, {3, 3});
            default: ThrowProgramError();
        }
    }

    // Of each four half steps, step 0 holds an even row or column of the pattern and step `odd` an odd one.
    bool shiftedPatternHas(int32_t row, int32_t col, const KorvoDngPoint& odd) const {
        const auto isLive = [](int32_t step, int32_t oddStep) {
            return step % 4 == 0 || step % 4 == oddStep;
        };
        // Four half steps cover two places of the pattern. With an odd step of 1, step 5 is live
        // and maps to index 3; with an odd step of 3, it is step 7 that maps to index 3.
        const auto index = [](int32_t step) { return step / 4 * 2 + (step % 4 != 0 ? 1 : 0); };
        return isLive(row, odd.v) && isLive(col, odd.h) && patternHas(index(row), index(col));
    }

    bool patternHas(int32_t row, int32_t col) const { return mosaic_.colorAt(row, col) == color_; }

    const KorvoDngMosaicInfo& mosaic_;
    uint8_t color_;
    KorvoDngPoint size_;
    bool transposed_ = false;
};

struct Neighbor {
    KorvoDngPoint position;
    int quarters = 0;  // of the total weight; 0 marks an unused entry
};

// Ways to surround a position with adjacent samples, best first.
constexpr KorvoDngPoint kSelf = {0, 0}, kUp = {-1, 0}, kDown = {1, 0}, kLeft = {0, -1}, kRight = {0, 1};
constexpr KorvoDngPoint kUpLeft = {-1, -1}, kUpRight = {-1, 1}, kDownLeft = {1, -1}, kDownRight = {1, 1};
// The order decides, as the first entry whose samples all exist is used. A position that has its
// own sample therefore keeps it unchanged. The quarters of each entry must add up to 4.
constexpr Neighbor kSurrounds[][4] = {
    {{kSelf, 4}},
    {{kUp, 1}, {kLeft, 1}, {kRight, 1}, {kDown, 1}},
    {{kUp, 2}, {kDown, 2}},
    {{kLeft, 2}, {kRight, 2}},
    {{kUp, 2}, {kDownLeft, 1}, {kDownRight, 1}},
    {{kDown, 2}, {kUpLeft, 1}, {kUpRight, 1}},
    {{kLeft, 2}, {kUpRight, 1}, {kDownRight, 1}},
    {{kRight, 2}, {kUpLeft, 1}, {kDownLeft, 1}},
    {{kUpLeft, 1}, {kUpRight, 1}, {kDownLeft, 1}, {kDownRight, 1}},
    {{kUpLeft, 2}, {kDownRight, 2}},
    {{kUpRight, 2}, {kDownLeft, 2}},
};

struct Share {
    int32_t offset;
    float weight;
};

// Linear interpolation at 0 between the nearest offsets on either side that pass `isFilled`, as some must.
template <typename Test>
std::array<Share, 2> nearestOnBothSides(Test isFilled) {
    int32_t before = 0;
    int32_t after = 0;
    while (!isFilled(before)) --before;
    while (!isFilled(after)) ++after;
    // The position itself is filled. The second share repeats offset 0 with no weight, so a search
    // nested on it still ends, and Add() drops its tap.
    if (before == after) return {{{0, 1}, {0, 0}}};
    const auto distance = static_cast<float>(after - before);
    // The nearer side gets the larger share: with samples at -1 and 2, the weights are 2/3 and
    // 1/3.
    return {
        {{before, static_cast<float>(after) / distance}, {after, static_cast<float>(-before) / distance}}};
}

// Interpolates within the nearest rows that hold the colour, then between those rows.
template <typename AddTap>
void interpolateAlongRows(const ColorMask& mask, int32_t row, int32_t col, AddTap addTap) {
    for (const Share& line : nearestOnBothSides([&](int32_t dv) { return mask.rowHas(row + dv); })) {
        for (const Share& sample :
             nearestOnBothSides([&](int32_t dh) { return mask.has(row + line.offset, col + dh); })) {
            addTap(line.offset, sample.offset, line.weight * sample.weight);
        }
    }
}

Kernel buildKernel(const ColorMask& mask, int32_t row, int32_t col) {
    Kernel kernel;
    const auto isThere = [&](const Neighbor& neighbor) {
        // Unused entries count as present, or shorter surrounds would never match. Their zero
        // weight keeps them out of the kernel.
        return neighbor.quarters == 0 || mask.has(row + neighbor.position.v, col + neighbor.position.h);
    };
    for (const auto& surround : kSurrounds) {
        if (!std::ranges::all_of(surround, isThere)) continue;
        for (const Neighbor& neighbor : surround)
            kernel.Add(neighbor.position, static_cast<float>(neighbor.quarters) / 4);
        return kernel;
    }
    // Neither direction is preferred: the row-wise and the column-wise result count half each.
    // Each adds at most 4 taps, so together they fit the 8 of a kernel.
    interpolateAlongRows(mask, row, col, [&](int32_t dv, int32_t dh, float weight) {
        kernel.Add({dv, dh}, weight / 2);
    });
    // Row and column go in swapped to suit the transposed mask, and the callback's parameters swap
    // the offsets back.
    interpolateAlongRows(mask.transposed(), col, row, [&](int32_t dh, int32_t dv, float weight) {
        kernel.Add({dv, dh}, weight / 2);
    });
    return kernel;
}

// From half steps to whole ones, in layouts where an odd row or column lies half a step off its place.
int32_t toWholeSteps(int32_t halfSteps, int32_t phase) {
    // Absolute position in half steps, needed because the shift depends on where the tap lands and
    // not on its distance. For phase 1 and a tap 3 half steps on, position 5 belongs to the odd
    // row whose regular place is 6, so the result is 6 / 2 - 1 = 2. The masks also round negative
    // positions downwards.
    const int32_t position = halfSteps + 2 * phase;
    const int32_t inPlace = (position & 3) == 0 ? position : (position & ~3) + 2;
    return inPlace / 2 - phase;
}

}  // namespace

void Kernel::Add(const KorvoDngPoint& position, float weight) {
    if (!(weight > 0)) return;
    const auto existing = taps();
    if (const auto same = std::ranges::find(existing, position, &Tap::position); same != existing.end()) {
        same->weight += weight;
    } else {
        // A ninth distinct position makes at() throw instead of writing past the array.
        taps_.at(count_++) = {position, weight};
    }
}

void Kernel::Finalize(const KorvoDngPoint& scale, int32_t phaseRow, int32_t phaseCol, int32_t rowStep,
                      int32_t colStep) {
    if (count_ == 0) return;
    int remainder = kWeightSum;
    for (Tap& tap : taps()) {
        // Adding the parity of the phase before the shift gives the distance between source rows.
        // A tap one output row up stays in the same source row from an odd phase, (-1 + 1) >> 1 =
        // 0, but is one row up from an even phase.
        if (scale.v == 2) tap.position.v = (tap.position.v + (phaseRow & 1)) >> 1;
        if (scale.h == 2) tap.position.h = (tap.position.h + (phaseCol & 1)) >> 1;
        tap.offset =
            static_cast<ptrdiff_t>(int64_t{tap.position.v} * rowStep + int64_t{tap.position.h} * colStep);
        tap.weight16 = truncateTo<uint16_t>(tap.weight * kWeightSum + 0.5);
        remainder -= tap.weight16;
    }
    const auto all = taps();
    // With the taps in order of position, a tie for the heaviest goes to the first position and
    // does not depend on the order of the Add() calls.
    std::ranges::stable_sort(all, {}, &Tap::position);

    // Weights that add up exactly keep a flat colour flat.
    Tap& heaviest = *std::ranges::max_element(all, {}, &Tap::weight16);
    // Three taps of 1/3 round to 85 each, 255 in total, so the first becomes 86.
    heaviest.weight16 = static_cast<uint16_t>(heaviest.weight16 + remainder);
    // Taken back from the rounded weights, so that float and 16-bit images are interpolated with
    // the same kernel.
    for (Tap& tap : all) tap.weight = static_cast<float>(tap.weight16) / kWeightSum;
}

void KorvoDngBilinearPattern::doCalculate(const KorvoDngMosaicInfo& mosaic, uint32_t plane, int32_t rowStep,
                                          int32_t colStep) {
    mScale = mosaic.getFullScale();
    mPhases = {mosaic.mPatternSize.v * mScale.v, mosaic.mPatternSize.h * mScale.h};
    // Layouts from E on move rows and columns by half a source step, which the mask can express
    // only on a grid twice as fine.
    const int32_t steps = mosaic.mCFALayout >= kLayoutStaggeredE ? 2 : 1;
    const ColorMask mask(mosaic, mosaic.mPlaneColor[plane], {mPhases.v * steps, mPhases.h * steps});
    // Must come before any kernel is built: the searches for the nearest sample would not end on
    // an empty mask.
    if (mask.isEmpty()) ThrowBadFormat("KorvoDngBilinearPattern::doCalculate");

    for (int32_t row = 0; row < mPhases.v; ++row) {
        for (int32_t col = 0; col < mPhases.h; ++col) {
            Kernel& kernel = mKernels[static_cast<size_t>(row)][static_cast<size_t>(col)];
            kernel = buildKernel(mask, row * steps, col * steps);
            if (steps == 2) {
                for (Kernel::Tap& tap : kernel.taps()) {
                    tap.position = {toWholeSteps(tap.position.v, row), toWholeSteps(tap.position.h, col)};
                }
            }
            kernel.Finalize(mScale, row, col, rowStep, colStep);
        }
    }
}

}  // namespace korvo::dng
