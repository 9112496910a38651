// Choosing source positions for output positions along one axis.
#pragma once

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

// Point sampling: each output position takes the source position under its centre.
class PointSampler {
public:
    // Both lengths are positive.
    PointSampler(uint32_t sourceLength, uint32_t outputLength)
        : source_(sourceLength), output_(outputLength) {}

    // The source positions of the outputs from `firstOutput` on.
    Stepper sourcesFrom(uint32_t firstOutput) const {
        return {uint64_t{firstOutput} * source_ + source_ / 2, source_, output_};
    }

    // The outputs that take a position of `sources`, which lies within the source.
    Range outputsOf(Range sources) const {
        return {firstOutputFrom(sources.begin), firstOutputFrom(sources.end)};
    }
    Range outputsOf(uint32_t source) const { return outputsOf({source, source + 1}); }

private:
    uint32_t firstOutputFrom(uint32_t source) const {
        const uint64_t roundedUp = uint64_t{source} * output_ + (source_ - 1 - source_ / 2);
        return static_cast<uint32_t>(roundedUp / source_);
    }

    uint32_t source_;
    uint32_t output_;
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
