// The tables and row loops that linearise one plane.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dng/pipeline/pixel_buffer.h"

namespace korvo::dng {

// Black levels by position in the destination image. The tables repeat, and an empty one counts as 0.
template <typename Level>
struct BlackTables {
    std::vector<Level> pattern;  // rows of `patternCols` entries
    uint32_t patternCols = 0;
    std::vector<Level> perRow;

    bool isEmpty() const { return pattern.empty() && perRow.empty(); }
};

// In the units of the stored samples.
struct PlaneBlacks : BlackTables<double> {
    double uniform = 0;  // only where there are no tables
};

// Consecutive samples of one row and plane.
struct SampleRun {
    int32_t row;
    int32_t left;
    uint32_t plane;
    uint32_t count;
};

class PlaneLinearizer {
public:
    static bool canConvert(uint32_t srcType, uint32_t dstType);

    // `curve` maps 8-bit and 16-bit samples unless it is empty. `scale` is 1 / (white - black).
    PlaneLinearizer(uint32_t srcType, uint32_t dstType, std::span<const uint16_t> curve,
                    const PlaneBlacks& blacks, double scale);

    // The two views have the pixel types given at construction, and the same coordinates.
    void convertRow(const KorvoDngPixelBuffer& src, const KorvoDngPixelBuffer& dst,
                    const SampleRun& run) const;

private:
    template <typename Source>
    void convertRowFrom(const KorvoDngPixelBuffer& src, const KorvoDngPixelBuffer& dst,
                        const SampleRun& run) const;

    // One of the three lookup tables is filled for 8-bit and 16-bit sources, and none for others.
    std::vector<uint16_t> finishedLookup_;  // does everything, where all samples have the same black

    std::vector<int32_t> fixedLookup_;  // in 1/256 of an output step, like the blacks beside it
    BlackTables<int32_t> fixedBlacks_;

    std::vector<float> floatLookup_;  // on the scale 0..1
    BlackTables<float> floatBlacks_;
    float planeScale_;
};

}  // namespace korvo::dng
