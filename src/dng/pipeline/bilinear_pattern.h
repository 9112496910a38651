// The kernels of bilinear demosaicing: which samples make one colour at each position of the pattern, and how
// much each of them counts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "dng/pipeline/mosaic_info.h"

namespace korvo::dng {

class KorvoDngBilinearKernel {
public:
    static constexpr size_t kMaxTaps = 8;
    static constexpr int kWeightBits = 8;
    static constexpr int kWeightSum = 1 << kWeightBits;

    struct Tap {
        KorvoDngPoint position;  // from the sample under the output
        float weight = 0;
        uint16_t weight16 = 0;  // those of a kernel add up to kWeightSum
        ptrdiff_t offset = 0;   // `position`, in samples of the source image
    };

    // Merges taps at the same position, and ignores a weight that is not positive.
    void Add(const KorvoDngPoint& position, float weight);
    // Turns positions on an output grid `scale` times as fine as the source into source positions, and works
    // out the offsets and rounded weights.
    void Finalize(const KorvoDngPoint& scale, int32_t phaseRow, int32_t phaseCol, int32_t rowStep,
                  int32_t colStep);

    std::span<Tap> taps() { return {taps_.data(), count_}; }
    std::span<const Tap> taps() const { return {taps_.data(), count_}; }

private:
    size_t count_ = 0;
    std::array<Tap, kMaxTaps> taps_{};
};

// The kernels of one plane.
struct KorvoDngBilinearPattern {
    // Staggered layouts double the pattern.
    static constexpr size_t kMaxPhases = 2 * kMaxCfaPattern;

    // A layout that does not exist is the program error; a pattern without the plane's colour is the
    // bad-format error.
    void doCalculate(const KorvoDngMosaicInfo& mosaic, uint32_t plane, int32_t rowStep, int32_t colStep);

    // One kernel for each column phase.
    std::span<const KorvoDngBilinearKernel> row(int32_t phaseRow) const {
        return std::span(mKernels[static_cast<size_t>(phaseRow)]).first(static_cast<size_t>(mPhases.h));
    }

    KorvoDngPoint mScale;   // output rows and columns to each of the source
    KorvoDngPoint mPhases;  // output rows and columns after which the kernels repeat
    std::array<std::array<KorvoDngBilinearKernel, kMaxPhases>, kMaxPhases> mKernels{};
};

}  // namespace korvo::dng
