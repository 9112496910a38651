#include "dng/color/curves.h"

#include <algorithm>
#include <cmath>

namespace korvo::dng {
namespace {

constexpr double kMaxCornerHeight = 1.0 / 16;  // of the exposure ramp's rounded corner
constexpr double kShadowsEnd = 0.25;           // the exposure tone is linear up to here

}  // namespace

double KorvoDngFunctionGammaEncode_sRGB::evaluate(double x) const {
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
}

double KorvoDngFunctionGammaEncode_sRGB::evaluateInverse(double y) const {
    return y <= 0.040449936 ? y * (1 / 12.92) : std::pow((y + 0.055) * (1 / 1.055), 2.4);
}

double GammaShape::encode(double x) const {
    if (x > toeEnd) return std::pow(x, exponent);
    const double t = x / toeEnd;
    const double s = (toeEnd - x) / toeEnd;
    return t * t * ((s + 2 - t) * toeHeight - s * endSlope) + s * s * t * startSlope;
}

double GammaShape::decode(double y, const KorvoDng1dFunction& encoding) const {
    return y > 0 && y < inverseToeEnd ? encoding.KorvoDng1dFunction::evaluateInverse(y) : std::pow(y, gamma);
}

KorvoDngFunctionExposureRamp::KorvoDngFunctionExposureRamp(double white, double black, double minBlack)
    : slope_(1 / (white - black)),
      black_(black),
      radius_(std::min(minBlack * 0.5, kMaxCornerHeight / slope_)),
      quadraticScale_(radius_ > 0 ? slope_ / (4 * radius_) : 0) {}

double KorvoDngFunctionExposureRamp::evaluate(double x) const {
    if (x <= black_ - radius_) return 0;
    if (x >= black_ + radius_) return std::min((x - black_) * slope_, 1.0);
    const double intoCorner = x - (black_ - radius_);
    return intoCorner * intoCorner * quadraticScale_;
}

// The parabola leaves the line at its own slope, and reaches (1, 1).
KorvoDngFunctionExposureTone::KorvoDngFunctionExposureTone(double exposure) : isNeutral_(exposure >= 0) {
    if (isNeutral_) return;
    slope_ = std::exp2(exposure);
    a_ = (1 - slope_) * (1 / ((1 - kShadowsEnd) * (1 - kShadowsEnd)));
    b_ = slope_ - 2 * kShadowsEnd * a_;
    c_ = 1 - a_ - b_;
}

double KorvoDngFunctionExposureTone::evaluate(double x) const {
    if (isNeutral_) return x;
    return x <= kShadowsEnd ? slope_ * x : (a_ * x + b_) * x + c_;
}

}  // namespace korvo::dng
