// The weighting curves of the noise reduction for raw images.
#pragma once

#include "dng/color/function_1d.h"

namespace korvo::dng {

// How much noise goes unseen at a brightness: two straight pieces that need not meet at the knee `c`.
class KorvoDngHVScurve final : public KorvoDng1dFunction {
public:
    KorvoDngHVScurve(float a, float b, float c)
        : darkSlope_((a - b) / c),
          brightSlope_((b - a) / (1 - c)),
          darkOffset_(b),
          brightOffset_(a - b),
          knee_(c) {}

    double evaluate(double x) const override {
        return x < knee_ ? darkSlope_ * x + darkOffset_ : brightSlope_ * x + brightOffset_;
    }

private:
    float darkSlope_;
    float brightSlope_;
    float darkOffset_;
    float brightOffset_;
    float knee_;
};

// Falls straight from 1 at `low` to 0 at `high`.
class KorvoDngNLWeightCurve final : public KorvoDng1dFunction {
public:
    KorvoDngNLWeightCurve(float low, float high) : low_(low), high_(high) {}

    double evaluate(double x) const override {
        if (x <= low_) return 1;
        return x >= high_ ? 0 : (high_ - x) / (high_ - low_);
    }

private:
    float low_;
    float high_;
};

}  // namespace korvo::dng
