// Which source pixels a resampled picture is made from.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "foundation/arithmetic.h"

namespace korvo {

// Where the pixels of a resampled row or column take one of their samples.
struct SamplePoints {
    int64_t step, offset, divisor;
    int64_t last = INT64_MAX;  // the greatest source pixel

    // The point `quarters` / 4 of the way across each of `output` pixels that cover `source` pixels.
    static SamplePoints atQuarter(int quarters, int source, int output) {
        return {source, int64_t{quarters} * source / 4, output};
    }

    static SamplePoints atMiddle(int source, int output) { return atQuarter(2, source, output); }

    // The start of each pixel, stepping in 16.16 fixed point.
    static SamplePoints atStart(int source, int output) {
        constexpr int64_t kOne = 1 << 16;
        return {std::max<int64_t>(source * kOne / output, 1), 0, kOne};
    }

    int64_t sourceOf(int64_t outputPixel) const {
        return std::min((outputPixel * step + offset) / divisor, last);
    }

    // The first output pixel whose point lies in `sourcePixel` or beyond.
    int64_t firstFrom(int sourcePixel) const {
        return ceilDiv(std::max<int64_t>(sourcePixel * divisor - offset, 0), step);
    }

    bool operator==(const SamplePoints&) const = default;
};

// The source columns of a run of output pixels. Every row has the same, so they are worked out only once.
struct ColumnTable {
    uint16_t* columns;  // with room for the run
    SamplePoints filledFor;

    std::span<const uint16_t> lookUp(const SamplePoints& points, int first, int count) {
        if (points != filledFor) {
            for (int i = 0; i < count; ++i) columns[i] = static_cast<uint16_t>(points.sourceOf(first + i));
            filledFor = points;
        }
        return {columns, static_cast<size_t>(count)};
    }
};

}  // namespace korvo
