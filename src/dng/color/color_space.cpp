/*
 * Sets up the standard colour spaces, giving them an encoding curve, matrices to and from the PCS
 * and, where defined, an ICC profile. The constructor looks up the definition, derives both
 * matrices from its primaries or as gray, and builds the profile from the finished matrix and
 * curve. resetICCProfile then lends out the stored bytes.
 */
#include "dng/color/color_space.h"

#include <optional>

#include "dng/color/chromaticity.h"
#include "dng/color/curves.h"
#include "dng/color/icc_profile.h"

namespace korvo::dng {
namespace {

constexpr KorvoDngXYCoord kD50 = PCStoXY();
constexpr KorvoDngXYCoord kD65 = {0.3127, 0.3290};

struct Definition {
    std::optional<KorvoDngMatrix3x3> primaries;  // rows X, Y, Z; none for gray
    // A reference, whose address the colour space keeps after this struct is gone, so the curve
    // must outlive both.
    const KorvoDng1dFunction& gamma;
    std::optional<IccDescription> profile;
};

Definition definitionOf(StandardSpace space) {
    using Primaries = KorvoDngMatrix3x3;
    const Primaries srgb(0.4361, 0.3851, 0.1431, 0.2225, 0.7169, 0.0606, 0.0139, 0.0971, 0.7141);
    const Primaries adobeRgb(0.6097, 0.2053, 0.1492, 0.3111, 0.6257, 0.0632, 0.0195, 0.0609, 0.7446);
    const Primaries colorMatch(0.5094, 0.3208, 0.1339, 0.2749, 0.6581, 0.067, 0.0243, 0.1087, 0.6919);
    const Primaries proPhoto(0.7977, 0.1352, 0.0313, 0.288, 0.7119, 0.0001, 0.0, 0.0, 0.8249);
    const auto& gamma18 = KorvoDngFunctionGammaEncode_1_8::GET();
    const auto& gamma22 = KorvoDngFunctionGammaEncode_2_2::GET();

    using enum StandardSpace;
    switch (space) {
        case Srgb:
            return {srgb, KorvoDngFunctionGammaEncode_sRGB::GET(), {{"sRGB IEC61966-2.1", 3144, kD65, 0}}};
        case AdobeRgb: return {adobeRgb, gamma22, {{"Adobe RGB (1998)", 560, kD65, 2.2}}};
        case ColorMatch: return {colorMatch, gamma18, {{"ColorMatch RGB", 560, kD50, 1.8}}};
        case ProPhoto: return {proPhoto, gamma18, {{"ProPhoto RGB", 940, kD50, 1.8}}};
        case GrayGamma18: return {{}, gamma18, {{"Gray Gamma 1.8", 408, kD50, 1.8}}};
        case GrayGamma22: return {{}, gamma22, {{"Gray Gamma 2.2", 408, kD50, 2.2}}};
        // Leaves the switch for the return below: the Adobe RGB primaries with a linear curve and
        // no profile.
        case FakeRgb: break;
    }
    return {adobeRgb, KorvoDng1dIdentity::GET(), {}};
}

}  // namespace

KorvoDngColorSpace::KorvoDngColorSpace(StandardSpace space) {
    const Definition definition = definitionOf(space);
    gamma_ = &definition.gamma;
    definition.primaries ? setMatrixToPCS(*definition.primaries) : setMonochrome();
    // Must follow the matrix setup, because the profile is built from mMatrixToPCS.
    if (definition.profile) profile_ = buildIccProfile(*definition.profile, mMatrixToPCS, *gamma_);
}

bool KorvoDngColorSpace::resetICCProfile(uint32_t& size, const uint8_t*& data) const {
    size = static_cast<uint32_t>(profile_.size());
    // The pointer leads into profile_, so it is valid only while this colour space lives and its
    // profile is unchanged. Without a profile the caller gets null, size 0 and false.
    data = profile_.empty() ? nullptr : profile_.data();
    return data != nullptr;
}

void KorvoDngColorSpace::setMatrixToPCS(const KorvoDngMatrix3x3& matrix) {
    // Equal RGB of 1 gives the row sums. The published primaries have four decimals, so the sums
    // miss the PCS white slightly: the X row of ProPhoto adds up to 0.9642 against about 0.9643.
    // Scaling the rows makes neutral RGB land on that white.
    const KorvoDngVector white = matrix * KorvoDngVector3(1, 1, 1);
    const KorvoDngVector3 wanted = PCStoXYZ();
    mMatrixToPCS =
        KorvoDngMatrix3x3(wanted[0] / white[0], wanted[1] / white[1], wanted[2] / white[2]) * matrix;
    // Inverts the scaled matrix, not the argument, so that the two directions agree.
    mMatrixFromPCS = Invert(mMatrixToPCS);
}

void KorvoDngColorSpace::setMonochrome() {
    mMatrixToPCS = PCStoXYZ().convertColumnMatrix();
    // Takes Y as the gray value. The PCS white has Y = 1, so gray 0.5 goes to half that white and
    // comes back as 0.5.
    mMatrixFromPCS = KorvoDngMatrix(1, 3, {0, 1, 0});
}

}  // namespace korvo::dng
