// Choosing source positions for output positions along one axis.
#pragma once

#include <algorithm>
#include <cstdint>

namespace korvo::formats {

// Yields (start + k * stride) / divisor for k = 0, 1, 2... without dividing at each step.
class Stepper {
public:
    Stepper(uint64_t start, uint32_t stride, uint32_t divisor)
        : value_(static_cast<uint32_t>(start / divisor)),
          remainder_(static_cast<uint32_t>(start % divisor)),
          wholeStep_(stride / divisor),
          remainderStep_(stride % divisor),
          divisor_(divisor) {}

    // Whether it yields 0, 1, 2...
    bool isUnitStep() const { return value_ == 0 && wholeStep_ == 1 && remainderStep_ == 0; }

    uint32_t next() {
        const uint32_t value = value_;
        remainder_ += remainderStep_;
        const bool carry = remainder_ >= divisor_;
        remainder_ -= carry ? divisor_ : 0;
        value_ += wholeStep_ + (carry ? 1 : 0);
        return value;
    }

private:
    uint32_t value_;
    uint32_t remainder_;
    uint32_t wholeStep_;
    uint32_t remainderStep_;
    uint32_t divisor_;
};

// The positions from `begin` up to, but not including, `end`.
struct Range {
    uint32_t begin = 0;
    uint32_t end = 0;

    uint32_t size() const { return end - begin; }
};

// The number of cells that a sample size divides a source length into: the length over the sample size
// rounded to nearest. An output of that length rounded down takes the same cells and lacks only the last,
// so a picture at one sample size has the same pixels whichever way its sides were rounded. Any other
// output length, or a sample size below 2, is its own grid.
inline uint32_t gridLength(uint32_t sourceLength, uint32_t outputLength, uint32_t sampleSize) {
    if (sampleSize < 2 || outputLength == 0) return outputLength;
    const uint64_t nearest = (2 * uint64_t{sourceLength} + sampleSize) / (2 * uint64_t{sampleSize});
    const bool roundedDown =
        outputLength == sourceLength / sampleSize && nearest == uint64_t{outputLength} + 1;
    return roundedDown ? outputLength + 1 : outputLength;
}

// Point sampling: each output position takes the source position under the centre of its cell. The source
// is divided into `gridLength` cells, of which the output shows the first `outputLength`.
class PointSampler {
public:
    // All lengths are positive, and the grid is at least as long as the output.
    PointSampler(uint32_t sourceLength, uint32_t outputLength, uint32_t gridLength)
        : source_(sourceLength), output_(outputLength), grid_(gridLength) {}
    PointSampler(uint32_t sourceLength, uint32_t outputLength)
        : PointSampler(sourceLength, outputLength, outputLength) {}

    // The source positions of the outputs from `firstOutput` on.
    Stepper sourcesFrom(uint32_t firstOutput) const {
        return {uint64_t{firstOutput} * source_ + source_ / 2, source_, grid_};
    }

    // The outputs that take a position of `sources`, which lies within the source.
    Range outputsOf(Range sources) const {
        return {firstOutputFrom(sources.begin), firstOutputFrom(sources.end)};
    }
    Range outputsOf(uint32_t source) const { return outputsOf({source, source + 1}); }

private:
    uint32_t firstOutputFrom(uint32_t source) const {
        const uint64_t roundedUp = uint64_t{source} * grid_ + (source_ - 1 - source_ / 2);
        return static_cast<uint32_t>(std::min<uint64_t>(roundedUp / source_, output_));
    }

    uint32_t source_;
    uint32_t output_;
    uint32_t grid_;
};

// Four-point sampling takes two positions on each axis: a quarter and three quarters of the way
// through the stretch of source that an output position covers.
struct QuarterPoints {
    QuarterPoints(uint32_t sourceLength, uint32_t outputLength)
        : first(sourceLength / 4, sourceLength, outputLength),
          second(uint64_t{sourceLength} * 3 / 4, sourceLength, outputLength) {}

    Stepper first;
    Stepper second;
};

}  // namespace korvo::formats
