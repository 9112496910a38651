/*
 * Converts whites between xy, XYZ and temperature with tint, and derives adaptation matrices and
 * calibration weights from them. Temperatures are found in the CIE 1960 uv diagram: findIsotherm
 * picks two neighbouring lines of kIsotherms, and blend interpolates between them in mired.
 * set_xy_coord and get_xy_coord are built as opposites and must use the same table, directions and
 * tint scale. weightOfLowerTemperature builds on the former, and MapWhiteMatrix on XYtoXYZ.
 */
#include "dng/color/chromaticity.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace korvo::dng {
namespace {

constexpr double kMiredsPerKelvin = 1e6;  // mired = this / kelvin
// A point 0.01 along the isotherm's direction from the locus has a tint of -30.
constexpr double kTintPerUv = -3000;

// A point or a direction in the CIE 1960 diagram.
struct Uv {
    double u, v;

    Uv normalized() const {
        const double length = std::sqrt(u * u + v * v);
        return {u / length, v / length};
    }
};

// The weight is the share of the first point; a weight outside 0..1 extrapolates.
Uv blend(double weight, Uv first, Uv second) {
    return {weight * first.u + (1 - weight) * second.u, weight * first.v + (1 - weight) * second.v};
}

// A line of equal correlated colour temperature, crossing the Planckian locus.
struct Isotherm {
    double mired;
    Uv locus;
    double slope;

    Uv direction() const { return Uv{1, slope}.normalized(); }

    // Positive on the side of the lower temperatures.
    double distanceTo(Uv point) const {
        // With a unit direction, the cross product below is the signed perpendicular distance in
        // uv units.
        const Uv along = direction();
        return (point.v - locus.v) * along.u - (point.u - locus.u) * along.v;
    }
};

// A. R. Robertson, "Computation of correlated color temperature and distribution temperature", 1968.
constexpr Isotherm kIsotherms[] = {
    {0, {0.18006, 0.26352}, -0.24341},   {10, {0.18066, 0.26589}, -0.25479},
    {20, {0.18133, 0.26846}, -0.26876},  {30, {0.18208, 0.27119}, -0.28539},
    {40, {0.18293, 0.27407}, -0.30470},  {50, {0.18388, 0.27709}, -0.32675},
    {60, {0.18494, 0.28021}, -0.35156},  {70, {0.18611, 0.28342}, -0.37915},
    {80, {0.18740, 0.28668}, -0.40955},  {90, {0.18880, 0.28997}, -0.44278},
    {100, {0.19032, 0.29326}, -0.47888}, {125, {0.19462, 0.30141}, -0.58204},
    {150, {0.19962, 0.30921}, -0.70471}, {175, {0.20525, 0.31647}, -0.84901},
    {200, {0.21142, 0.32312}, -1.0182},  {225, {0.21807, 0.32909}, -1.2168},
    {250, {0.22511, 0.33439}, -1.4512},  {275, {0.23247, 0.33904}, -1.7298},
    {300, {0.24010, 0.34308}, -2.0637},  {325, {0.24792, 0.34655}, -2.4681},
    {350, {0.25591, 0.34951}, -2.9641},  {375, {0.26400, 0.35200}, -3.5814},
    {400, {0.27218, 0.35407}, -4.3633},  {425, {0.28039, 0.35577}, -5.3762},
    {450, {0.28863, 0.35714}, -6.7262},  {475, {0.29685, 0.35823}, -8.5955},
    {500, {0.30505, 0.35907}, -11.324},  {525, {0.31320, 0.35968}, -15.628},
    {550, {0.32129, 0.36011}, -23.325},  {575, {0.32931, 0.36038}, -40.770},
    {600, {0.33724, 0.36051}, -116.45},
};

// The first isotherm after the first that satisfies `isBeyond`, or else the last.
const Isotherm* findIsotherm(auto isBeyond) {
    // The search starts at the second line, so callers may step back by one. It stops before the
    // last, which find_if then returns as its end when nothing matches.
    return std::find_if(std::begin(kIsotherms) + 1, std::end(kIsotherms) - 1, isBeyond);
}

}  // namespace

KorvoDngXYCoord XYZtoXY(const KorvoDngVector3& xyz) {
    const double sum = xyz[0] + xyz[1] + xyz[2];
    return sum > 0 ? KorvoDngXYCoord{xyz[0] / sum, xyz[1] / sum} : PCStoXY();
}

KorvoDngVector3 XYtoXYZ(const KorvoDngXYCoord& coord) {
    constexpr double kLeast = 0.000001, kMost = 0.999999;
    // Keeping y above zero matters because XYZ at Y = 1 divides by it.
    double x = std::clamp(coord.x, kLeast, kMost);
    double y = std::clamp(coord.y, kLeast, kMost);
    // A sum above 1 would make Z negative. Both parts shrink by the same factor, which keeps their
    // ratio: (0.8, 0.6) becomes about (0.571, 0.429).
    if (x + y > kMost) {
        const double scale = kMost / (x + y);
        x *= scale;
        y *= scale;
    }
    return {x / y, 1, (1 - x - y) / y};
}

KorvoDngVector3 PCStoXYZ() { return XYtoXYZ(PCStoXY()); }

KorvoDngMatrix3x3 MapWhiteMatrix(const KorvoDngXYCoord& white1, const KorvoDngXYCoord& white2) {
    constexpr double kMaxGain = 10;
    const KorvoDngMatrix3x3 toCones(0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685,
                                    1.0296);
    const KorvoDngVector from = toCones * XYtoXYZ(white1);
    const KorvoDngVector to = toCones * XYtoXYZ(white2);
    const auto gain = [&](uint32_t cone) {
        // Limits the gain of a cone to 0.1..10, so that extreme whites cannot blow up the matrix.
        // A source response of zero or less, for which the ratio is meaningless, gets the maximum.
        return from[cone] > 0 ? std::clamp(to[cone] / from[cone], 1 / kMaxGain, kMaxGain) : kMaxGain;
    };
    // Applied from the right: XYZ to cone responses, a gain for each cone, and back to XYZ.
    return Invert(toCones) * KorvoDngMatrix3x3(gain(0), gain(1), gain(2)) * toCones;
}

void KorvoDngTemperature::set_xy_coord(const KorvoDngXYCoord& white) {
    // The standard change from xy to CIE 1960 uv, with both fractions halved. D50 lands at about
    // (0.2092, 0.3254).
    const double denominator = 1.5 - white.x + 6 * white.y;
    const Uv point = {2 * white.x / denominator, 3 * white.y / denominator};
    // Going from hot to cool, the first line that no longer has the point on its cooler side
    // closes the interval.
    const Isotherm* after = findIsotherm([&](const Isotherm& line) { return line.distanceTo(point) <= 0; });
    const Isotherm* before = after - 1;

    // Past the last line the distance is still positive; cutting it to 0 gives weight 0 and so the
    // table's end, 600 mired or about 1667 K.
    const double beyond = std::min(after->distanceTo(point), 0.0);
    // The first line stands for 0 mired, an infinite temperature. Ignoring it caps the result at
    // 10 mired, or 100000 K. Otherwise the two distances have opposite signs or the first is 0, so
    // the weight stays within 0..1.
    const double weight = before == kIsotherms ? 0 : beyond / (beyond - before->distanceTo(point));
    temperature = kMiredsPerKelvin / (weight * before->mired + (1 - weight) * after->mired);

    const Uv locus = blend(weight, before->locus, after->locus);
    const Uv along = blend(weight, before->direction(), after->direction()).normalized();
    // The tint is the projection of the point's offset from the locus onto the isotherm's
    // direction.
    tint = ((point.u - locus.u) * along.u + (point.v - locus.v) * along.v) * kTintPerUv;
}

KorvoDngXYCoord KorvoDngTemperature::get_xy_coord() const {
    // Needs a temperature above 0, so the default must have been replaced first.
    const double mired = kMiredsPerKelvin / temperature;
    const Isotherm* after = findIsotherm([&](const Isotherm& line) { return line.mired > mired; });
    const Isotherm* before = after - 1;
    // 5000 K is 200 mired, which selects the lines at 200 and 225 and gives the first a weight of
    // 1. Below about 1667 K the weight turns negative and the last two lines are extrapolated.
    const double weight = (after->mired - mired) / (after->mired - before->mired);

    const Uv locus = blend(weight, before->locus, after->locus);
    const Uv along = blend(weight, before->direction(), after->direction()).normalized();
    const double offset = tint * (1 / kTintPerUv);
    const double u = locus.u + offset * along.u;
    const double v = locus.v + offset * along.v;
    // The inverse of the uv conversion in set_xy_coord.
    return {1.5 * u / (u - 4 * v + 2), v / (u - 4 * v + 2)};
}

// Linear in the reciprocal of the temperature, as DNG 1.4 chapter 6 asks.
double weightOfLowerTemperature(const KorvoDngXYCoord& white, double low, double high) {
    KorvoDngTemperature scene;
    scene.set_xy_coord(white);
    // Handling both ends first keeps the quotient within 0..1 and avoids its zero denominator when
    // `low` equals `high`. Between 3000 K and 6000 K, a 4000 K scene gives 0.5, where a blend
    // linear in kelvin would give 0.67.
    if (scene.temperature >= high) return scene.temperature <= low ? 1 : 0;
    return scene.temperature > low ? (1 / scene.temperature - 1 / high) / (1 / low - 1 / high) : 1;
}

}  // namespace korvo::dng
