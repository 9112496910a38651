/*
 * Checks the step that turns raw samples into linear ones by subtracting black and scaling up to
 * white. Each test fills in a KorvoDngLinearizationInfo by hand and passes it to linearize(),
 * which runs postParse() before doLinearize() and returns the samples. Results are compared with
 * figures worked out by hand or with the formula computed in double precision.
 */
#include "dng/pipeline/linearization_info.h"
#include "support/dng_images.h"

namespace korvo::dng {
namespace {

using namespace test;

KorvoDngLinearizationInfo levels(double black, double white) {
    KorvoDngLinearizationInfo info;
    info.mBlackLevel[0][0].fill(black);
    info.mWhiteLevel.fill(white);
    return info;
}

RawSamples linearize(KorvoDngLinearizationInfo info, const RawSamples& raw, uint32_t srcType = kTypeShort,
                     uint32_t dstType = kTypeShort, const StageContext& context = {}) {
    const KorvoDngImage src = toImage(raw, srcType);
    // Settles the active area from the source when none was given, so it has to run before the
    // destination is sized. It works on this function's own copy of the info, and the caller's
    // stays reusable.
    info.postParse(src);
    KorvoDngImage dst(boundsOfSize(info.mActiveArea.height(), info.mActiveArea.width()), src.planes, dstType);
    EXPECT_TRUE(info.doLinearize(context, src, dst));
    return toSamples(dst);
}

RawSamples row(std::vector<double> values) { return {int(values.size()), 1, 1, values}; }

// A black level that differs for every position and plane of a 3 x 2 pattern, and from line to line.
KorvoDngLinearizationInfo patternedBlacks(bool hasDeltaH, bool hasDeltaV, uint32_t cols) {
    KorvoDngLinearizationInfo info = levels(0, 250);
    info.mBlackLevelRepeatRows = 3;
    info.mBlackLevelRepeatCols = cols;
    // Used as a loop: both columns are filled even if cols is 1, and the second is then ignored.
    makeSamples(2, 3, 2, [&](int x, int y, int p) {
        return info.mBlackLevel[y][x][p] = 20 + 7 * x + 3 * y + 1.5 * p;
    });
    if (hasDeltaH) info.mBlackDeltaH = randomSamples(13, 1, 1, 3).values;
    if (hasDeltaV) info.mBlackDeltaV = {-4, 0.25, 3, -1, 2, 5, -2, 1, 0, 4, -3};
    return info;
}

TEST(DngLinearization, ASingleBlackLevelIsExact) {
    // The range is 4095 - 512 = 3583, so 2303 gives 1791 * 65535 / 3583 = 32758.4 and 2304 gives
    // 32776.6, each rounded to nearest. Values below black or above white are clipped.
    EXPECT_EQ(linearize(levels(512, 4095), row({0, 512, 2303, 2304, 4095, 65535})).values,
              (std::vector<double>{0, 0, 32758, 32777, 65535, 65535}));

    KorvoDngLinearizationInfo curved = levels(0, 65535);
    curved.mLinearizationTable = {5, 50, 500};
    // Indices 3 and 255 lie past the three entries and take the last one.
    EXPECT_EQ(linearize(curved, row({0, 1, 2, 3, 255}), kTypeByte).values,
              (std::vector<double>{5, 50, 500, 500, 500}));
    // Float samples are not clipped: (0 - 0.5) / 0.5 is -1 and (2 - 0.5) / 0.5 is 3.
    EXPECT_EQ(linearize(levels(0.5, 1), row({0, 0.75, 2}), kTypeFloat, kTypeFloat).values,
              (std::vector<double>{-1, 0.5, 3.0}));
}

TEST(DngLinearization, PatternsAndDeltasFollowTheFormulaForEveryType) {
    const RawSamples raw = randomSamples(16, 14, 2, 8);
    const std::pair<uint32_t, uint32_t> types[] = {{kTypeByte, kTypeShort},
                                                   {kTypeShort, kTypeShort},
                                                   {kTypeShort, kTypeFloat},
                                                   {kTypeLong, kTypeShort},
                                                   {kTypeLong, kTypeFloat}};
    // Bit 0 adds column deltas, bit 1 row deltas, and bit 2 makes the pattern two columns wide.
    for (int variant = 0; variant < 8; ++variant) {
        KorvoDngLinearizationInfo info = patternedBlacks(variant & 1, variant & 2, variant & 4 ? 2 : 1);
        info.mActiveArea = {2, 1, 13, 14};
        const RawSamples black = makeSamples(13, 11, 2, [&](int x, int y, int p) {
            return info.mBlackLevel[y % 3][x % info.mBlackLevelRepeatCols][p] +
                   (variant & 1 ? info.mBlackDeltaH[x] : 0) + (variant & 2 ? info.mBlackDeltaV[y] : 0);
        });
        // The scale of a plane comes from its largest black anywhere, not from the black at the
        // sample. In variant 0, plane 0 has blacks 20, 23 and 26, so the range is 224; in a row
        // with black 20, a raw 244 already reaches white.
        std::array<double, 2> most{};
        makeSamples(13, 11, 2,
                    [&](int x, int y, int p) { return most[p] = std::max(most[p], black.at(x, y, p)); });

        for (const auto& [srcType, dstType] : types) {
            const double white = dstType == kTypeFloat ? 1 : 65535;
            const RawSamples expected = makeSamples(13, 11, 2, [&](int x, int y, int p) {
                return white *
                       std::clamp((raw.at(x + 1, y + 2, p) - black.at(x, y, p)) / (250 - most[p]), 0.0, 1.0);
            });
            // The tolerance is just over half a 16-bit step, also for float results, where white
            // is 1.
            EXPECT_TRUE(sameSamples(linearize(info, raw, srcType, dstType), expected, 0.52 * white / 65535))
                << "variant " << variant << ", from " << srcType << " to " << dstType;
        }

        const StageContext region = {.mRegionArea = {4, 3, 10, 12}};
        const RawSamples expected = crop(linearize(info, raw), region.mRegionArea);
        // The crop is passed as an image with no margins, so only mRegionArea tells where it
        // belongs. Its first line is row 4 of the active area and must use pattern row 4 % 3 = 1
        // and the fifth row delta.
        info.mActiveArea = {};
        EXPECT_TRUE(sameSamples(
            linearize(info, crop(raw, region.mRegionArea.movedBy({2, 1})), kTypeShort, kTypeShort, region),
            expected));
    }
}

TEST(DngLinearization, DeltasThatCancelTheBlackLevelLeaveNone) {
    KorvoDngLinearizationInfo info = levels(100, 65535);
    info.mBlackDeltaV = {-100};
    EXPECT_EQ(linearize(info, row({100, 65535})).values, (std::vector<double>{100, 65535}));
}

TEST(DngLinearization, BlacksAreRoundedAsFinelyAsFits) {
    KorvoDngLinearizationInfo info = levels(100.3, 65535);
    info.mBlackDeltaH = {-0.3};
    info.doRoundBlacks();
    // 100.3 * 256 = 25676.8 becomes 25677, and -0.3 * 256 = -76.8 becomes -77.
    EXPECT_EQ(info.getBlackLevel(0, 0, 0), (KorvoDngUrational{25677, 256}));
    EXPECT_EQ(info.getColumnBlack(0), (KorvoDngSrational{-77, 256}));
    EXPECT_EQ(info.getRowBlack(0), (KorvoDngSrational{0, 1}));

    info.mBlackDeltaV = {-8.0e6};
    info.doRoundBlacks();
    // 8.0e6 * 256 = 2.048e9 would still fit in a signed 32-bit number, yet the denominator halves,
    // so some room is kept below that limit.
    EXPECT_EQ(info.mBlackDenom, 128U);
}

TEST(DngLinearization, RefusesWhatItCannotScaleOrReach) {
    const std::string where = "KorvoDngLinearizationInfo::prepareLinearizePlane";
    const RawSamples raw = randomSamples(4, 4);
    // White equal to black leaves a range of zero to divide by, and a white of NaN has to fail the
    // same check.
    EXPECT_TRUE(isRefused([&] { linearize(levels(100, 100), raw); }, where));
    EXPECT_TRUE(isRefused([&] { linearize(levels(0, NAN), raw); }, where));
    EXPECT_EQ(errorOf([&] { linearize(levels(0, 1), raw, kTypeFloat, kTypeShort); }),
              KORVO_DNG_ERROR_UNKNOWN);

    KorvoDngLinearizationInfo beyondTheImage;
    beyondTheImage.mActiveArea = {1, 0, 5, 4};
    EXPECT_TRUE(isRefused([&] { linearize(beyondTheImage, raw); }, where));
}

}  // namespace
}  // namespace korvo::dng
