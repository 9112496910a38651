/*
 * Checks how a one-plane mosaic becomes an image with a plane for each colour, at full size or
 * scaled down. mosaicOf() turns rows of colour letters into a KorvoDngMosaicInfo, and demosaic()
 * takes it through postParse(), getDstSize() and interpolate(). Random input is compared with a
 * slow, direct computation, while flat input shows whether the weights add up to one and whether
 * colours leak into each other.
 */
#include "dng/pipeline/bilinear_pattern.h"
#include "support/dng_images.h"

namespace korvo::dng {
namespace {

using namespace test;

const CfaRows kFourColors = {"RG", "CB"};
// One red and one blue among nine, so most positions have no sample of those colours next to them
// in every direction.
const CfaRows kSparse = {"RGG", "GBG", "GGG"};

KorvoDngMosaicInfo mosaicOf(const CfaRows& cfa, uint32_t layout = kLayoutRectangular) {
    KorvoDngMosaicInfo mosaic = {.mPatternSize = {int(cfa.size()), int(cfa[0].size())},
                                 .mColorPlanes = cfa == kFourColors ? 4U : 3U,
                                 .mPlaneColor = {0, 1, 2, 3},
                                 .mCFALayout = layout};
    makeSamples(mosaic.mPatternSize.h, mosaic.mPatternSize.v, 1,
                [&](int x, int y, int) { return mosaic.mPattern[y][x] = cfaColorAt(cfa, x, y); });
    return mosaic;
}

RawSamples demosaic(KorvoDngMosaicInfo mosaic, const RawSamples& raw, uint32_t type = kTypeShort,
                    const KorvoDngPoint& downScale = kFullSize, std::optional<KorvoDngPoint> size = {}) {
    const KorvoDngImage src = toImage(raw, type);
    mosaic.postParse({}, src);
    // A given size replaces the computed one, so the step between output pixels need not equal
    // downScale.
    size = size.value_or(mosaic.getDstSize(downScale));
    KorvoDngImage dst({0, 0, size->v, size->h}, mosaic.mColorPlanes, type);
    mosaic.interpolate({}, src, dst, downScale, 0, nullptr);
    return toSamples(dst);
}

// Planes get 65535, 45534, 25533 and 5532. They are far enough apart to expose a sample taken for
// the wrong colour, and the first leaves no headroom for weights that add up to too much.
double flatLevel(int plane) { return 65535 - 20001 * plane; }

RawSamples flatMosaic(const CfaRows& cfa, int width, int height) {
    return makeSamples(width, height, 1, [&](int x, int y, int) { return flatLevel(cfaColorAt(cfa, x, y)); });
}

testing::AssertionResult isFlat(const RawSamples& result) {
    return sameSamples(result, makeSamples(result.width, result.height, result.planes,
                                           [](int, int, int p) { return flatLevel(p); }));
}

TEST(DngDemosaic, BayerIsTheMeanOfTheNearestSamplesMirroredAtTheEdges) {
    for (const CfaRows& cfa : {kRggb, CfaRows{"GR", "BG"}, CfaRows{"GB", "RG"}, CfaRows{"BG", "GR"}}) {
        for (const auto& [width, height] : {std::pair{2, 2}, {5, 3}, {75, 10}}) {
            const RawSamples raw = randomSamples(width, height);
            // Reflects about the edge sample without repeating it: in a width of 5, column -1
            // becomes 1 and column 5 becomes 3. That keeps odd and even columns apart, so a
            // mirrored neighbour has the colour the pattern wants there.
            const auto mirrored = [](int i, int size) { return i < 0 ? 1 : i == size ? size - 2 : i; };
            RawSamples expected = makeSamples(width, height, 3, [&](int x, int y, int plane) {
                if (cfaColorAt(cfa, x, y) == plane) return raw.at(x, y);
                double sum = 0;
                int count = 0;
                // Walks the 3 x 3 neighbourhood. Mirrored samples count each time they are met: in
                // a 2 x 2 image, all four diagonal neighbours of the corner are the same sample,
                // and the mean is that sample.
                for (int i = 0; i < 9; ++i) {
                    const int nearX = mirrored(x + i % 3 - 1, raw.width),
                              nearY = mirrored(y + i / 3 - 1, raw.height);
                    if (cfaColorAt(cfa, nearX, nearY) != plane) continue;
                    sum += raw.at(nearX, nearY);
                    ++count;
                }
                return sum / count;
            });
            EXPECT_TRUE(sameSamples(demosaic(mosaicOf(cfa), raw, kTypeFloat), expected)) << cfa[0];
            for (double& value : expected.values) value = std::round(value);
            EXPECT_TRUE(sameSamples(demosaic(mosaicOf(cfa), raw), expected)) << cfa[0];
        }
    }
}

TEST(DngDemosaic, AFlatColourStaysFlatInEveryPatternAndLayout) {
    for (const CfaRows& cfa : {kSixBySix, kFourColors, kSparse}) {
        // One pixel is left out on each side, so only the interior of these larger patterns is
        // held to the exact level.
        EXPECT_TRUE(isFlat(crop(demosaic(mosaicOf(cfa), flatMosaic(cfa, 29, 23)), {1, 1, 22, 28}))) << cfa[0];
    }
    for (uint32_t layout = kLayoutStaggeredA; layout <= kLayoutStaggeredH; ++layout) {
        const RawSamples result = demosaic(mosaicOf(kRggb, layout), flatMosaic(kRggb, 14, 12));
        // The comparisons rely on the layout constants being consecutive: A and B double the
        // height, C and D the width, and the rest keep the size.
        EXPECT_EQ(result.height, layout <= kLayoutStaggeredB ? 24 : 12);
        EXPECT_EQ(result.width, layout == kLayoutStaggeredC || layout == kLayoutStaggeredD ? 28 : 14);
        EXPECT_TRUE(isFlat(result)) << "layout " << layout;
    }
}

TEST(DngDemosaic, AnImageSmallerThanThePatternReadsOnlyItself) {
    for (const auto& [width, height] : {std::pair{1, 1}, {1, 9}, {9, 1}, {2, 2}}) {
        for (const KorvoDngPoint scale : {kFullSize, {3, 3}}) {
            for (const double value :
                 demosaic(mosaicOf(kSparse), flatSamples(width, height, 77), kTypeShort, scale).values) {
                // Where a scaled-down cell holds no sample of a colour, 0 is accepted. Any other
                // value would have come from outside the image.
                EXPECT_TRUE(value == 77 || (value == 0 && scale != kFullSize));
            }
        }
    }
}

TEST(DngDemosaic, DistantSamplesAreWeightedBilinearly) {
    const auto pattern = std::make_unique<KorvoDngBilinearPattern>();
    pattern->doCalculate(mosaicOf(kSparse), 0, 100, 1);
    std::vector<std::pair<ptrdiff_t, int>> taps;
    for (const auto& tap : pattern->row(1)[1].taps()) taps.emplace_back(tap.offset, tap.weight16);
    // Red repeats every 3 pixels from the corner, so from row 1, column 1 it is found 1 back or 2
    // ahead each way. With a row step of 100 the offsets are -100 - 1, -100 + 2, 200 - 1 and 200 +
    // 2. The weights are 4/9, 2/9, 2/9 and 1/9 of 256, rounded, and still add up to 256.
    EXPECT_EQ(taps, (decltype(taps){{-101, 114}, {-98, 57}, {199, 57}, {202, 28}}));
}

TEST(DngDemosaic, RefusesPatternsThatCannotBeInterpolated) {
    const RawSamples raw = randomSamples(8, 8);
    // This pattern has no blue, although three planes are asked for.
    EXPECT_EQ(errorOf([&] { demosaic(mosaicOf({"RG", "GR"}), raw); }), KORVO_DNG_ERROR_BAD_FORMAT);
    for (const uint32_t layout : {0U, 10U}) {
        EXPECT_EQ(errorOf([&] { demosaic(mosaicOf(kRggb, layout), raw); }), KORVO_DNG_ERROR_UNKNOWN);
    }
}

TEST(DngDownScale, HalfSizeAveragesEachBayerCell) {
    const RawSamples raw = randomSamples(14, 10);
    const RawSamples expected = makeSamples(7, 5, 3, [&](int x, int y, int plane) {
        if (plane == 1) return (raw.at(2 * x + 1, 2 * y) + raw.at(2 * x, 2 * y + 1)) / 2;
        // plane / 2 is 0 for red and 1 for blue, which selects the top left or the bottom right
        // sample of the cell.
        return raw.at(2 * x + plane / 2, 2 * y + plane / 2);
    });
    EXPECT_TRUE(sameSamples(demosaic(mosaicOf(kRggb), raw, kTypeFloat, {2, 2}), expected));
    EXPECT_TRUE(sameSamples(
        demosaic(mosaicOf(kRggb), raw, kTypeShort, {2, 2}),
        makeSamples(7, 5, 3, [&](int x, int y, int p) { return std::round(expected.at(x, y, p)); })));
}

// At 31 x 25 pixels, the output steps by about 1.6 source pixels, so cells do not line up with the
// 2 x 2 pattern. In the last check, the whole mosaic goes into one pixel: 90000 red samples of
// 65535 add up to about 5.9e9, above the 32-bit limit of about 4.29e9.
TEST(DngDownScale, AFlatColourStaysFlatAtAnySize) {
    EXPECT_TRUE(isFlat(demosaic(mosaicOf(kRggb), flatMosaic(kRggb, 51, 41), kTypeShort, {2, 2}, {{25, 31}})));
    EXPECT_TRUE(isFlat(demosaic(mosaicOf(kSixBySix), flatMosaic(kSixBySix, 51, 41), kTypeShort, {3, 3})));
    // One cell's sum does not fit in 32 bits.
    EXPECT_TRUE(
        isFlat(demosaic(mosaicOf(kRggb), flatMosaic(kRggb, 600, 600), kTypeShort, {64, 64}, {{1, 1}})));
}

// Going from 40 to 20 pixels is a step of 2, so cells for a scale of 64 must come out no larger
// than those for 8.
TEST(DngDownScale, CellsStaySmallWhenTheDownScaleIsExaggerated) {
    const RawSamples raw = randomSamples(40, 40);
    EXPECT_TRUE(sameSamples(demosaic(mosaicOf(kSparse), raw, kTypeShort, {64, 64}, {{20, 20}}),
                            demosaic(mosaicOf(kSparse), raw, kTypeShort, {8, 8}, {{20, 20}})));
}

TEST(DngDownScale, IsTheSafeOneNearestToTheWantedSize) {
    struct Case {
        uint32_t minSize;
        uint32_t prefSize;
        double aspectRatio;
        KorvoDngPoint expected;
    };
    // Scales are rows first, for a picture 6000 wide and 4000 high. A wanted size of 1000 gives
    // 6000 / 6; with a minimum of 1001 that is too small, so 5 is chosen for 1200. With an aspect
    // ratio of 2, rows shrink twice as much as columns, but ratios of 10 and 0 still end at 4 to 1
    // either way.
    const Case cases[] = {{0, 1000, 1, {6, 6}}, {0, 0, 1, {1, 1}},      {0, 7000, 1, {1, 1}},
                          {0, 4500, 1, {2, 2}}, {0, 1, 1, {64, 64}},    {1001, 10, 1, {5, 5}},
                          {0, 3000, 2, {4, 2}}, {0, 2000, 0.5, {2, 4}}, {0, 3000, 10, {8, 2}},
                          {0, 2000, 0, {2, 8}}};
    KorvoDngMosaicInfo mosaic = mosaicOf(kRggb);
    mosaic.mCroppedSize = {4000, 6000};
    for (const Case& one : cases) {
        mosaic.mAspectRatio = one.aspectRatio;
        EXPECT_EQ(mosaic.getDownScale(one.minSize, one.prefSize, 1), one.expected) << "case " << &one - cases;
    }
}

}  // namespace
}  // namespace korvo::dng
