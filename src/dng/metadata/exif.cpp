// The EXIF values that are derived rather than read: exposure in its plain and APEX forms, and the fallbacks.

#include "dng/metadata/exif.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <optional>

#include "dng/base/rounding.h"

namespace korvo::dng {
namespace {

// Turns shutter times, f-numbers and APEX values into short fractions, and fills gaps between
// related tags. The setters keep a plain value and its APEX form in step by computing the APEX
// form from the fraction already stored. A plain value in range outranks one given as APEX,
// whichever is read first. postParse belongs after the last tag, since its choices depend on what
// is missing.
constexpr double kLongestExposure = 32768;
constexpr double kShortestExposure = 1 / kLongestExposure;
constexpr double kLargestFNumber = 32768;
constexpr double kLargestApertureValue = 99.99;
constexpr int32_t kApexDenominator = 1000000;

// The speeds marked on cameras, in half and third stops: first in seconds, then as fractions of one.
constexpr double kSlowSpeeds[] = {30,  25, 20,  15,  13,  10, 8,   6,   5,   4,   3.2, 3,
                                  2.5, 2,  1.6, 1.5, 1.3, 1,  0.8, 0.7, 0.6, 0.5, 0.4, 0.3};
constexpr int kFastSpeeds[] = {4,    5,    6,    8,    10,   13,   15,    20,    25,    30,   40,   45,
                               50,   60,   80,   90,   100,  125,  160,   180,   200,   250,  320,  350,
                               400,  500,  640,  750,  800,  1000, 1250,  1500,  1600,  2000, 2500, 3000,
                               3200, 4000, 5000, 6000, 6400, 8000, 10000, 12000, 12800, 16000};

std::optional<double> standardSpeedNear(double seconds) {
    // The 2 % windows do not overlap, since neighbouring speeds differ by more than 6 %, so at
    // most one speed matches. A time of 1/60.5 s gives 1/60.
    const auto matches = [&](double speed) { return seconds >= speed * 0.98 && seconds <= speed * 1.02; };
    for (const double speed : kSlowSpeeds) {
        if (matches(speed)) return speed;
    }
    for (const int divisor : kFastSpeeds) {
        if (matches(1.0 / divisor)) return 1.0 / divisor;
    }
    return std::nullopt;
}

// Rounds a short time to 1/n, where n is a multiple of 1 / `unit` that gets coarser as the time gets shorter.
double roundedExposure(double seconds) {
    struct Step {
        double from;
        double unit;
    };
    // Ordered from long to short, with a last entry of 0 so that the search always finds one. For
    // 0.007 s the unit is 0.1: 0.1 / 0.007 rounds to 14, and 0.1 / 14 is 1/140.
    constexpr Step kSteps[] = {{0.05, 1},          {1.0 / 130, 0.2},    {1.0 / 750, 0.1},
                               {1.0 / 1300, 0.02}, {1.0 / 15000, 0.01}, {0, 0.001}};
    const auto nearest = [](double value) { return std::floor(value + 0.5); };
    if (seconds >= 10) return nearest(seconds);
    if (seconds >= 0.5) return nearest(seconds * 10) * 0.1;
    const double unit =
        std::ranges::find_if(kSteps, [&](const Step& step) { return seconds >= step.from; })->unit;
    return unit / nearest(unit / seconds);
}

template <typename Result>
Result reducedDecimal(double value, decltype(Result::denominator) denominator) {
    Result result = Result::nearest(value, denominator);
    result.reduceByFactor(10);
    return result;
}

KorvoDngUrational encodeExposureTime(double seconds) {
    if (seconds >= 1) return reducedDecimal<KorvoDngUrational>(seconds, seconds >= 100 ? 1 : 10);
    if (seconds <= 0.1) return {1, roundToUint32(1 / seconds)};
    // Between 0.1 and 1 s a simple fraction is preferred if it is within 1 %: 0.333 becomes 1/3,
    // while 0.3 misses and ends as 3/10.
    for (uint32_t divisor = 2; divisor < 10; ++divisor) {
        const double ratio = (1.0 / divisor) / seconds;
        if (ratio >= 0.99 && ratio <= 1.01) return {1, divisor};
    }
    return reducedDecimal<KorvoDngUrational>(seconds, 100);
}

// The rating that SensitivityType (EXIF 2.3) says the file gives, or 0. Each type names one to three of them.
uint32_t declaredSensitivity(const KorvoDngExif& exif) {
    const auto gives = [&](uint32_t rating, std::initializer_list<uint32_t> types) {
        return rating != 0 && std::ranges::find(types, exif.SensitivityType) != types.end();
    };
    // The order sets the preference when a type names several ratings: type 7 with an exposure
    // index of 0 and an output sensitivity of 200 gives 200.
    if (gives(exif.RecommendedExposureIndex, {2, 4, 6, 7})) return exif.RecommendedExposureIndex;
    if (gives(exif.StandardOutputSensitivity, {1, 4, 5, 7})) return exif.StandardOutputSensitivity;
    return gives(exif.ISOSpeed, {3, 5, 6, 7}) ? exif.ISOSpeed : 0;
}

}  // namespace

double KorvoDngExif::getSnapExposureTime(double seconds) {
    // Written as a negation so that NaN also ends here.
    if (!(seconds > 0)) return 0;
    // The first try takes the time as it is. The second shifts a power of two onto its mark: 1/64
    // times 16/15 is 1/60, and 1/128 times 1.024 is 1/125.
    std::optional<double> speed = standardSpeedNear(seconds);
    // The marks 1/15 to 1/60, and 1/125 onward, stand for the powers of two 1/16 to 1/64, and 1/128 onward.
    if (!speed && seconds < 0.1) speed = standardSpeedNear(seconds * (seconds >= 0.01 ? 16.0 / 15 : 1.024));
    return speed ? *speed : roundedExposure(seconds);
}

void KorvoDngExif::setExposureTime(double seconds, bool snap) {
    ExposureTime = {};
    ShutterSpeedValue = {};
    if (snap) seconds = getSnapExposureTime(seconds);
    // The limits keep the shutter speed value within -15 to 15. A snapped 0 and NaN fail here too,
    // with both fields already unset.
    if (!(seconds >= kShortestExposure && seconds <= kLongestExposure)) return;
    ExposureTime = encodeExposureTime(seconds);
    const double stops = std::log(ExposureTime.getReal64()) / -std::numbers::ln2;
    ShutterSpeedValue = reducedDecimal<KorvoDngSrational>(stops, kApexDenominator);
}

void KorvoDngExif::setShutterSpeedValue(double value) {
    // A value of 8 means 1/256 s, which snaps to 1/250.
    if (!ExposureTime.isSet()) setExposureTime(std::exp2(-value), true);
}

KorvoDngUrational KorvoDngExif::encodeFNumber(double fNumber) {
    if (fNumber > 10) return KorvoDngUrational::nearest(fNumber, 1);
    return reducedDecimal<KorvoDngUrational>(fNumber, fNumber < 1 ? 100 : 10);
}

void KorvoDngExif::setFNumber(double fNumber) {
    FNumber = {};
    ApertureValue = {};
    if (!(fNumber > 0 && fNumber <= kLargestFNumber)) return;
    FNumber = encodeFNumber(fNumber);
    const double stops = getFNumberToApertureValue(FNumber);
    // An f-number below 1 gives a negative value, which an unsigned fraction cannot hold: 95/100
    // is kept in FNumber while ApertureValue stays unset.
    if (stops >= 0 && stops <= kLargestApertureValue) {
        ApertureValue = reducedDecimal<KorvoDngUrational>(stops, kApexDenominator);
    }
}

void KorvoDngExif::setApertureValue(double value) {
    if (!FNumber.isSet()) setFNumber(getApertureValueToFNumber(value));
}

double KorvoDngExif::getFNumberToApertureValue(double fNumber) {
    // f/4 gives 4 and f/1 gives 0; the input must be above 0, which setFNumber checks.
    return 2 * std::log(fNumber) / std::numbers::ln2;
}

double KorvoDngExif::getFNumberToApertureValue(const KorvoDngUrational& fNumber) {
    return getFNumberToApertureValue(fNumber.getReal64());
}

double KorvoDngExif::getApertureValueToFNumber(double value) { return std::exp2(value * 0.5); }

void KorvoDngExif::postParse() {
    if (!DateTime.isValid() && DateTimeOriginal.isValid()) DateTime = DateTimeOriginal;

    // The classic tag has 16 bits, and holds its largest value for anything higher.
    uint32_t& iso = ISOSpeedRatings[0];
    // A classic 65535 beside a declared 102400 becomes 102400; a classic 400 is kept, whatever is
    // declared.
    if (const uint32_t declared = declaredSensitivity(*this);
        declared != 0 && (iso == 0 || iso == UINT16_MAX)) {
        iso = declared;
    }
    if (iso == 0) iso = roundToUint32(ExposureIndex.getReal64());

    if (!GPSAltitude.isSet()) GPSAltitudeRef = kNotGiven;
    const bool hasFix = GPSLatitude[0].isSet() || GPSLongitude[0].isSet() || GPSAltitude.isSet() ||
                        GPSTimeStamp[0].isSet() || !GPSDateStamp.empty();
    // References, speed or direction alone do not count as a position.
    if (!hasFix) GPSVersionID = 0;
}

}  // namespace korvo::dng
