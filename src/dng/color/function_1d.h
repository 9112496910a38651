// Functions of one variable on 0..1, and the table that samples one for use on every pixel.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dng/base/error.h"
#include "simd/simd.h"

namespace korvo::dng {

// NaN gives 0.
template <class Real>
constexpr Real clipToUnit(Real value) {
    const Real positive = value > 0 ? value : 0;
    return positive < 1 ? positive : 1;
}

class KorvoDng1dFunction {
public:
    virtual ~KorvoDng1dFunction() = default;

    virtual bool isIdentity() const { return false; }
    virtual double evaluate(double x) const = 0;
    // By the secant method, unless a function knows better.
    virtual double evaluateInverse(double y) const;
};

// Gives a function without parameters its one process-wide instance.
template <class Function>
class SharedFunction : public KorvoDng1dFunction {
public:
    static const Function& GET() {
        static const Function instance;
        return instance;
    }
};

class KorvoDng1dIdentity final : public SharedFunction<KorvoDng1dIdentity> {
public:
    bool isIdentity() const override { return true; }
    double evaluate(double x) const override { return x; }
    double evaluateInverse(double y) const override { return y; }
};

// `second` of `first`. Both must outlive it.
class KorvoDng1dConcatenate final : public KorvoDng1dFunction {
public:
    KorvoDng1dConcatenate(const KorvoDng1dFunction& first, const KorvoDng1dFunction& second)
        : first_(first), second_(second) {}

    bool isIdentity() const override { return first_.isIdentity() && second_.isIdentity(); }
    double evaluate(double x) const override { return second_.evaluate(clipToUnit(first_.evaluate(x))); }
    double evaluateInverse(double y) const override {
        return first_.evaluateInverse(second_.evaluateInverse(y));
    }

private:
    const KorvoDng1dFunction& first_;
    const KorvoDng1dFunction& second_;
};

// `function` must outlive it.
class KorvoDng1dInverse final : public KorvoDng1dFunction {
public:
    explicit KorvoDng1dInverse(const KorvoDng1dFunction& function) : function_(function) {}

    bool isIdentity() const override { return function_.isIdentity(); }
    double evaluate(double x) const override { return function_.evaluateInverse(x); }
    double evaluateInverse(double y) const override { return function_.evaluate(y); }

private:
    const KorvoDng1dFunction& function_;
};

// A function sampled at the ends of `count` equal intervals. Once filled, any number of threads may read it.
class KorvoDng1dTable {
public:
    static constexpr uint32_t kDefaultIntervals = 4096;

    explicit KorvoDng1dTable(uint32_t count = kDefaultIntervals)
        : count_(count), scale_(static_cast<float>(count)) {}

    // With `subdivide`, stretches where the function hardly changes are interpolated rather than evaluated.
    void initialize(const KorvoDng1dFunction& function, bool subdivide = false);
    bool isFilled() const { return !table_.empty(); }

    // An argument more than an interval outside 0..1 is the program error.
    float interpolate(float x) const {
        const float position = scale_ * x;
        if (!(position > -1.0f && position < scale_ + 1.0f)) failOutOfRange();
        const auto index = static_cast<int32_t>(position);
        const float fraction = position - static_cast<float>(index);
        return (1.0f - fraction) * table_[index] + fraction * table_[index + 1];
    }

    // The same for four arguments.
    simd::F32x4 interpolate(simd::F32x4 x) const {
        using namespace simd;
        const F32x4 position = splat<float>(scale_) * x;
        const U32x4 inRange = as<uint32_t>(greater(position, splat<float>(-1))) &
                              as<uint32_t>(greater(splat<float>(scale_ + 1), position));
        if (!allZero(inRange ^ splat<uint32_t>(UINT32_MAX))) failOutOfRange();
        const I32x4 index = truncate(position);
        const F32x4 fraction = position - toFloat(index);
        const auto ends = [&](int lane) { return loadLow(&table_[index[lane]]); };
        const F32x4 first = lowHalves(ends(0), ends(1)), second = lowHalves(ends(2), ends(3));
        return (splat<float>(1) - fraction) * evenLanes(first, second) + fraction * oddLanes(first, second);
    }

    // The function on 16-bit codes, saturating.
    void expand16(std::span<uint16_t, 65536> codes) const;

private:
    [[noreturn]] static void failOutOfRange() {
        ThrowProgramError("KorvoDng1dTable::interpolate parameter out of range");
    }
    void sample(const KorvoDng1dFunction& function, uint32_t index);
    void doSubDivide(const KorvoDng1dFunction& function, uint32_t lower, uint32_t upper, float maxDelta);

    uint32_t count_;
    float scale_;
    std::vector<float> table_;  // the last sample is repeated, so that 1.0 has an interval too
};

}  // namespace korvo::dng
