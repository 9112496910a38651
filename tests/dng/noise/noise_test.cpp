/*
 * Runs the noise filters on small synthetic images whose right result is known beforehand: flat
 * areas stay flat, lone spikes disappear and edges stay sharp. Interleaved pictures go through
 * denoised, while planar and mosaic samples are turned into an image and back. The filters work in
 * place throughout, so the expected result is always built or copied before the call. Where a
 * filter may round or average, the comparison allows a small tolerance; elsewhere the match must
 * be exact.
 */
#include "dng/noise/bilateral_filter.h"
#include "dng/noise/median.h"
#include "dng/noise/noise_curves.h"
#include "dng/noise/noise_reduction.h"
#include "support/dng_images.h"
#include "support/guarded_buffer.h"

namespace korvo::dng {
namespace {

using namespace test;

Picture flatPicture(int width, int height, std::array<uint8_t, 3> color) {
    Picture picture = {width, height, 3};
    for (int i = 0; i < width * height; ++i)
        picture.pixels.insert(picture.pixels.end(), color.begin(), color.end());
    return toRgba(picture);
}

// The pixels are copied into a guarded buffer that is both source and target, so the caller's
// picture stays intact for the comparison.
Bytes denoised(const Picture& picture, const CancelFlags& cancel = {}) {
    const GuardedBuffer pixels(picture.pixels);
    KorvoDngNoiseReduction(2).doNoiseReductionBiLateralFilter(cancel, pixels.data(), pixels.data(),
                                                              picture.width, picture.height);
    return pixels.bytes();
}

TEST(DngMedian, EqualsSortingTheSquareWithRepeatedEdges) {
    // The sizes go from a single pixel, where the whole square is repeated edge, through widths
    // just below, at and above 16.
    for (const auto& [width, height] : {std::pair{1, 1}, {2, 7}, {15, 3}, {16, 5}, {17, 6}, {131, 90}}) {
        const GuardedBuffer plane(randomBytes(width * height));
        Picture expected = {width, height, 1};
        for (int i = 0; i < width * height; ++i) {
            std::array<uint8_t, 25> square{};
            for (int k = 0; k < 25; ++k) {
                // k / 5 - 2 and k % 5 - 2 run from -2 to 2, and clamping repeats the outermost row
                // and column. The plane still holds the source here; the filter overwrites it
                // below.
                square[k] = plane[std::clamp(i / width + k / 5 - 2, 0, height - 1) * width +
                                  std::clamp(i % width + k % 5 - 2, 0, width - 1)];
            }
            insertion_sort(square.data(), 25);
            // Index 12 is the middle of the 25 sorted values.
            expected.pixels.push_back(square[12]);
        }
        KorvoDngBilateralFilter::medianFilter(plane.data(), width, height, ArrayType::Uint8, plane.data());
        EXPECT_TRUE(samePixels(plane, expected)) << width << " x " << height;
    }
}

TEST(DngNoiseReduction, KeepsFlatPicturesAtEveryLevel) {
    // The counter is an int because a uint8_t would wrap after 255 and the loop would never end.
    for (int level = 0; level <= UINT8_MAX; ++level) {
        const Picture gray = flatPicture(3, 3, {uint8_t(level), uint8_t(level), uint8_t(level)});
        ASSERT_TRUE(samePixels(denoised(gray), gray)) << level;
    }
    for (const auto& color : {std::array<uint8_t, 3>{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {200, 120, 40}}) {
        const Picture flat = flatPicture(71, 69, color);
        // Strong colours may come back up to 2 off, whereas the grays above must match exactly.
        EXPECT_TRUE(samePixels(denoised(flat), flat, 2));
    }
}

TEST(DngNoiseReduction, RemovesOnlySpikesAboveTheThreshold) {
    Picture picture = flatPicture(20, 12, {100, 100, 100});
    // 120 is exactly 20 above its surroundings and has to survive, so it is part of the expected
    // picture. The spikes added after the copy, 121 and 79, are 21 away and have to go; the second
    // lies in the last column.
    std::fill_n(picture.at(3, 3), 3, 120);
    const Picture expected = picture;
    std::fill_n(picture.at(12, 8), 3, 121);
    std::fill_n(picture.at(19, 5), 3, 79);
    EXPECT_TRUE(samePixels(denoised(picture), expected));

    // With the request flag raised the pixels come back as they were, spikes included.
    int32_t raised = 1;
    EXPECT_TRUE(samePixels(denoised(picture, {.request = &raised}), picture));
}

TEST(DngNoiseReduction, SmoothsNoiseButNotAcrossEdges) {
    const RawSamples noise = randomSamples(150, 70, 1, 3);
    Picture noisy = {150, 70, 1}, clean = noisy;
    for (size_t i = 0; i < noise.values.size(); ++i) {
        // i % 150 is the column, so the edge lies between columns 76 and 77. The two sides differ
        // by 160, and even a little mixing across it would break the tolerance of 1.
        const int level = i % 150 < 77 ? 40 : 200;
        noisy.pixels.push_back(uint8_t(level + noise.values[i]));
        clean.pixels.push_back(uint8_t(level + 4));
    }
    KorvoDngBilateralFilter::bilateralFilter(noisy.pixels.data(), 150, 70, ArrayType::Uint8,
                                             noisy.pixels.data(), 16, 32);
    EXPECT_TRUE(samePixels(noisy, clean, 1));
}

TEST(DngNoiseReduction, FiltersThreePlaneImagesOfOddSize) {
    const RawSamples flat = makeSamples(7, 5, 3, [](int, int, int plane) { return 200 - 70 * plane; });
    RawSamples spiked = flat;
    // The planes are 200, 130 and 60, so the spiked centre still fits into a byte in each of them.
    for (int plane = 0; plane < 3; ++plane) spiked.at(3, 2, plane) += 40;
    KorvoDngImage image = toImage(spiked, kTypeByte);
    KorvoDngNoiseReduction(1).doNoiseReductionBiLateralFilter({}, image, image);
    EXPECT_TRUE(sameSamples(toSamples(image), flat, 2));
}

TEST(DngRawNoiseReduction, EvensOutEachColourByItself) {
    // The levels of the colours lie 20000 apart, so taking in a neighbour of another colour would
    // miss by far more than the tolerance.
    const RawSamples flat =
        makeSamples(15, 13, 1, [](int x, int y, int) { return 10000 + 20000 * cfaColorAt(kRggb, x, y); });
    RawSamples noisy = flat;
    noisy.at(6, 6) += 900;
    noisy.at(14, 1) -= 900;
    KorvoDngNoiseReduction reduction((KorvoDngMosaicInfo()));
    for (const auto method : {KorvoDngNoiseReduction::RawMethod::ClampToNeighbors,
                              KorvoDngNoiseReduction::RawMethod::WeightedMean}) {
        reduction.mRawMethod = method;
        KorvoDngImage image = toImage(noisy);
        reduction.doNoiseReduction(image);
        // Clamping to the neighbours removes a lone outlier completely, while the weighted mean
        // keeps a small share of it.
        EXPECT_TRUE(sameSamples(toSamples(image), flat,
                                method == KorvoDngNoiseReduction::RawMethod::WeightedMean ? 120 : 0));
    }
}

TEST(DngRawNoiseReduction, CurvesPassThroughTheirPoints) {
    const KorvoDngHVScurve unseen(0.3F, 0.7F, 0.5F);
    const KorvoDngNLWeightCurve weight(0.2F, 0.6F);
    for (const auto& [x, y] : {std::pair{0.0, 0.7}, {0.25, 0.5}, {0.5, 0}, {1, 0.4}})
        EXPECT_NEAR(unseen.evaluate(x), y, 1e-6);
    // The weight is still full below 0.2, one half midway at 0.4 and gone beyond 0.6.
    for (const auto& [x, y] : {std::pair{0.1, 1.0}, {0.4, 0.5}, {0.7, 0}})
        EXPECT_NEAR(weight.evaluate(x), y, 1e-6);
}

}  // namespace
}  // namespace korvo::dng
