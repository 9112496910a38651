/*
 * Fills a camera profile from parsed tags, checks its matrices against a channel count and picks a
 * hue/saturation map for a scene's white. parse copies the plain values, passes the matrices
 * through the normalising and rounding setters, then follows file offsets to the tables and the
 * tone curve. isValid is a separate step that parse does not run. getHueSatMapForWhite turns the
 * two calibration illuminants into kelvin and lets weightOfLowerTemperature decide the blend.
 */
#include "dng/color/camera_profile.h"

#include <algorithm>
#include <cmath>

#include "dng/color/chromaticity.h"
#include "dng/container/camera_profile_info.h"
#include "dng/container/negative.h"
#include "dng/container/stream.h"
#include "foundation/arithmetic.h"

namespace korvo::dng {
namespace {

constexpr double kMatrixDenominator = 10000;
// Serves two checks: how far a colour matrix's peak response may lie from 1 before it is rescaled,
// and how far a forward matrix's white may lie from the PCS white in X, Y or Z.
constexpr double kWhiteTolerance = 0.01;
constexpr uint32_t kMaxToneCurvePoints = 8192;
constexpr uint32_t kFloatsPerEntry = 3;

// By EXIF LightSource code.
constexpr uint16_t kIlluminantKelvin[] = {0,    5500, 4150, 2850, 5500, 0,    0,    0,    0,
                                          5500, 6500, 7500, 6400, 5050, 4150, 3525, 2925, 2850,
                                          5500, 6500, 5500, 6500, 7500, 5000, 3200};

// A white-balanced neutral has the same value in all channels, so the product with a vector of
// ones is the XYZ that the matrix gives for white: the sums of its rows.
KorvoDngVector responseToNeutral(const KorvoDngMatrix& forward) {
    KorvoDngVector ones;
    ones.setIdentity(forward.cols());
    return forward * ones;
}

// Invert reports a singular matrix by throwing, so the attempt itself is the test and its result
// is dropped. Exceptions of other types still reach the caller.
bool isInvertible(const KorvoDngMatrix& color, const KorvoDngMatrix& reduction) {
    try {
        reduction.isEmpty() ? Invert(color) : Invert(color, reduction);
        return true;
    } catch (const KorvoDngException&) {
        return false;
    }
}

}  // namespace

void KorvoDngCameraProfile::parse(KorvoDngStream& stream, const KorvoDngCameraProfileInfo& info) {
    mUniqueCameraModel = info.mUniqueCameraModel;
    // An empty name in the tags leaves the present name in place, whereas the other strings are
    // overwritten even by empty ones.
    if (!info.mProfileName.empty()) mName = info.mProfileName;
    mCopyright = info.mProfileCopyright;
    mEmbedPolicy = info.mProfileEmbedPolicy;
    mCalibrationSignature = info.mProfileCalibrationSignature;
    mHueSatMapEncoding = info.mHueSatMapEncoding;
    mLookTableEncoding = info.mLookTableEncoding;
    // Brings the file's own denominator to hundredths: 1/3 becomes 33/100. An unset rational reads
    // as 0 and is stored as 0/1.
    mBaselineExposureOffset.setReal64(info.mBaselineExposureOffset.getReal64(), 100);
    mDefaultBlackRender = info.mDefaultBlackRender;
    takeMatrices(info);

    // The tables and the curve are read in the byte order recorded with this profile's tags, which
    // need not be the stream's current one. Reads of file data must stay below this line.
    const ScopedByteOrder order(stream, info.mBigEndian);
    readTables(stream, info);
    readToneCurve(stream, info.mToneCurveOffset, info.mToneCurveCount);
}

void KorvoDngCameraProfile::takeMatrices(const KorvoDngCameraProfileInfo& info) {
    mCalibrationIlluminant1 = info.mCalibrationIlluminant1;
    setColorMatrix1(info.mColorMatrix1);
    setForwardMatrix1(info.mForwardMatrix1);
    setReductionMatrix1(info.mReductionMatrix1);
    // Without a second colour matrix the rest of the second calibration is ignored, even if the
    // file has a forward or reduction matrix for it.
    if (info.mColorMatrix2.isEmpty()) return;

    mCalibrationIlluminant2 = info.mCalibrationIlluminant2;
    setColorMatrix2(info.mColorMatrix2);
    setForwardMatrix2(info.mForwardMatrix2);
    setReductionMatrix2(info.mReductionMatrix2);
}

void KorvoDngCameraProfile::readTables(KorvoDngStream& stream, const KorvoDngCameraProfileInfo& info) {
    const auto read = [&](KorvoDngHueSatMap& map, uint64_t offset, uint32_t floats, uint32_t hues,
                          uint32_t sats, uint32_t vals) {
        // A missing table leaves the map as it was, which is empty in a new profile.
        if (offset == 0 || floats == 0) return;
        stream.mPosition = offset;
        // The float count tells whether saturation 0 was left out. With 90 hues, 30 saturations
        // and 1 value, 90 * 29 * 1 * 3 = 7830 floats mean that it was, while 8100 are a full
        // table. The 64-bit subtraction keeps 0 saturations from wrapping to a huge number.
        readHueSatMap(stream, map, hues, sats, vals,
                      checkedProduct(hues, int64_t{sats} - 1, vals, kFloatsPerEntry) == floats);
    };
    read(mHueSatDeltas1, info.mHueSatMapData1Offset, info.mHueSatMapData1Count, info.mHueSatMapHues,
         info.mHueSatMapSats, info.mHueSatMapVals);
    read(mHueSatDeltas2, info.mHueSatMapData2Offset, info.mHueSatMapData2Count, info.mHueSatMapHues,
         info.mHueSatMapSats, info.mHueSatMapVals);
    read(mLookTable, info.mLookTableDataOffset, info.mLookTableDataCount, info.mLookTableHues,
         info.mLookTableSats, info.mLookTableVals);
}

void KorvoDngCameraProfile::readHueSatMap(KorvoDngStream& stream, KorvoDngHueSatMap& map, uint32_t hues,
                                          uint32_t sats, uint32_t vals, bool skipSat0) {
    // The divisions come from the file: allocate only for entries that it really holds.
    const uint32_t firstSat = skipSat0 && sats > 1 ? 1 : 0;
    const auto bytes =
        checkedProduct(sats - firstSat, hues, std::max(vals, 1u), kFloatsPerEntry, sizeof(float));
    // Must precede setDivisions, which sizes the map. A product that overflows becomes a demand
    // for UINT64_MAX bytes, more than a file can hold.
    stream.requireAvailable(bytes ? *bytes : UINT64_MAX);
    map.setDivisions(hues, sats, vals);
    if (bytes == 0u) return;

    for (uint32_t val = 0; val < vals; ++val) {
        for (uint32_t hue = 0; hue < hues; ++hue) {
            for (uint32_t sat = firstSat; sat < sats; ++sat) {
                // The braces matter: a braced list is evaluated from left to right, so the three
                // floats are taken in file order. Ordinary function arguments would have no such
                // guarantee. Value is the outermost loop and saturation the innermost, as the
                // entries lie in the file.
                map.setDeltaKnownWriteable(hue, sat, val,
                                           {stream.get_FLOAT(), stream.get_FLOAT(), stream.get_FLOAT()});
            }
        }
    }
}

void KorvoDngCameraProfile::readToneCurve(KorvoDngStream& stream, uint64_t offset, uint32_t floats) {
    // An odd count cannot form pairs of input and output, so the present curve stays.
    if (floats % 2 != 0) return;
    // Checked before the resize, so that a count from the file cannot ask for a huge allocation;
    // 16384 floats, or 8192 points, still pass.
    if (floats / 2 > kMaxToneCurvePoints) ThrowProgramError("Too many tone curve points");
    stream.mPosition = offset;
    mToneCurve.resize(floats / 2);
    for (KorvoDngPointReal64& point : mToneCurve) {
        point.h = stream.get_FLOAT();
        point.v = stream.get_FLOAT();
    }
}

// Takes the matrix by value because normalising changes it. The fingerprint is cleared since it
// would describe the old matrix; code that writes the public matrix fields directly has to do that
// itself.
void KorvoDngCameraProfile::setColorMatrix(KorvoDngMatrix& field, KorvoDngMatrix matrix) {
    normalizeColorMatrix(matrix);
    field = matrix;
    mFingerprint = {};
}

void KorvoDngCameraProfile::setRounded(KorvoDngMatrix& field, const KorvoDngMatrix& matrix) {
    field = matrix;
    field.doRound(kMatrixDenominator);
    mFingerprint = {};
}

void KorvoDngCameraProfile::normalizeColorMatrix(KorvoDngMatrix& matrix) {
    if (matrix.isEmpty()) return;
    const double peak = (matrix * PCStoXYZ()).getMaxEntry();
    // A peak of 1.25 scales the matrix by 0.8, while 1.005 lies within the tolerance and leaves it
    // alone. Rounding comes last, so the stored entries are ten-thousandths even after scaling.
    if (peak > 0 && (peak < 1 - kWhiteTolerance || peak > 1 + kWhiteTolerance)) matrix.doScale(1 / peak);
    matrix.doRound(kMatrixDenominator);
}

void KorvoDngCameraProfile::normalizeForwardMatrix(KorvoDngMatrix& matrix) {
    if (matrix.isEmpty()) return;
    // Read from the right, this divides each row by its sum and multiplies it by the matching PCS
    // component. A Y row that sums to 0.9 is thus scaled by 1 / 0.9. A row that sums to zero makes
    // the diagonal matrix singular, and Invert fails.
    matrix = PCStoXYZ().convertDiagonalMatrix() * Invert(responseToNeutral(matrix).convertDiagonalMatrix()) *
             matrix;
}

bool KorvoDngCameraProfile::validForwardMatrix(const KorvoDngMatrix& matrix) {
    if (matrix.isEmpty()) return true;
    // The PCS white has X of about 0.9643, so an X row that sums to 0.97 passes and one that sums
    // to 0.98 does not.
    const KorvoDngVector error = responseToNeutral(matrix) - PCStoXYZ();
    return std::ranges::all_of(error.entries(),
                               [](double entry) { return std::abs(entry) <= kWhiteTolerance; });
}

bool KorvoDngCameraProfile::isValid(uint32_t channels) const {
    // With a single channel the matrices are not examined at all.
    if (channels == 1) return true;
    const auto fits = [&](const KorvoDngMatrix& matrix) {
        return matrix.isEmpty() || matrix.hasShape(3, channels);
    };
    const auto isSound = [&](const KorvoDngMatrix& color, const KorvoDngMatrix& forward,
                             const KorvoDngMatrix& reduction) {
        // The shape test comes first because validForwardMatrix subtracts a three-entry vector,
        // which needs a matrix of three rows.
        return fits(forward) && validForwardMatrix(forward) && fits(reduction) &&
               (color.isEmpty() || (color.hasShape(channels, 3) && isInvertible(color, reduction)));
    };
    // The first colour matrix is required. The second may be empty, but forward and reduction
    // matrices that come with it must still fit.
    return !mColorMatrix1.isEmpty() && isSound(mColorMatrix1, mForwardMatrix1, mReductionMatrix1) &&
           isSound(mColorMatrix2, mForwardMatrix2, mReductionMatrix2);
}

double KorvoDngCameraProfile::convertIlluminantToTemperature(uint32_t illuminant) {
    // Code 17 gives 2850 and code 21 gives 6500; codes past the end of the table, such as 255,
    // give 0.
    return illuminant < std::size(kIlluminantKelvin) ? kIlluminantKelvin[illuminant] : 0;
}

std::unique_ptr<KorvoDngHueSatMap> KorvoDngCameraProfile::getHueSatMapForWhite(
    const KorvoDngXYCoord& white) const {
    if (!mHueSatDeltas1.isUsable()) return nullptr;
    const double kelvin1 = convertIlluminantToTemperature(mCalibrationIlluminant1);
    const double kelvin2 = convertIlluminantToTemperature(mCalibrationIlluminant2);
    // The first map is used alone unless there are two usable maps at known, different
    // temperatures.
    double weight1 = 1;
    if (mHueSatDeltas2.isUsable() && kelvin1 > 0 && kelvin2 > 0 && kelvin1 != kelvin2) {
        // The helper wants the lower temperature first, so its share is complemented when
        // illuminant 1 is the hotter. For 2850 K, 6500 K and a 4000 K scene the first map gets
        // about 0.49; with the illuminants swapped it gets 0.51.
        weight1 = kelvin1 < kelvin2 ? weightOfLowerTemperature(white, kelvin1, kelvin2)
                                    : 1 - weightOfLowerTemperature(white, kelvin2, kelvin1);
    }
    return KorvoDngHueSatMap::interpolate(mHueSatDeltas1, mHueSatDeltas2, weight1);
}

// Here rather than with the negative, which knows nothing of profiles.
double KorvoDngNegative::getTotalBaselineExposure(const KorvoDngCameraProfile* profile) const {
    return mBaselineExposure.getReal64() + (profile ? profile->mBaselineExposureOffset.getReal64() : 0);
}

}  // namespace korvo::dng
