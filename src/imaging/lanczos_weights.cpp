/*
 * Turns the Lanczos kernel into seven weights for each output coordinate. The kernel is sampled
 * once into a table, and the column and row weights are then looked up in it, so the table has to
 * be made first.
 */
#include "imaging/lanczos_weights.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvo::imaging {
namespace {

constexpr int kTableSize = KORVO_LANCZOS_TABLE_SIZE;
constexpr double kTableStep = 0.00025;
constexpr double kEntriesPerUnit = 4000;

double sinc(double t) {
    const double angle = std::numbers::pi * t;
    // Covers t = 0, where the quotient would be 0 / 0.
    return t < kTableStep ? 1 : std::sin(angle) / angle;
}

double kernel(double x) { return x < kLanczosRadius ? sinc(x) * sinc(x / kLanczosRadius) : 0; }

LanczosWeights lanczos_weights(const float* table, double position, double zoom) {
    const double fraction = position - std::trunc(position);
    const double stretch = std::min(zoom, 1.0);
    LanczosWeights weights{};
    double sum = 0;
    for (int k = kLanczosTaps - 1; k >= 0; --k) {
        // Tap 3 is the pixel at the truncated position. When shrinking, the zoom scales the
        // distances down, which widens the kernel: at zoom 0.5 and fraction 0, tap 0 is 3 pixels
        // away but is looked up at 1.5, entry 6000.
        const double distance = std::abs((fraction + (kLanczosRadius - k)) * stretch);
        const double index = std::min<double>(distance * kEntriesPerUnit, kTableSize - 1);
        weights.w[k] = table[static_cast<int>(index)];
        sum += weights.w[k];
    }
    // Makes the weights add up to 1, apart from rounding, so that a flat area keeps its value.
    for (double& weight : weights.w) weight /= sum;
    return weights;
}

// `position(i)` is asked for each output coordinate in turn.
template <class Position>
Buffer<LanczosWeights> makeWeights(const float* table, int source, int output, Position position) {
    Buffer<LanczosWeights> weights = Buffer<LanczosWeights>::uninitialized(output);
    if (!weights) return {};
    // Divided in single precision and only then widened. A division in double could move a lookup
    // to the neighbouring entry.
    const double zoom = static_cast<float>(output) / static_cast<float>(source);
    for (int i = 0; i < output; ++i) weights[i] = lanczos_weights(table, position(i), zoom);
    return weights;
}

}  // namespace

Buffer<float> makeLanczosTable() {
    Buffer<float> table = Buffer<float>::uninitialized(kTableSize);
    if (!table) return {};
    double x = 0;
    // x is a running sum, which rounds differently from n * kTableStep.
    for (int n = 0; n < kTableSize; ++n, x += kTableStep) table[n] = static_cast<float>(kernel(x));
    return table;
}

Buffer<LanczosWeights> makeColumnWeights(const float* table, int sourceWidth, int outputWidth) {
    ColumnPositions positions(sourceWidth, outputWidth);
    // The index is ignored: the positions are right only because makeWeights asks once for each
    // column, in ascending order.
    return makeWeights(table, sourceWidth, outputWidth, [&](int) { return positions.next(); });
}

Buffer<LanczosWeights> makeRowWeights(const float* table, int sourceHeight, int outputHeight) {
    return makeWeights(table, sourceHeight, outputHeight,
                       [&](int y) { return rowPosition(y, sourceHeight, outputHeight); });
}

}  // namespace korvo::imaging

// The caller owns the table from here on, and gets null if memory is short.
float* create_lanczos_lookup() { return korvo::imaging::makeLanczosTable().release(); }
