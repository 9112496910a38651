// The transfer functions of the colour spaces, and the curves that give a raw picture its look.
#pragma once

#include <array>

#include "dng/color/function_1d.h"

namespace korvo::dng {

// IEC 61966-2-1.
class KorvoDngFunctionGammaEncode_sRGB final : public SharedFunction<KorvoDngFunctionGammaEncode_sRGB> {
public:
    double evaluate(double x) const override;
    double evaluateInverse(double y) const override;
};

// x^(1 / gamma), whose infinite slope at 0 is replaced by a cubic toe.
struct GammaShape {
    double gamma;
    double exponent;    // 1 / gamma
    double toeEnd;      // where the cubic meets the power curve
    double toeHeight;   // the value there
    double startSlope;  // both slopes are scaled by toeEnd
    double endSlope;
    double inverseToeEnd;  // below this the inverse is found numerically

    double encode(double x) const;
    double decode(double y, const KorvoDng1dFunction& encoding) const;
};

inline constexpr GammaShape kGamma18 = {
    .gamma = 1.8,
    .exponent = 0.5555555555555556,
    .toeEnd = 0.0008211879055212056,
    .toeHeight = 0.01931085103014514,
    .startSlope = 0.026278012976678578,
    .endSlope = 0.010728250572302856,
    .inverseToeEnd = 0.019310851,
};
inline constexpr GammaShape kGamma22 = {
    .gamma = 2.2,
    .exponent = 0.45454545454545453,
    .toeEnd = 0.0034800731177356986,
    .toeHeight = 0.07630274598059436,
    .startSlope = 0.11136233976754235,
    .endSlope = 0.034683066354815606,
    .inverseToeEnd = 0.0763027458,
};

template <const GammaShape& Shape>
class GammaEncode final : public SharedFunction<GammaEncode<Shape>> {
public:
    double evaluate(double x) const override { return Shape.encode(x); }
    double evaluateInverse(double y) const override { return Shape.decode(y, *this); }
};

using KorvoDngFunctionGammaEncode_1_8 = GammaEncode<kGamma18>;
using KorvoDngFunctionGammaEncode_2_2 = GammaEncode<kGamma22>;

// Maps black..white onto 0..1, rounding the corner at black over at most half of `minBlack` to each side.
class KorvoDngFunctionExposureRamp final : public KorvoDng1dFunction {
public:
    KorvoDngFunctionExposureRamp(double white, double black, double minBlack);
    double evaluate(double x) const override;

private:
    double slope_;
    double black_;
    double radius_;
    double quadraticScale_;
};

// Darkens by a negative exposure, in stops, while white stays white. Any other exposure changes nothing.
class KorvoDngFunctionExposureTone final : public KorvoDng1dFunction {
public:
    explicit KorvoDngFunctionExposureTone(double exposure);
    double evaluate(double x) const override;

private:
    bool isNeutral_;
    double slope_ = 0;
    double a_ = 0, b_ = 0, c_ = 0;  // of the parabola above the shadows
};

// The tone curve of every rendering. Arguments outside 0..1 extend its first or last segment.
class KorvoDngToneCurveArc3Default final : public SharedFunction<KorvoDngToneCurveArc3Default> {
public:
    KorvoDngToneCurveArc3Default();
    double evaluate(double x) const override { return lookUp(forward_, x); }
    double evaluateInverse(double y) const override { return lookUp(inverse_, y); }

private:
    static constexpr int kSegments = 1024;
    using Table = std::array<float, kSegments + 1>;

    static double lookUp(const Table& table, double x);

    Table forward_;
    Table inverse_;
};

}  // namespace korvo::dng
