/*
 * Checks the colour side of the decoder in pieces, from single curves up to whole pixel kernels.
 * Curves are tested directly and through the lookup table built from them, and colour spaces
 * through their matrices and ICC profiles. White points are then followed through temperature,
 * colour spec and camera profile, where two calibrations are blended for a given white. The
 * kernels take small hand-computed inputs, so the expected numbers can be traced by hand. The
 * tests share no state beyond the curve and colour space singletons reached through GET().
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dng/color/camera_profile.h"
#include "dng/color/chromaticity.h"
#include "dng/color/color_space.h"
#include "dng/color/color_spec.h"
#include "dng/color/curves.h"
#include "dng/color/kernels.h"
#include "dng/container/camera_profile_info.h"
#include "dng/container/negative.h"
#include "dng/container/stream.h"
#include "dng/metadata/xmp_printer.h"
#include "support/files.h"

namespace korvo::dng {
namespace {

// EXIF light source codes, the form in which a profile names its calibration illuminants. The
// tests put D65 first and tungsten second, so the first calibration is the one with the higher
// temperature.
constexpr uint32_t kTungsten = 17;
constexpr uint32_t kD65 = 21;

TEST(DngCurves, EveryCurveRisesAndHasItsInverse) {
    const KorvoDngFunctionExposureTone darker(-1);
    const KorvoDng1dFunction* curves[] = {
        &KorvoDngFunctionGammaEncode_sRGB::GET(), &KorvoDngFunctionGammaEncode_1_8::GET(),
        &KorvoDngFunctionGammaEncode_2_2::GET(), &KorvoDngToneCurveArc3Default::GET(), &darker};
    for (const KorvoDng1dFunction* curve : curves) {
        EXPECT_NEAR(curve->evaluate(1), 1, 1e-12);
        for (int i = 1; i <= 2048; ++i) {
            const double x = i / 2048.0;
            // Strict growth between neighbouring steps is what makes an inverse possible; a flat
            // stretch would map several inputs to one output.
            ASSERT_GT(curve->evaluate(x), curve->evaluate(x - 1 / 2048.0)) << x;
            ASSERT_NEAR(curve->evaluate(curve->evaluateInverse(x)), x, 3e-5) << x;
        }
    }
    // One stop darker halves the low values, yet the loop above requires 1 to stay at 1, so the
    // curve is not a plain scaling.
    EXPECT_EQ(darker.evaluate(0.25), 0.125);
}

TEST(DngCurves, TheToneCurveHoldsItsFixedEntries) {
    const std::tuple<int, float, float> entries[] = {{0, 0, 0},
                                                     {1, 0.00078f, 0.00121f},
                                                     {128, 0.25961f, 0.07152f},
                                                     {768, 0.93986f, 0.43434f},
                                                     {1023, 0.99987f, 0.99291f}};
    for (const auto& [index, forward, inverse] : entries) {
        // Arguments that are multiples of 1/1024 fall exactly on table entries, so nothing is
        // interpolated and exact comparison is right. Index 128 stands for 0.125, for example.
        EXPECT_EQ(KorvoDngToneCurveArc3Default::GET().evaluate(index / 1024.0), forward);
        EXPECT_EQ(KorvoDngToneCurveArc3Default::GET().evaluateInverse(index / 1024.0), inverse);
    }
}

TEST(DngCurves, ATableFollowsItsFunctionAndRefusesArgumentsFarOutside) {
    const auto& srgb = KorvoDngFunctionGammaEncode_sRGB::GET();
    for (const bool subdivide : {false, true}) {
        KorvoDng1dTable table;
        table.initialize(srgb, subdivide);
        std::array<uint16_t, 65536> codes;
        table.expand16(codes);
        // 65535 is 51 * 1285, so this step visits both the first and the last code.
        for (uint32_t code = 0; code < codes.size(); code += 51) {
            ASSERT_NEAR(table.interpolate(float(code) / 65535), srgb.evaluate(code / 65535.0), 5e-5);
            ASSERT_NEAR(codes[code], 65535 * srgb.evaluate(code / 65535.0), 4);
        }
        // A slight overshoot, as rounding can cause, is clamped to the end of the table, while
        // 1.001 is already refused.
        EXPECT_EQ(table.interpolate(1.0001f), 1);
        // NAN is neither below 0 nor above 1, so a range check that looks only for those two cases
        // would let it through to the table index.
        for (const float outside : {1.001f, -0.001f, NAN}) {
            EXPECT_THROW(table.interpolate(outside), KorvoDngException);
            // Only the third lane is out of range, and that alone must make the whole vector
            // throw.
            EXPECT_THROW(table.interpolate(simd::make<float>(0, 1, outside, 0.5)), KorvoDngException);
        }
    }
}

TEST(DngColorSpaces, EachProfileIsReadByAnIndependentTool) {
    const std::tuple<const KorvoDngColorSpace&, std::string, uint32_t> spaces[] = {
        {KorvoDngSpace_sRGB::GET(), "sRGB IEC61966-2.1", 3144},
        {KorvoDngSpace_AdobeRGB::GET(), "Adobe RGB (1998)", 560},
        {KorvoDngSpace_ColorMatch::GET(), "ColorMatch RGB", 560},
        {KorvoDngSpace_ProPhoto::GET(), "ProPhoto RGB", 940},
        {KorvoDngSpace_GrayGamma18::GET(), "Gray Gamma 1.8", 408},
        {KorvoDngSpace_GrayGamma22::GET(), "Gray Gamma 2.2", 408}};
    uint32_t size;
    const uint8_t* data;
    for (const auto& [space, name, expectedSize] : spaces) {
        EXPECT_TRUE((space.mMatrixFromPCS * space.mMatrixToPCS).isAlmostIdentity(1e-12));
        // Fatal on failure, since size and data have no values until this call sets them.
        ASSERT_TRUE(space.resetICCProfile(size, data));
        EXPECT_EQ(size, expectedSize);
        // The profile goes to the tool through standard input. Asking for warnings too means that
        // a complaint would add a line and break the comparison with the bare name.
        EXPECT_EQ(test::toText(test::run("exiftool -s3 -ProfileDescription -Warning -", {data, size})),
                  name + "\n");
    }
    EXPECT_FALSE(KorvoDngSpace_fakeRGB::GET().resetICCProfile(size, data));
}

TEST(DngWhite, TemperaturesOfTheStandardIlluminants) {
    // The third white is standard illuminant A, which lies almost on the black body curve and so
    // has a tint near 0. The two daylight whites lie off it, with tints near 10.
    const std::tuple<KorvoDngXYCoord, double, double> whites[] = {
        {{0.3127, 0.3290}, 6503.7, 9.77}, {PCStoXY(), 5000.7, 9.56}, {{0.4476, 0.4074}, 2854.9, -0.06}};
    for (const auto& [white, kelvin, tint] : whites) {
        KorvoDngTemperature found;
        found.set_xy_coord(white);
        EXPECT_NEAR(found.temperature, kelvin, 0.06);
        EXPECT_NEAR(found.tint, tint, 0.006);
        EXPECT_NEAR(found.get_xy_coord().x, white.x, 1e-4);
        EXPECT_NEAR(found.get_xy_coord().y, white.y, 1e-4);
    }
}

TEST(DngWhite, TheCamerasNeutralDevelopsToTheConnectionWhite) {
    KorvoDngNegative negative;
    negative.mColorChannels = 3;
    negative.mAnalogBalance = KorvoDngVector3(1.1, 1, 1.2);
    KorvoDngCameraProfile profile;
    // A profile without any colour matrix cannot be turned into a spec.
    EXPECT_THROW(KorvoDngColorSpec(negative, &profile), KorvoDngException);
    profile.mCalibrationIlluminant1 = kD65;
    profile.mCalibrationIlluminant2 = kTungsten;
    profile.setColorMatrix1(KorvoDngMatrix3x3(0.67, -0.06, -0.1, -0.43, 1.25, 0.2, -0.09, 0.22, 0.57));
    profile.setColorMatrix2(KorvoDngMatrix3x3(0.75, -0.16, -0.05, -0.36, 1.15, 0.25, -0.04, 0.12, 0.68));

    // The empty matrix makes the spec work from the colour matrices alone; the second round
    // supplies a forward matrix. Both have to take the neutral to the same white.
    for (const KorvoDngMatrix& forward : {KorvoDngMatrix(), KorvoDngSpace_sRGB::GET().mMatrixToPCS}) {
        profile.setForwardMatrix1(forward);
        KorvoDngColorSpec spec(negative, &profile);
        // This white is about 2200 K, warmer than tungsten, so the blend stops at the second
        // matrix instead of extrapolating.
        EXPECT_EQ(spec.findXYZtoCamera({0.5, 0.41}),
                  negative.mAnalogBalance.convertDiagonalMatrix() * profile.mColorMatrix2);

        const KorvoDngVector3 neutral(0.6, 1, 0.55);
        // The white must be set before the calls below, which take no white and answer for the
        // current one. Finding the white from the neutral and then asking for the camera white has
        // to return the neutral.
        spec.setWhiteXY(spec.doNeutralToXY(neutral));
        EXPECT_LT(getDistance(spec.getCameraWhite(), neutral), 1e-5);
        EXPECT_LT(getDistance(spec.getCameraToPCS() * neutral, PCStoXYZ()), 1e-5);
    }
}

TEST(DngProfile, ReadsMapsWithoutTheirGrayColumnAndBlendsThemByTemperature) {
    const float file[] = {0, /* map 1 */ 10, 1, 2, /* map 2 */ 20, 1, 2};
    KorvoDngStream stream(reinterpret_cast<const char*>(file), sizeof file);
    KorvoDngCameraProfileInfo info;
    info.mCalibrationIlluminant1 = kD65;
    info.mCalibrationIlluminant2 = kTungsten;
    info.mColorMatrix1 = info.mColorMatrix2 = KorvoDngMatrix3x3(1, 1, 1);
    info.mHueSatMapHues = info.mHueSatMapVals = 1;
    info.mHueSatMapSats = 2;
    // One float of padding puts the first map at byte 4, and its three floats put the second at 4
    // + 12 = 16. The count is 3, not 6, because the two saturation divisions include the gray one,
    // which is not stored.
    info.mHueSatMapData1Offset = 4;
    info.mHueSatMapData2Offset = 16;
    info.mHueSatMapData1Count = info.mHueSatMapData2Count = 3;

    KorvoDngCameraProfile profile;
    profile.parse(stream, info);
    KorvoDngHueSatMap::HSBModify gray;
    profile.getHueSatMapForWhite(PCStoXY())->getDelta(0, 0, 0, gray);
    // The blend is linear in inverse temperature. For 5000 K between 6500 K and 2850 K the first
    // map weighs (1/2850 - 1/5000) / (1/2850 - 1/6500), about 0.766. The gray entry takes over the
    // hue shift of its coloured neighbour but keeps a value scale of 1.
    EXPECT_NEAR(gray.hueShift, 0.766 * 10 + 0.234 * 20, 0.01);
    EXPECT_FLOAT_EQ(gray.valScale, 1);

    info.mHueSatMapHues = 100'000'000;  // more than the file holds
    EXPECT_THROW(profile.parse(stream, info), KorvoDngException);
}

TEST(DngKernels, AHueShiftTurnsTheColourAndWildEntriesDoNoHarm) {
    // Red has hue 0. Turned by 90 degrees it becomes (0.5, 1, 0); turned by -30 with half the
    // saturation it becomes (1, 0.5, 0.75). A shift too large to be an angle leaves red as it was,
    // and NAN gives black.
    const std::pair<KorvoDngHueSatMap::HSBModify, std::array<float, 3>> cases[] = {
        {{90, 1, 1}, {0.5, 1, 0}},
        {{-30, 0.5, 1}, {1, 0.5, 0.75}},
        {{1e30f, 1, 1}, {1, 0, 0}},
        {{NAN, NAN, NAN}, {0, 0, 0}}};
    for (const auto& [modify, expected] : cases) {
        KorvoDngHueSatMap map;
        map.setDivisions(1, 2, 1);
        // Pure red has saturation 1, so it falls entirely on the last of the two saturation
        // divisions, the one set here.
        map.setDeltaKnownWriteable(0, 1, 0, modify);
        float red[] = {1, 0, 0};
        doBaselineHueSatMap(red, red, 1, map, nullptr, nullptr, 3);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(red[i], expected[i], 1e-6) << modify.hueShift;
    }
}

TEST(DngKernels, AMapIsBlendedAlongAllThreeAxesAndAroundTheHueCircle) {
    KorvoDngHueSatMap map;
    map.setDivisions(6, 3, 3);
    for (uint32_t i = 0; i < 6 * 3 * 3; ++i) {
        const uint32_t sat = i % 3, hue = i / 3 % 6, val = i / 18;
        // The scale is linear along each axis, with weights 1, 10 and 30, so a correct blend can
        // be worked out by hand and a mixed-up axis shows in the result.
        map.setDeltaKnownWriteable(hue, sat, val, {0, 1, float(hue + 10 * sat + 30 * val) / 100});
    }
    // Hue 5.75 is a quarter of division 5 and the rest of 0; saturation 0.75 lies at 1.5 and value 0.8
    // at 1.6.
    const std::array<float, 3> before = {0.8f, 0.2f, 0.35f};
    std::array<float, 3> after{};
    doBaselineHueSatMap(before.data(), after.data(), 1, map, nullptr, nullptr, 3);
    // The largest channel is 0.8 and the spread 0.6, so the saturation is 0.75, and the hue is
    // (0.2 - 0.35) / 0.6 = -0.25, which wraps to 5.75. The scale is 0.6425, and it applies to all
    // three channels alike because hue and saturation are left unchanged.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i], before[i] * (1.25 + 15 + 48) / 100, 1e-6);
}

TEST(DngKernels, QuantisingClipsAndRoundsAtAnySteps) {
    const float values[] = {0.998f, 0.999f, 1, -0.1f, 1.7f, NAN, 0.5f, 0, NAN};
    std::array<uint8_t, 9> codes;
    // 0.998 * 255 = 254.49 rounds down and 0.5 * 255 = 127.5 rounds up. Values outside 0 to 1 are
    // clipped, and NAN becomes 0.
    DoCopyAreaR32_8(values, codes.data(), {1, 3, 3}, {0, 3, 1}, {0, 3, 1}, 255);
    EXPECT_EQ(codes, (std::array<uint8_t, 9>{254, 255, 255, 0, 255, 0, 128, 0, 0}));
    // Swapping the last two target steps writes rows as columns, so the same codes come out
    // transposed.
    DoCopyAreaR32_8(values, codes.data(), {1, 3, 3}, {0, 3, 1}, {0, 1, 3}, 255);
    EXPECT_EQ(codes, (std::array<uint8_t, 9>{254, 0, 128, 255, 255, 0, 255, 0, 0}));
}

TEST(DngKernels, XmpIsPrintedLineByLine) {
    // The length is passed because the text contains a zero byte, at which a C string would end.
    KorvoDngStream stream("ab\r\nc\310\0d", 8);
    testing::internal::CaptureStdout();
    printXMP(stream, 8);
    // The carriage return and the line feed each end a line, hence the empty one between. The byte
    // above ASCII is printed as an octal escape, and output stops at the zero byte, so the d is
    // not shown.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "XMP: ab\nXMP: \nXMP: c\\310\n");
}

}  // namespace
}  // namespace korvo::dng
