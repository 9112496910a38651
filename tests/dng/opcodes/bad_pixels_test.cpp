/*
 * Checks the repair of defective pixels in Bayer data, marked either by a constant sample value or
 * by a list of points and rectangles. Most tests start from a sound image, set the defects to 0
 * with damaged, apply the opcode and expect the sound image back. That works because the images
 * are flat in each colour, striped or evenly sloped, so the lost values can be told from their
 * neighbours. The remaining tests pin down the averaging, the limits of the estimates and the
 * images that must not be touched.
 */
#include "apply.h"

namespace korvo::dng {
namespace {

using namespace test;
using namespace test::opcode;

using Points = std::vector<KorvoDngPoint>;
using Rects = std::vector<KorvoDngRect>;

constexpr int kSide = 24;
const CfaRows kBayerPhases[] = {{"RG", "GB"}, {"GR", "BG"}, {"GB", "RG"}, {"BG", "GR"}};

RawSamples damaged(const RawSamples& sound, const Points& points, const Rects& rects = {}) {
    return makeSamples(sound.width, sound.height, 1, [&](int x, int y, int) {
        // Points and rectangles are given row first, samples are addressed by column first.
        const bool isBad = std::ranges::count(points, KorvoDngPoint{y, x}) != 0 ||
                           std::ranges::any_of(rects, [&](const KorvoDngRect& rect) {
                               return rect.contains({y, x});
                           });
        return isBad ? 0 : sound.at(x, y);
    });
}

// The same lists drive both the damage and the opcode, so exactly the zeroed pixels are marked.
RawSamples repairedByList(const RawSamples& sound, const Points& points, const Rects& rects = {},
                          uint32_t phase = 0) {
    return applied(badPixelsList(phase, points, rects), damaged(sound, points, rects), {kStageRaw});
}

TEST(DngBadPixels, EveryKindOfDefectRegainsItsOwnColour) {
    // Besides lone pixels inside, at the edges and in corners, there is a diagonal cluster around
    // row 5. The last three lie outside the image, 24 being the first row below it, and must be
    // ignored.
    const Points points = {{10, 10},
                           {15, 4},
                           {0, 0},
                           {0, 7},
                           {1, 12},
                           {23, 23},
                           {22, 0},
                           {5, 18},
                           {6, 19},
                           {5, 20},
                           {-2, 3},
                           {24, 3},
                           {INT32_MAX, INT32_MIN}};
    // Rectangles hold top, left, bottom and right, with the last two exclusive. They cover whole
    // and partial columns, a row that sticks out on both sides, two columns close together and
    // overlapping blocks. The last set has one that runs on to INT32_MAX and one whose bottom lies
    // above its top, which contains nothing.
    const Rects shapes[] = {{{0, 10, 24, 11}},
                            {{5, 0, 12, 1}},
                            {{11, -5, 12, 30}},
                            {{5, 10, 12, 11}, {5, 14, 12, 15}},
                            {{8, 8, 12, 13}, {10, 10, 13, 14}},
                            {{21, 21, INT32_MAX, INT32_MAX}, {9, 9, 3, 3}}};
    for (uint32_t phase = 0; phase < 4; ++phase) {
        SCOPED_TRACE(phase);
        const RawSamples flat = makeSamples(kSide, kSide, 1, [&](int x, int y, int) {
            // Every colour has its own level, so a repair that borrows from another colour is off
            // by at least 30000.
            return 1000 + 30000 * cfaColorAt(kBayerPhases[phase], x, y);
        });
        // The low 16 bits of 65536 are 0, so this constant has to match the damaged samples, which
        // are 0.
        EXPECT_TRUE(
            sameSamples(applied(badPixelsConstant(65536, phase), damaged(flat, points), {kStageRaw}), flat));
        EXPECT_TRUE(sameSamples(repairedByList(flat, points, {}, phase), flat));
        for (const Rects& rects : shapes)
            EXPECT_TRUE(sameSamples(repairedByList(flat, {{9, 12}}, rects, phase), flat)) << &rects - shapes;
    }
}

TEST(DngBadPixels, AMarkedPixelIsTheMeanOfItsUnmarkedNeighbours) {
    RawSamples samples = flatSamples(9, 9, 500);
    // The samples are captured by reference, so each call repairs them as they are at that moment.
    const auto repaired = [&](int x, int y) { return applied(badPixelsConstant(0, 0), samples).at(x, y); };
    samples.at(5, 4) = 0;
    samples.at(4, 3) = 10;
    samples.at(6, 3) = 20;
    samples.at(4, 5) = 30;
    samples.at(6, 5) = 41;
    // The mean of the four diagonal neighbours is 101 / 4 = 25.25, cut to 25. The direct
    // neighbours hold 500 and belong to other colours.
    EXPECT_EQ(repaired(5, 4), 25);
    // This neighbour is now marked as well and drops out, which leaves 60 / 3 = 20.
    samples.at(6, 5) = 0;
    EXPECT_EQ(repaired(5, 4), 20);
    // A single marked pixel has nothing to take a mean of and keeps its value.
    EXPECT_EQ(applied(badPixelsConstant(0, 1), flatSamples(1, 1, 0)).at(0, 0), 0);
}

// An average of the neighbours would blur these stripes; only the right direction restores them.
TEST(DngBadPixels, IsolatedDefectsFollowTheDirectionOfLeastChange) {
    // Starting at kSide keeps the index in range: with the steps 1 and -1 it goes down to 24 - 23
    // = 1, with 1 and 1 up to 24 + 46 = 70, and there are 96 levels.
    const Values levels = randomSamples(4 * kSide, 1).values;
    const auto stripes = [&](int perX, int perY) {
        return makeSamples(kSide, kSide, 1,
                           [&](int x, int y, int) { return levels[kSide + perX * x + perY * y]; });
    };
    for (const auto& [perX, perY] : {std::pair{1, 0}, {0, 1}, {1, 1}, {1, -1}}) {
        const RawSamples sound = stripes(perX, perY);
        EXPECT_TRUE(sameSamples(repairedByList(sound, {{6, 6}, {15, 12}}), sound)) << perX << ", " << perY;
    }
    // On an even slope the mean of two pixels at equal distances on opposite sides is exactly the
    // missing one, so both a bad column and a bad row must come back without any error.
    const RawSamples slope =
        makeSamples(kSide, kSide, 1, [](int x, int y, int) { return 100 + 64 * x + 640 * y; });
    EXPECT_TRUE(sameSamples(repairedByList(slope, {}, {{5, 10, 19, 11}}), slope));
    EXPECT_TRUE(sameSamples(repairedByList(slope, {}, {{10, 5, 11, 19}}), slope));

    const RawSamples edge =
        makeSamples(kSide, kSide, 1, [](int, int y, int) { return y < 12 ? 1000 : 9000; });
    const RawSamples column = repairedByList(edge, {}, {{5, 10, 19, 11}});
    // The defective column crosses the edge at row 12. Pixels on either side must keep to their
    // own level instead of mixing 1000 and 9000.
    EXPECT_EQ(column.at(10, 10), 1000);
    EXPECT_EQ(column.at(10, 12), 9000);
}

TEST(DngBadPixels, ANegativeEstimateInAColumnIsDark) {
    // The bright odd rows far from the column make the imbalance, and with it the estimates, negative.
    const RawSamples sound = makeSamples(kSide, kSide, 1, [](int x, int y, int) {
        if (y == 10 && x == 9) return 60000;
        return y % 2 == 1 && std::abs(x - 11) == 3 ? 60000 : y == 9 && x == 10 ? 30000 : 0;
    });
    // The rectangle is the single pixel at column 11, row 10. Stored unsigned without a limit, a
    // negative estimate would wrap round to a bright value.
    EXPECT_EQ(repairedByList(sound, {}, {{10, 11, 11, 12}}).at(11, 10), 0);
}

TEST(DngBadPixels, ImagesThatAreNotBayerDataAreLeftAlone) {
    const RawSamples samples = randomSamples(9, 9, 1, 2);
    for (const Opcode& opcode : {badPixelsConstant(0, 0), badPixelsList(0, {{8, 8}}, {{0, 0, 9, 3}})}) {
        // Byte samples are not taken as mosaic data, so neither opcode may change them, even where
        // pixels are marked.
        EXPECT_TRUE(sameSamples(applied(opcode, samples, {kStageRaw, kTypeByte}), samples));
    }
}

}  // namespace
}  // namespace korvo::dng
