/*
 * Renders a small picture through KorvoDngRender and compares the bytes with a slow model of the
 * same steps, or with a second rendering that ought to look alike. Tests first change the
 * fixture's negative and profile and then call render(), which builds a new renderer from both
 * each time. model() sees neither of them and must be told the exposure.
 */
#include "dng/color/render.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dng/color/camera_profile.h"
#include "dng/color/curves.h"
#include "dng/container/negative.h"
#include "support/picture.h"

namespace korvo::dng {
namespace {

using test::Bytes;
using test::Picture;

// A camera whose channels are linear sRGB, seen under the connection white.
class DngRender : public testing::Test {
protected:
    DngRender() {
        negative.mColorChannels = 3;
        negative.mShadowScale = {1, 1};
        negative.mCameraWhiteXY = PCStoXY();
        // A color matrix leads from the connection space to the camera, so the matrix out of PCS
        // belongs here, not its inverse.
        profile.setColorMatrix1(KorvoDngSpace_sRGB::GET().mMatrixFromPCS);
    }

    Bytes render(const Picture& linear, uint32_t pixelType = kTypeShort) const {
        KorvoDngImage image(boundsOfSize(linear.height, linear.width), linear.channels, pixelType);
        for (size_t i = 0; i < linear.pixels.size(); ++i) {
            // 255 * 257 is 65535, so white fills the 16 bits and a sample of 60 becomes 15420. The
            // flat index needs rows without gaps between them.
            if (pixelType == kTypeShort) image.view.at<uint16_t>(0, 0)[i] = linear.pixels[i] * 257;
            if (pixelType == kTypeFloat) image.view.at<float>(0, 0)[i] = float(linear.pixels[i]) / 255;
        }
        const auto result = KorvoDngRender(negative, &profile).doRender(image, {});
        const uint8_t* first = result->view.at<uint8_t>(0, 0);
        return {first, first + linear.width * linear.height * 3};
    }

    // The same development in double precision, without tables.
    static Bytes model(const Picture& linear, double exposure) {
        const KorvoDngMatrix toWorking =
            KorvoDngSpace_ProPhoto::GET().mMatrixFromPCS * KorvoDngSpace_sRGB::GET().mMatrixToPCS;
        // Exposure 1 puts the ramp's white at 0.5. A negative exposure leaves it at 1 and acts
        // only through KorvoDngFunctionExposureTone.
        const KorvoDngFunctionExposureRamp ramp(std::exp2(-std::max(exposure, 0.0)), 0.005, 0.005);
        const auto tone = [&](double x) {
            return KorvoDngToneCurveArc3Default::GET().evaluate(
                KorvoDngFunctionExposureTone(exposure).evaluate(x));
        };
        Bytes result;
        for (const uint8_t* pixel = linear.pixels.data();
             pixel != linear.pixels.data() + linear.pixels.size(); pixel += 3) {
            KorvoDngVector color = (1 / 255.0) * (toWorking * KorvoDngVector3(pixel[0], pixel[1], pixel[2]));
            for (double& c : color.entries()) c = ramp.evaluate(c);
            // Only the extremes go through the curve; the middle channel keeps its relative place.
            // With 0.2, 0.3 and 0.6 it stays a quarter of the way from low to high. Equal channels
            // would divide by zero, hence the test for high > low.
            const double low = color.getMinEntry(), high = color.getMaxEntry();
            for (double& c : color.entries())
                c = tone(low) + (high > low ? (tone(high) - tone(low)) * (c - low) / (high - low) : 0);
            // The working space is wider than sRGB, so values can leave 0 to 1 here and are
            // clipped before the gamma curve.
            color = Invert(toWorking) * color;
            for (const double c : color.entries()) {
                result.push_back(
                    uint8_t(255 * KorvoDngFunctionGammaEncode_sRGB::GET().evaluate(clipToUnit(c)) + 0.5));
            }
        }
        return result;
    }

    KorvoDngNegative negative;
    KorvoDngCameraProfile profile;
    const Picture scene = test::samplePicture(37, 21);
};

TEST_F(DngRender, MatchesADoublePrecisionModelFromIntegersAndFloats) {
    for (const int exposure : {-1, 0, 1}) {
        negative.mBaselineExposure = {exposure, 1};
        EXPECT_TRUE(test::sameBytes(render(scene), model(scene, exposure), 1)) << exposure;
        EXPECT_TRUE(test::sameBytes(render(scene, kTypeFloat), model(scene, exposure), 1)) << exposure;
    }
}

TEST_F(DngRender, NeutralMapsChangeNothingInEitherEncoding) {
    const Bytes plain = render(scene);
    for (const uint32_t vals : {1, 4}) {
        KorvoDngHueSatMap map;
        map.setDivisions(6, 3, vals);
        // Saturation runs fastest, then hue, then value: i = 25 is hue 2, saturation 1, value 1.
        // The delta is no hue shift and two factors of 1.
        for (uint32_t i = 0; i < 18 * vals; ++i)
            map.setDeltaKnownWriteable(i / 3 % 6, i % 3, i / 18, {0, 1, 1});
        profile.mHueSatDeltas1 = profile.mLookTable = map;
        profile.mLookTableEncoding = 1;
        EXPECT_TRUE(test::sameBytes(render(scene), plain, 1)) << vals;
    }
}

TEST_F(DngRender, AFourthChannelThatRepeatsGreenChangesNothing) {
    const Bytes expected = render(scene);
    Picture fourChannels = {scene.width, scene.height, 4};
    for (const uint8_t* pixel = scene.at(0, 0); pixel != scene.at(0, 0) + scene.pixels.size(); pixel += 3)
        fourChannels.pixels.insert(fourChannels.pixels.end(), {pixel[0], pixel[1], pixel[2], pixel[1]});
    negative.mColorChannels = 4;
    // The left factor copies the three rows and appends the green one again, which gives a 4 by 3
    // matrix.
    profile.setColorMatrix1(KorvoDngMatrix(4, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0}) *
                            profile.mColorMatrix1);
    EXPECT_TRUE(test::sameBytes(render(fourChannels), expected, 1));
    // The second row takes green from the fourth channel instead of the second, which must make no
    // difference as both hold the same samples.
    profile.setReductionMatrix1(KorvoDngMatrix(3, 4, {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0}));
    EXPECT_TRUE(test::sameBytes(render(fourChannels), expected, 1));
}

TEST_F(DngRender, OnePlaneIsGrayAndOtherCountsMustFitTheCamera) {
    EXPECT_THROW(render(test::samplePicture(4, 4, 4)), KorvoDngException);
    negative.mColorChannels = 1;
    EXPECT_THROW(render(scene), KorvoDngException);
    EXPECT_TRUE(test::sameBytes(render({1, 1, 1, {60}}), model({1, 1, 3, {60, 60, 60}}, 0), 1));
}

}  // namespace
}  // namespace korvo::dng
