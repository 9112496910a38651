/*
 * Corrects lens distortion by moving pixels, and vignetting by scaling them. The stream
 * constructors check the declared size, read the coefficients and then the centre, and throw on
 * bad values. Both warps share warp(), which asks for each output pixel where the lens put it and
 * copies the sample found there into a new image; the vignette opcode works in place. Positions
 * are measured from LensFrame::centre in units of maxDistance, so the coefficients do not depend
 * on the picture's size.
 */
#include "dng/opcodes/lens.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <type_traits>
#include <utility>

#include "dng/base/error.h"
#include "dng/pipeline/samples.h"

namespace korvo::dng {
namespace {

constexpr uint32_t kRadialTerms = 4;
constexpr uint32_t kTangentialTerms = 2;
constexpr uint32_t kCentreBytes = 2 * sizeof(double);

bool isPlaneCount(uint32_t planes) { return planes >= 1 && planes <= kMaxColorPlanes; }

// A NaN coordinate fails the comparisons and so counts as outside.
bool isInPicture(const KorvoDngPointReal64& centre) {
    return centre.v >= 0 && centre.v <= 1 && centre.h >= 0 && centre.h <= 1;
}

PerPlaneCoefficients coefficientSets(uint32_t terms, const KorvoDngVector* given = nullptr,
                                     uint32_t planes = 0) {
    // Planes that are not given keep sets of the right length. The loop stops at kMaxColorPlanes
    // so that too large a count cannot write past the array; isValid() then reports it. `given`
    // may be null only if `planes` is 0.
    PerPlaneCoefficients sets;
    sets.fill(KorvoDngVector(terms));
    for (uint32_t i = 0; i < std::min(planes, kMaxColorPlanes); ++i) sets[i] = given[i];
    return sets;
}

bool haveTerms(const PerPlaneCoefficients& sets, uint32_t planes, uint32_t terms) {
    return std::ranges::all_of(std::span(sets).first(planes),
                               [=](const KorvoDngVector& set) { return set.count() >= terms; });
}

void readCoefficients(KorvoDngStream& stream, KorvoDngVector& set) {
    for (uint32_t i = 0; i < set.count(); ++i) set[i] = stream.get_DOUBLE();
}

// Unlike other points, this one is stored with the horizontal coordinate first.
KorvoDngPointReal64 readCentre(KorvoDngStream& stream) {
    const double h = stream.get_DOUBLE();
    return {stream.get_DOUBLE(), h};
}

// Takes the square of the distance: k of 1, 0.1, 0, 0 at 0.25 gives 1.025. The set must have four
// terms.
double radialPolynomial(const KorvoDngVector& k, double squared) {
    return k[0] + squared * (k[1] + squared * (k[2] + squared * k[3]));
}

// Scaling to lens coordinates and back can land just below the integer that it started from, and the floor
// would then shift scattered rows and columns even where the warp is the identity.
int32_t sourceCoordinate(double position, int32_t begin, int32_t end) {
    constexpr double kRoundingSlack = 1e-6;
    // Truncation picks a single source pixel without blending: 7.8 gives 7, and 6.9999999 also
    // gives 7 thanks to the slack. Points outside the picture take the nearest edge pixel, so
    // 103.2 with an end of 100 gives 99.
    return std::clamp(truncateTo<int32_t>(position + kRoundingSlack), begin, end - 1);
}

// `distort(point)(set)` answers where the lens puts a point by one set of coefficients, in the coordinates of
// `frame`. It takes two steps so that what the sets have in common is worked out once.
template <typename Distort>
void warp(const StageContext& context, KorvoDngImage& image, const LensFrame& frame, uint32_t sets,
          Distort distort) {
    // A source pixel can lie anywhere in the picture, so a region alone is not enough.
    if (context.isRegion()) ThrowRDhasWarpOpcode();
    const KorvoDngRect bounds = image.bounds;
    const KorvoDngPointReal64 centre = frame.centre;
    const double unit = frame.maxDistance;
    // The result needs an image of its own, since later pixels may still read source samples at
    // places already written.
    KorvoDngImage warped(bounds, image.planes, image.pixelType);

    withSampleType(image.pixelType, [&]<typename Sample>() {
        for (int32_t row = bounds.top; row < bounds.bottom; ++row) {
            for (int32_t col = bounds.left; col < bounds.right; ++col) {
                const auto distortHere =
                    distort(KorvoDngPointReal64{(row - centre.v) / unit, (col - centre.h) / unit});
                // Declared outside the plane loop so that planes without a set of their own reuse
                // the last set's position: with 1 set and 3 planes, planes 1 and 2 follow plane 0.
                KorvoDngPoint source;
                for (uint32_t plane = 0; plane < image.planes; ++plane) {
                    if (plane < sets) {
                        const KorvoDngPointReal64 seen = distortHere(plane);
                        source = {sourceCoordinate(centre.v + unit * seen.v, bounds.top, bounds.bottom),
                                  sourceCoordinate(centre.h + unit * seen.h, bounds.left, bounds.right)};
                    }
                    *warped.view.at<Sample>(row, col, plane) =
                        *image.view.at<Sample>(source.v, source.h, plane);
                }
            }
        }
    });
    image.swapDngImage(warped);
}

// Integers are scaled directly and lose the fraction: 1000 at a gain of 1.2345 gives 1234.
// Floating-point samples go through fromUnit instead.
template <typename Sample>
Sample amplified(Sample sample, double gain) {
    if constexpr (std::is_floating_point_v<Sample>) {
        return fromUnit<Sample>(static_cast<Sample>(gain * sample));
    } else {
        return truncateTo<Sample>(gain * sample);
    }
}

}  // namespace

bool KorvoDngWarpParams::isValid() const { return isPlaneCount(mPlanes) && isInPicture(mCenter); }

KorvoDngWarpParamsRectilinear::KorvoDngWarpParamsRectilinear()
    : mRadial(coefficientSets(kRadialTerms)), mTangential(coefficientSets(kTangentialTerms)) {}

KorvoDngWarpParamsRectilinear::KorvoDngWarpParamsRectilinear(uint32_t planes, const KorvoDngVector* radial,
                                                             const KorvoDngVector* tangential,
                                                             const KorvoDngPointReal64& centre)
    : KorvoDngWarpParams(planes, centre),
      mRadial(coefficientSets(kRadialTerms, radial, planes)),
      mTangential(coefficientSets(kTangentialTerms, tangential, planes)) {}

bool KorvoDngWarpParamsRectilinear::isValid() const {
    // The plane count is checked first because haveTerms takes that many sets from the front of
    // the array, which must not be more than it holds.
    return KorvoDngWarpParams::isValid() && haveTerms(mRadial, mPlanes, kRadialTerms) &&
           haveTerms(mTangential, mPlanes, kTangentialTerms);
}

KorvoDngWarpParamsFisheye::KorvoDngWarpParamsFisheye() : mRadial(coefficientSets(kRadialTerms)) {}

KorvoDngWarpParamsFisheye::KorvoDngWarpParamsFisheye(uint32_t planes, const KorvoDngVector* radial,
                                                     const KorvoDngPointReal64& centre)
    : KorvoDngWarpParams(planes, centre), mRadial(coefficientSets(kRadialTerms, radial, planes)) {}

bool KorvoDngWarpParamsFisheye::isValid() const {
    return KorvoDngWarpParams::isValid() && haveTerms(mRadial, mPlanes, kRadialTerms);
}

bool KorvoDngVigetteRadialParams::isValid() const {
    // gainAt() reads k[0] to k[4] without counting them, so their number is settled here.
    return mCoefficients.size() == kTerms && isInPicture(mCenter);
}

LensFrame::LensFrame(const KorvoDngRect& bounds, const KorvoDngPointReal64& relativeCentre)
    : centre{bounds.top + relativeCentre.v * bounds.height(),
             bounds.left + relativeCentre.h * bounds.width()} {
    const auto furthest = [](double from, int32_t edge, int32_t otherEdge) -> double {
        return std::max(static_cast<float>(std::abs(edge - from)),
                        static_cast<float>(std::abs(otherEdge - from)));
    };
    const double down = furthest(centre.v, bounds.top, bounds.bottom);
    const double across = furthest(centre.h, bounds.left, bounds.right);
    // This is the distance to the farthest corner, which so gets radius 1: 100 rows by 200 columns
    // with the centre in the middle give sqrt(50 * 50 + 100 * 100), about 111.8.
    maxDistance = std::sqrt(down * down + across * across);
}

uint32_t KorvoDngOpcodeWarpRectilinear::getParamBytes(uint32_t planes) {
    // One plane takes 4 + 6 * 8 + 16 = 68 bytes, three take 164.
    return sizeof planes + planes * (kRadialTerms + kTangentialTerms) * sizeof(double) + kCentreBytes;
}

KorvoDngOpcodeWarpRectilinear::KorvoDngOpcodeWarpRectilinear(KorvoDngStream& stream)
    : KorvoDngOpcode(OpcodeId::WarpRectilinear, stream) {
    const uint32_t paramBytes = stream.get_UINT32();
    const uint32_t planes = params_.mPlanes = stream.get_UINT32();
    // The count is checked before its other uses, since it enters the size in getParamBytes and
    // then indexes the sets.
    if (!isPlaneCount(planes))
        ThrowBadFormat("KorvoDngOpcodeWarpRectilinear::KorvoDngOpcodeWarpRectilinear 1");
    if (paramBytes != getParamBytes(planes)) {
        ThrowBadFormat("KorvoDngOpcodeWarpRectilinear::KorvoDngOpcodeWarpRectilinear 2");
    }
    for (uint32_t plane = 0; plane < planes; ++plane) {
        // Each plane has its radial terms directly followed by its tangential ones; the centre
        // comes after all planes.
        readCoefficients(stream, params_.mRadial[plane]);
        readCoefficients(stream, params_.mTangential[plane]);
    }
    params_.mCenter = readCentre(stream);
    if (!params_.isValid()) ThrowBadFormat("KorvoDngOpcodeWarpRectilinear::KorvoDngOpcodeWarpRectilinear 3");
}

void KorvoDngOpcodeWarpRectilinear::doApply(const StageContext& context, KorvoDngImage& image) {
    init(image.bounds);
    warp(context, image, frame_, params_.mPlanes, [this](KorvoDngPointReal64 point) {
        return [this, dy = point.v, dx = point.h](uint32_t set) -> KorvoDngPointReal64 {
            const double squared = dx * dx + dy * dy;
            // With radial terms 1, 0.1, 0, 0 and tangential ones of 0, the point dx = 0.5, dy = 0
            // has squared = 0.25 and ratio = 1.025, so its sample comes from dx = 0.5125. Radial
            // terms 1, 0, 0, 0 would leave the picture as it is.
            const double ratio = radialPolynomial(params_.mRadial[set], squared);
            const KorvoDngVector& kt = params_.mTangential[set];
            return {kt[0] * (squared + 2 * dy * dy) + kt[1] * 2 * dx * dy + dy * ratio,
                    kt[1] * (squared + 2 * dx * dx) + kt[0] * 2 * dx * dy + dx * ratio};
        };
    });
}

uint32_t KorvoDngOpcodeWarpFisheye::getParamBytes(uint32_t planes) {
    return sizeof planes + planes * kRadialTerms * sizeof(double) + kCentreBytes;
}

KorvoDngOpcodeWarpFisheye::KorvoDngOpcodeWarpFisheye(KorvoDngStream& stream)
    : KorvoDngOpcode(OpcodeId::WarpFisheye, stream) {
    const uint32_t paramBytes = stream.get_UINT32();
    const uint32_t planes = params_.mPlanes = stream.get_UINT32();
    if (!isPlaneCount(planes)) ThrowBadFormat("KorvoDngOpcodeWarpFisheye::KorvoDngOpcodeWarpFisheye 1");
    if (paramBytes != getParamBytes(planes))
        ThrowBadFormat("KorvoDngOpcodeWarpFisheye::KorvoDngOpcodeWarpFisheye 2");
    for (uint32_t plane = 0; plane < planes; ++plane) readCoefficients(stream, params_.mRadial[plane]);
    params_.mCenter = readCentre(stream);
    if (!params_.isValid()) ThrowBadFormat("KorvoDngOpcodeWarpFisheye::KorvoDngOpcodeWarpFisheye 3");
}

void KorvoDngOpcodeWarpFisheye::doApply(const StageContext& context, KorvoDngImage& image) {
    init(image.bounds);
    warp(context, image, frame_, params_.mPlanes, [this](KorvoDngPointReal64 point) {
        const double radius = std::sqrt(point.h * point.h + point.v * point.v);
        const double angle = std::atan(radius);
        // At the centre the quotient would be 0 / 0; 1 is its limit as the radius shrinks.
        const double anglePerRadius = radius > 0 ? angle / radius : 1;
        return [this, point, angle, anglePerRadius](uint32_t set) -> KorvoDngPointReal64 {
            // The source radius becomes angle times the polynomial. At radius 1 with terms 1, 0,
            // 0, 0 it is atan(1), about 0.785, so unlike in the rectilinear warp these terms do
            // change the picture.
            const double ratio = anglePerRadius * radialPolynomial(params_.mRadial[set], angle * angle);
            return {point.v * ratio, point.h * ratio};
        };
    });
}

uint32_t KorvoDngOpcodeFixVignetteRadial::getParamBytes() {
    return KorvoDngVigetteRadialParams::kTerms * sizeof(double) + kCentreBytes;
}

KorvoDngOpcodeFixVignetteRadial::KorvoDngOpcodeFixVignetteRadial(KorvoDngStream& stream)
    : KorvoDngInplaceOpcode(OpcodeId::FixVignetteRadial, stream) {
    if (stream.get_UINT32() != getParamBytes()) {
        ThrowBadFormat("KorvoDngOpcodeFixVignetteRadial::KorvoDngOpcodeFixVignetteRadial up");
    }
    std::ranges::generate(params_.mCoefficients, [&] { return stream.get_DOUBLE(); });
    params_.mCenter = readCentre(stream);
    if (!params_.isValid())
        ThrowBadFormat("KorvoDngOpcodeFixVignetteRadial::KorvoDngOpcodeFixVignetteRadial down");
}

KorvoDngOpcodeFixVignetteRadial::KorvoDngOpcodeFixVignetteRadial(KorvoDngVigetteRadialParams params,
                                                                 uint32_t flags)
    : KorvoDngInplaceOpcode(OpcodeId::FixVignetteRadial, kFirstOpcodeVersion, flags),
      params_(std::move(params)) {
    // Tests the member, because `params` has been moved from.
    if (!params_.isValid())
        ThrowBadFormat("KorvoDngOpcodeFixVignetteRadial::KorvoDngOpcodeFixVignetteRadial");
}

double KorvoDngOpcodeFixVignetteRadial::gainAt(int32_t row, int32_t col) const {
    const double dy = row - frame_.centre.v;
    const double dx = col - frame_.centre.h;
    // r2 is 0 at the centre, where the gain is 1, and 1 at the farthest corner. With k[0] = 0.5
    // and the rest 0, halfway between them r2 is 0.25 and the gain 1.125.
    const double r2 = (dy * dy + dx * dx) / (frame_.maxDistance * frame_.maxDistance);
    const double* k = params_.mCoefficients.data();
    return 1 + r2 * (k[0] + r2 * (k[1] + r2 * (k[2] + r2 * (k[3] + r2 * k[4]))));
}

void KorvoDngOpcodeFixVignetteRadial::processArea(const StageContext& context, KorvoDngImage& image,
                                                  const KorvoDngRect& quadrant) const {
    const KorvoDngPixelBuffer view = placedView(context, image);
    // The area has to be in the coordinates of the view, as the same row and column go to both
    // view.at() and gainAt().
    const KorvoDngRect area = quadrant.movedBy(context.stageOrigin(mStage));
    withSampleType(view.pixelType, [&]<typename Sample>() {
        for (int32_t row = area.top; row < area.bottom; ++row) {
            for (int32_t col = area.left; col < area.right; ++col) {
                const double gain = gainAt(row, col);
                // One gain serves all planes of the pixel, whose samples must be adjacent in
                // memory for the span.
                for (Sample& sample : std::span(view.at<Sample>(row, col), view.planes))
                    sample = amplified(sample, gain);
            }
        }
    });
}

}  // namespace korvo::dng
