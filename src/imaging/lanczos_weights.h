// The Lanczos-3 kernel and the weights that it gives to each output coordinate.
#pragma once

#include <korvo/imaging/lanczos.h>

#include <utility>

#include "foundation/owning.h"

namespace korvo::imaging {

constexpr int kLanczosRadius = 3;
constexpr int kLanczosTaps = 2 * kLanczosRadius + 1;

// Column positions are a running sum and row positions a product. The two round differently, and
// a weight can depend on the last bit, so all users must take their positions from here.
class ColumnPositions {
public:
    ColumnPositions(int sourceWidth, int outputWidth)
        : step_(static_cast<double>(sourceWidth) / outputWidth) {}

    double next() { return std::exchange(position_, position_ + step_); }

private:
    double step_;
    double position_ = 0;
};

inline double rowPosition(int y, int sourceHeight, int outputHeight) {
    return y * (static_cast<double>(sourceHeight) / outputHeight);
}

// Each is null if memory is short.
Buffer<float> makeLanczosTable();
Buffer<LanczosWeights> makeColumnWeights(const float* table, int sourceWidth, int outputWidth);
Buffer<LanczosWeights> makeRowWeights(const float* table, int sourceHeight, int outputHeight);

}  // namespace korvo::imaging
