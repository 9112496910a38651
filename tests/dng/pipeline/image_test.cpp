/*
 * Checks what the image pipeline rests on: rectangle and overflow arithmetic, buffer sizes,
 * copying between sample layouts, widening of small floats, and the workers that split an area
 * into quadrants. Expected values sit at the ends of each range, where wrapping or rounding would
 * show. The quadrant tests run one callback on several threads, so what it shares is either atomic
 * or a separate counter for each quadrant.
 */
#include <atomic>
#include <cmath>

#include "dng/base/safe_math.h"
#include "dng/pipeline/quadrants.h"
#include "dng/pipeline/small_floats.h"
#include "support/dng_images.h"
#include "support/failure_injection.h"

namespace korvo::dng {
namespace {

using namespace test;

TEST(DngGeometry, SurvivesTheEndsOfTheCoordinateRange) {
    constexpr KorvoDngRect kEverything = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_EQ(kEverything.width(), UINT32_MAX);
    EXPECT_EQ(kEverything.grownBy(4), kEverything);
    EXPECT_EQ((KorvoDngRect{0, 0, 4, 4} & KorvoDngRect{4, 1, 8, 3}), KorvoDngRect{});
    // The destination starts at row -1, column -3 of a 2 x 4 source that repeats. The phase must
    // be a true modulus, -1 to 1 and -3 to 1, where the C++ remainder would stay negative.
    EXPECT_EQ(KorvoDngPixelBuffer::RepeatPhase({0, 0, 2, 4}, {-1, -3, 9, 9}), (KorvoDngPoint{1, 1}));

    uint32_t result = 7;
    int32_t difference = 7;
    // All the calls return false, so none is cut short by the ||. Each must leave its output alone
    // on failure, which is why the two sevens still add up to 14.
    EXPECT_FALSE(SafeUint32Mult(65536, 65536, &result) || SafeUint32Add(UINT32_MAX, 1, &result) ||
                 RoundUpUint32ToMultiple(5, 0, &result) || RoundUpForPixelSize(UINT32_MAX, 2, &result) ||
                 SafeInt32Sub(INT32_MIN, 1, &difference));
    EXPECT_EQ(result + difference, 14U);
}

TEST(DngImage, SizesAreCheckedAndPadded) {
    const KorvoDngImage image({0, 0, 3, 10}, 3, kTypeShort);
    // Rows are padded to 16 columns in the size only: 3 rows * 16 columns * 3 planes * 2 bytes =
    // 288, while the row step stays at 10 * 3 = 30 samples. Unpadded, the same image takes 180
    // bytes.
    EXPECT_EQ(image.view.dataSize, 288U);
    EXPECT_EQ(image.view.rowStep, 30);
    EXPECT_EQ(ComputeBufferSize(kTypeShort, {3, 10}, 3, PaddingType::None), 180U);

    const auto errorFor = [](KorvoDngRect bounds, uint32_t type) {
        return errorOf([&] { makeDngImage(bounds, 1, type); });
    };
    // 2^16 * 2^15 samples of 2 bytes are 2^32 bytes, one more than 32 bits can hold.
    EXPECT_EQ(errorFor({0, 0, 65536, 32768}, kTypeShort), KORVO_DNG_ERROR_OVERFLOW);
    EXPECT_EQ(errorFor({0, 5, 5, 5}, kTypeShort), KORVO_DNG_ERROR_BAD_FORMAT);
    EXPECT_EQ(errorFor({0, 0, 5, 5}, kTypeNone), KORVO_DNG_ERROR_BAD_FORMAT);
}

TEST(DngImage, TakesOnlyWhatOverlapsFromEveryLayout) {
    const RawSamples source = randomSamples(5, 4, 2);
    for (const uint32_t layout :
         {kPlanarInterleaved, kPlanarSeparate, kPlanarRowInterleaved, kPlanarRowInterleavedPadded}) {
        std::vector<uint16_t> memory(8 * 4 * 2);
        // The tile has rows 2 to 5, columns 3 to 7 and planes 1 and 2; the image has 5 rows, 6
        // columns and planes 0 and 1. Only rows 2 to 4, columns 3 to 5 of plane 1 may change, and
        // they come from the tile's first plane.
        const KorvoDngPixelBuffer tile({2, 3, 6, 8}, 1, 2, kTypeShort, layout, memory.data(), 0);
        makeSamples(5, 4, 2, [&](int x, int y, int p) {
            return *tile.at<uint16_t>(2 + y, 3 + x, 1 + p) = source.at(x, y, p);
        });

        KorvoDngImage image = toImage(flatSamples(6, 5, 9, 2));
        image.putBuffer(tile);
        const auto expected = [&](int x, int y, int p) {
            return x >= 3 && y >= 2 && p == 1 ? source.at(x - 3, y - 2) : 9;
        };
        EXPECT_TRUE(sameSamples(toSamples(image), makeSamples(6, 5, 2, expected))) << layout;
    }
}

TEST(DngSmallFloats, WidenExactlyAndStayFinite) {
    const std::pair<uint16_t, float> halves[] = {{0x3C00, 1},         {0xC100, -2.5},  {0x0001, 0x1p-24},
                                                 {0x03FF, 0x3FFp-24}, {0x7C00, 65504}, {0xFC00, -65504},
                                                 {0x7E00, 0}};
    for (const auto& [bits, value] : halves) EXPECT_EQ(DNG_HalfToFloat(bits), value) << bits;
    // Negative zero compares equal to zero, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(DNG_HalfToFloat(0x8000)));

    const std::pair<Bytes, float> triples[] = {{{0x3F, 0, 0}, 1},
                                               {{0xC0, 0x80, 0}, -3},
                                               {{0, 0, 1}, 0x1p-78},
                                               {{0x7F, 0, 0}, 0x1.FFFFp63},
                                               {{0xFF, 0, 1}, 0}};
    for (const auto& [bytes, value] : triples) EXPECT_EQ(DNG_FP24ToFloat(bytes.data()), value);
}

// Workers start once however many tasks they are given, and take each task in turn.
TEST(DngQuadrants, EachRunsOnceForEachTaskEvenIfItsThreadCannotStart) {
    constexpr int kTasks = 3;
    const std::array<KorvoDngRect, 4> expected = {{{0, 0, 2, 3}, {0, 3, 2, 7}, {2, 0, 5, 3}, {2, 3, 5, 7}}};
    const auto countRuns = [&] {
        std::array<std::array<int, 4>, kTasks> runs{};
        QuadrantWorkers workers;
        for (auto& counts : runs) {
            workers.run({0, 0, 5, 7}, [&](const KorvoDngRect& area) {
                // An area that is not one of the four gives index 4, which at() rejects. The
                // threads never write the same counter, since each has its own quadrant.
                ++counts.at(std::ranges::find(expected, area) - expected.begin());
            });
        }
        return runs;
    };
    const auto check = [](const auto& runs, bool) {
        for (const auto& counts : runs) EXPECT_EQ(counts, (std::array{1, 1, 1, 1}));
    };
    // Three tasks need four thread starts, not twelve.
    EXPECT_EQ(failEachInTurn(Resource::Threads, countRuns, check), 4);
}

TEST(DngQuadrants, AWorkersErrorArrivesAfterAllHaveEnded) {
    std::atomic<int> ended = 0;
    const auto task = [&](const KorvoDngRect& area) {
        ++ended;
        // Both lower quadrants throw, the left one an overflow and the right one a bad format. The
        // overflow must be reported whichever thread ends first.
        if (area.top > 0) area.left == 0 ? ThrowOverflow() : ThrowBadFormat();
    };
    EXPECT_EQ(errorOf([&] { runQuadrants({0, 0, 4, 4}, task); }), KORVO_DNG_ERROR_OVERFLOW);
    EXPECT_EQ(ended, 4);

    // Workers that carried an error take the next task as before.
    QuadrantWorkers workers;
    EXPECT_EQ(errorOf([&] { workers.run({0, 0, 4, 4}, task); }), KORVO_DNG_ERROR_OVERFLOW);
    // A single row splits at 1 / 2 = 0, so all four quadrants have top 0 and none throws. They
    // still all run, which brings the count to 3 * 4 = 12.
    EXPECT_EQ(errorOf([&] { workers.run({0, 0, 1, 4}, task); }), KORVO_DNG_OK);
    EXPECT_EQ(ended, 12);
}

}  // namespace
}  // namespace korvo::dng
