/*
 * Checks the opcodes that map each sample by itself: tables, polynomials, offsets and scales per
 * row or column, and gain maps. expectMapping runs an opcode on random samples and compares the
 * selected ones with a formula, all others with the input. The same formulas serve 16-bit and
 * float images because they work on a scale from 0 to 1. Smaller tests with fixed numbers cover
 * limits and rounding on raw samples and the kernels called directly.
 */
#include "apply.h"
#include "dng/opcodes/map_kernels.h"

namespace korvo::dng {
namespace {

using namespace test;
using namespace test::opcode;

// Rows 1, 3 ... 11 and columns -2, 1 ... 19 of the planes from 1 on, which reaches beyond the image.
const Area kSparse = {{1, -2, 12, 20}, 1, 5, 2, 3};
constexpr int kWidth = 15;
constexpr int kHeight = 11;

using Formula = std::function<double(double sample, int x, int y, int plane)>;

// Checks the selected samples against a formula on the scale 0..1, and that all others stay.
void expectMapping(const Opcode& opcode, uint32_t pixelType, const Formula& formula,
                   double tolerance = 0.51 / 65535) {
    SCOPED_TRACE(testing::Message() << "opcode " << opcode.id << " on type " << pixelType);
    const double white = pixelType == kTypeFloat ? 1 : 65535;
    RawSamples samples = randomSamples(kWidth, kHeight, 3);
    // Cutting to float first makes the expected values start from the very numbers a float image
    // can hold.
    for (double& value : samples.values) value = float(value / 65535 * white);
    const RawSamples expected = makeSamples(kWidth, kHeight, 3, [&](int x, int y, int plane) {
        const double sample = samples.at(x, y, plane);
        // The columns of kSparse start at -2, so inside the image they are 1, 4, 7, 10 and 13. Row
        // 11 and columns 16 and 19 lie beyond it.
        const bool isSelected = y % 2 == 1 && x % 3 == 1 && plane >= 1;
        return isSelected ? white * std::clamp(formula(sample / white, x, y, plane), 0.0, 1.0) : sample;
    });
    EXPECT_TRUE(
        sameSamples(applied(opcode, samples, {kStageDemosaiced, pixelType}), expected, tolerance * white));
}

TEST(DngMappingOpcodes, ChangeExactlyTheSelectedSamples) {
    // There is one entry for each selected row, so row y uses y / 2. The 9 belongs to row 11,
    // outside the image, and must never be used.
    const Values perRow = {0.5, 1.25, -1, 3, 0.75, 9};
    // Column x uses x / 3 + 1, as entry 0 belongs to column -2. The 9s stand for the columns
    // outside and would show at once if the opcode counted from the first visible column.
    const Values perColumn = {9, 0.25, 1.5, 0.125, -2, 1, 9, 9};
    const Values table = randomSamples(30000, 1).values;
    for (const uint32_t type : {kTypeShort, kTypeFloat}) {
        // Offsets count in steps of the 16-bit code for integer images, but in units of full white
        // for float ones.
        const double code = type == kTypeFloat ? 1 : 1.0 / 65535;
        expectMapping(mapTable(kSparse, table), type, [&](double v, int, int, int) {
            // Samples beyond the 30000 entries use the last one.
            return table[std::min(std::lround(v * 65535), 29999L)] / 65535;
        });
        expectMapping(mapPolynomial(kSparse, {0.25}), type, [](double, int, int, int) { return 0.25; });
        expectMapping(mapPolynomial(kSparse, {-0.1, 0.5, 0.75}), type,
                      [](double v, int, int, int) { return -0.1 + 0.5 * v + 0.75 * v * v; });
        expectMapping(mapPolynomial(kSparse, {0, 0.25, 0, 0, 0, 0, 0, 0, 0.5}), type,
                      [](double v, int, int, int) { return v / 4 + std::pow(v, 8) / 2; });
        expectMapping(perLine(kDeltaPerRow, kSparse, perRow), type,
                      [&](double v, int, int y, int) { return v + perRow[y / 2] * code; });
        expectMapping(perLine(kDeltaPerColumn, kSparse, perColumn), type,
                      [&](double v, int x, int, int) { return v + perColumn[x / 3 + 1] * code; });
        expectMapping(perLine(kScalePerRow, kSparse, perRow), type,
                      [&](double v, int, int y, int) { return v * perRow[y / 2]; });
        expectMapping(perLine(kScalePerColumn, kSparse, perColumn), type,
                      [&](double v, int x, int, int) { return v * perColumn[x / 3 + 1]; });
    }
}

TEST(DngMappingOpcodes, WorkInCodeValuesOnStoredSamples) {
    const Area all = {{0, 0, 1, 2}};
    const auto result = [](const Opcode& opcode, uint32_t type, const Values& values) {
        return applied(opcode, {2, 1, 1, values}, {kStageRaw, type}).values;
    };
    // 65500 + 100 is over the limit and stops at 65535.
    EXPECT_EQ(result(mapPolynomial(all, {100, 1}), kTypeShort, {7, 65500}), (Values{107, 65535}));
    // A float has no room for a step of 100 at this size, so the calculation has to be done in a
    // wider type.
    EXPECT_EQ(result(mapPolynomial(all, {100, 1}), kTypeLong, {7, 4000000001}), (Values{107, 4000000101}));
    // 4000000002.6 is rounded to the nearest code, and 9 - 70000 stops at 0.
    EXPECT_EQ(result(perLine(kDeltaPerColumn, all, {1.6, -70000}), kTypeLong, {4000000001, 9}),
              (Values{4000000003, 0}));
    // Float samples in the raw stage follow the 16-bit rules too: 80000 is limited to 65535 and
    // 246.8 becomes 247.
    EXPECT_EQ(result(perLine(kScalePerRow, all, {2}), kTypeFloat, {40000, 123.4}), (Values{65535, 247}));
    // The sample 200 is past the table and takes its last entry, 300, which is then limited to
    // what a byte holds.
    EXPECT_EQ(result(mapTable(all, {10, 20, 300}), kTypeByte, {1, 200}), (Values{20, 255}));
    EXPECT_EQ(result(mapPolynomial(all, {NAN}), kTypeShort, {1, 2}), (Values{65535, 65535}));
    // The area begins at row 5 of an image with one row, so nothing is selected.
    EXPECT_EQ(result(mapTable({{5, 0, 9, 2}}, {0}), kTypeShort, {1, 2}), (Values{1, 2}));
}

TEST(DngMapKernels, InterleavedFormsSkipByTheirPitches) {
    const float half[] = {0, 0.5};
    std::vector<uint16_t> codes(12, 100);
    std::vector<float> floats(12, 1);
    // Two rows of three pixels with two values each are visited at a pitch of 2 both ways. That
    // leaves row 0 with pixels 0 and 2, which are the values 0, 1, 4 and 5.
    doMapPoly16(codes.data(), 12, 2, 3, 2, 2, half, 1, 2);
    // Here rows are 6 values apart and every row is visited, but only pixel 0 of each, so the
    // values 0, 1, 6 and 7 change.
    doMapPoly32(floats.data(), 6, 2, 3, 1, 3, half, 1, 2);
    EXPECT_EQ(codes, (std::vector<uint16_t>{50, 50, 100, 100, 50, 50, 100, 100, 100, 100, 100, 100}));
    EXPECT_EQ(floats, (std::vector<float>{0.5, 0.5, 1, 1, 1, 1, 0.5, 0.5, 1, 1, 1, 1}));
}

TEST(DngGainMap, IsBilinearAtPixelCentresAndConstantOutsideItsGrid) {
    // Three rows and four columns of points, with two gains at each.
    GainGrid grid = {{3, 4}, randomSamples(4, 3, 2, 8).values, 2, {0.3, 0.2}, {0.2, 0.25}};
    for (double& gain : grid.gains) gain /= 128;
    const auto formula = [&](double sample, int x, int y, int) {
        // The position of the pixel's centre is turned into grid steps and held between the first
        // and the last point, which makes the gain constant outside.
        const double v = std::clamp(((y + 0.5) / kHeight - grid.origin.v) / grid.spacing.v, 0.0, 2.0);
        const double h = std::clamp(((x + 0.5) / kWidth - grid.origin.h) / grid.spacing.h, 0.0, 3.0);
        double gain = 0;
        for (int i = 0; i < 12; ++i) {
            const int row = i / 4, col = i % 4;
            // The weights drop to 0 one step away, so at most four points count and their weights
            // add up to 1. 2 * i + 1 is the second gain of a point, which both selected image
            // planes use, since the map has no third.
            gain += grid.gains[2 * i + 1] * std::max(0.0, 1 - std::abs(v - row)) *
                    std::max(0.0, 1 - std::abs(h - col));
        }
        return sample * gain;
    };
    for (const uint32_t type : {kTypeShort, kTypeFloat}) {
        expectMapping(gainMap(kSparse, grid), type, formula, 0.55 / 65535);
        // A grid of one point has nothing to interpolate, so its spacing, NAN included, must not
        // affect the gain of 0.5.
        expectMapping(gainMap(kSparse, {{1, 1}, {0.5}, 1, {0, -1}, {NAN, 7}}), type,
                      [](double v, int, int, int) { return v / 2; });
    }
}

}  // namespace
}  // namespace korvo::dng
