// Errors, matrices, rationals and orientations.
#include <gtest/gtest.h>

#include <cmath>

#include "dng/base/error.h"
#include "dng/base/matrix.h"
#include "dng/base/orientation.h"
#include "dng/base/rational.h"
#include "support/dng_errors.h"
#include "support/log_capture.h"

namespace korvo::dng {
namespace {

using test::errorOf;

// The detail text goes in parentheses after the message, and the parentheses vanish with it. An
// unknown code still gets a line of its own, whereas -9998, the silent flag and an exception from
// elsewhere log nothing.
TEST(DngErrors, AreLoggedWithTheirMessageAndCarryTheirCode) {
    const struct {
        void (*raise)();
        int code;
        const char* line;  // null: nothing is logged
    } cases[] = {
        {[] { ThrowBadFormat("abc"); }, -9994, "*** Error: File format is invalid (abc) ***\n"},
        {[] { ThrowUnsupportedDNG(); }, -9985, "*** Error: DNG version is unsupported ***\n"},
        {[] { ThrowOverflow(); }, -9984, "*** Error: Arithmetic overflow/underflow ***\n"},
        {[] { Throw_dng_error(-12345, nullptr, "x"); }, -12345, "*** Error: Unknown error (x) ***\n"},
        {[] { Throw_dng_error(-9998); }, -9998, nullptr},
        {[] { Throw_dng_error(-9994, nullptr, "x", true); }, -9994, nullptr},
        {[] { throw std::bad_alloc(); }, -10000, nullptr},
        {[] { ReportWarning("low", "ink"); }, 1, "*** Warning: low (ink) ***\n"},
    };
    for (const auto& [raise, code, line] : cases) {
        const test::LogCapture log;
        EXPECT_EQ(errorOf(raise), code);
        // This has to stop the test on a mismatch, since lines()[0] is read below.
        ASSERT_EQ(log.lines().size(), line ? 1U : 0U) << code;
        if (!line) continue;
        EXPECT_EQ(log.lines()[0].text, line);
        EXPECT_EQ(log.lines()[0].tag, "KORVODNG_N");
    }
}

TEST(DngMatrix, InversesUndoEveryShape) {
    // Four rows and three columns: there is no true inverse, only a 3 by 4 matrix that undoes this
    // one from the left.
    const KorvoDngMatrix4x3 tall(1, 2, 0, 0, 1, 3, 4, 0, 1, 1, 1, 1);
    const KorvoDngMatrix matrices[] = {
        KorvoDngMatrix(2, 2, {1, 2, 3, 4}),
        KorvoDngMatrix3x3(2, -1, 0.5, 3, 7, 1, -4, 0.25, 9),
        KorvoDngMatrix4x4(0, 1, 2, 3, 0, 4, 1, 0, 0, 2, 2, 7, 5, 1, 0, 1),  // needs a row exchange
        KorvoDngMatrix4x4(1e-4, 1e-4, 1e-4, 1e-4),                          // small, but no pivot is
        tall,
    };
    // The order matters. For the tall matrix the product the other way round is 4 by 4 with a rank
    // of at most 3, and can never be the identity.
    for (const KorvoDngMatrix& matrix : matrices)
        EXPECT_TRUE((Invert(matrix) * matrix).isAlmostIdentity(1e-12));

    // This hint picks the inverse that ignores the fourth plane.
    const KorvoDngMatrix hinted = Invert(tall, KorvoDngMatrix(3, 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
    EXPECT_TRUE((hinted * tall).isAlmostIdentity(1e-12));
    // Row 3 of the transpose is the fourth column of the inverse. It is all zeros because the
    // fourth column of the hint is.
    EXPECT_EQ(Transpose(hinted)[3], KorvoDngMatrix::Row{});
}

TEST(DngMatrix, RefusesWrongShapesAndSingularMatrices) {
    // The 3 by 3 diagonal of 1e-4 has the determinant 1e-12 and counts as singular, although the 4
    // by 4 one above inverts. NAN is listed because it compares false with everything and slips
    // past a plain "too small" check. A 1 by 1 matrix is refused even when it is not zero.
    for (void (*operation)() : std::initializer_list<void (*)()>{
             [] { Invert(KorvoDngMatrix3x3(1e-4, 1e-4, 1e-4)); },
             [] { Invert(KorvoDngMatrix3x3(NAN, 1, 1)); },
             [] {
                 // The determinant is 1 * 4 - 2 * 2 = 0.
                 Invert(KorvoDngMatrix(2, 2, {1, 2, 2, 4}));
             },
             [] { Invert(KorvoDngMatrix(1, 1, {1})); }, [] { KorvoDngMatrix3x3() * KorvoDngMatrix4x3(); },
             [] { KorvoDngMatrix3x3() * KorvoDngVector4(); },
             [] { KorvoDngMatrix3x3() + KorvoDngMatrix4x3(); },
             [] { KorvoDngMatrix4x4{KorvoDngMatrix4x3()}; }, [] { KorvoDngVector3{KorvoDngVector4()}; }}) {
        EXPECT_EQ(errorOf(operation), KORVO_DNG_ERROR_MATRIX_MATH);
    }
    // Five rows are more than a matrix can hold, and an empty vector has no column form. Both are
    // reported with the general code, not as matrix math.
    EXPECT_EQ(errorOf([] { KorvoDngMatrix(5, 1); }), KORVO_DNG_ERROR_UNKNOWN);
    EXPECT_EQ(errorOf([] { KorvoDngVector().convertColumnMatrix(); }), KORVO_DNG_ERROR_UNKNOWN);
}

TEST(DngMatrix, RoundsAwayFromZeroOrKeepingRowSums) {
    // Scaled by 1000 the first two are 12.5 and -12.5, which go to 13 and -13. The huge third
    // entry stops at INT32_MAX before it is scaled back.
    KorvoDngMatrix matrix(1, 3, {0.0125, -0.0125, 1e30});
    matrix.doRound(1000);
    EXPECT_TRUE(matrix.isAlmostEqual(KorvoDngMatrix(1, 3, {0.013, -0.013, INT32_MAX / 1000.0}), 1e-9));

    // Rounded one by one, the first row would become 0.4, 0.4, 0.1 and lose 0.1 of its sum of 1.
    // Carrying the error along gives 4.4 to 4, then 4.8 to 5, then 1.0 to 1. In the second row the
    // carried 0.4 is too small to lift a zero.
    matrix = KorvoDngMatrix(2, 3, {0.44, 0.44, 0.12, 0.14, 0, 0});
    matrix.doSafeRound(10);
    EXPECT_EQ(matrix, KorvoDngMatrix(2, 3, {0.4, 0.5, 0.1, 0.1, 0, 0}));
}

TEST(DngMatrix, AnswersQuestionsAboutItsEntries) {
    const KorvoDngMatrix4x4 extended(KorvoDngMatrix3x3(2, 3, 4));
    // The added fourth plane gets a 1 on the diagonal, so it passes through unchanged.
    EXPECT_EQ(extended, KorvoDngMatrix4x4(2, 3, 4, 1));
    EXPECT_TRUE(extended.isDiagonal() && !extended.isIdentity());
    EXPECT_FALSE(KorvoDngMatrix().isIdentity() || KorvoDngMatrix4x3().isDiagonal());
    // With only negative entries a maximum that starts from 0 would be wrong, and likewise a
    // minimum with only positive ones.
    EXPECT_EQ(KorvoDngMatrix(1, 2, {-3, -5}).getMaxEntry(), -3);
    EXPECT_EQ(KorvoDngMatrix(1, 2, {5, 3}).getMinEntry(), 3);
    // Row by row: 1 - 6 = -5 and 4 - 12 = -8.
    EXPECT_EQ(KorvoDngMatrix(2, 3, {1, 2, 3, 4, 5, 6}) * KorvoDngVector3(1, 0, -2),
              KorvoDngVector(2, {-5, -8}));
    EXPECT_EQ(getDistance(KorvoDngVector3(4, 5, 1), KorvoDngVector3(1, 1, 1)), 5);
}

// Halves go away from zero, so -12.5 hundredths become -13. Zero is always stored as 0/1, but a
// nonzero value with denominator 0 gives 0/0. The unsigned form stops at 0 and UINT32_MAX.
TEST(DngRational, RoundsSaturatesAndReduces) {
    EXPECT_EQ(KorvoDngSrational::nearest(-0.125, 100), (KorvoDngSrational{-13, 100}));
    EXPECT_EQ(KorvoDngSrational::nearest(0.125, 0), (KorvoDngSrational{0, 0}));
    EXPECT_EQ(KorvoDngSrational::nearest(0, 100), (KorvoDngSrational{0, 1}));
    EXPECT_EQ(KorvoDngUrational::nearest(-1, 100), (KorvoDngUrational{0, 1}));
    EXPECT_EQ(KorvoDngUrational::nearest(2e10, 1), (KorvoDngUrational{UINT32_MAX, 1}));
    // A zero denominator reads as 0 instead of dividing.
    EXPECT_EQ((KorvoDngUrational{7, 0}).getReal64(), 0);

    KorvoDngSrational value = {-1500, 1000};
    // The factor is taken out as often as it divides both parts: -150/100, then -15/10, where 15
    // no longer divides by 10.
    value.reduceByFactor(10);
    EXPECT_EQ(value, (KorvoDngSrational{-15, 10}));
}

// The return value only tells whether the orientation has a code other than 0. The matrix is used
// in either case, so it must be filled in for code 0 too.
KorvoDngMatrix transformOf(const KorvoDngOrientation& orientation) {
    KorvoDngMatrix matrix;
    EXPECT_EQ(orientation.calcForwardMatrix3by3(matrix, true), orientation.code() != 0);
    return matrix;
}

TEST(DngOrientation, MovesTheFirstCornersWhereTiffSays) {
    // Where the stored top-left and top-right corners are shown, for the TIFF values 1 to 8.
    const double corners[8][4] = {{0, 0, 1, 0}, {1, 0, 0, 0}, {1, 1, 0, 1}, {0, 1, 1, 1},
                                  {0, 0, 0, 1}, {1, 0, 1, 1}, {1, 1, 1, 0}, {0, 1, 0, 0}};
    for (uint32_t value = 1; value <= 8; ++value) {
        KorvoDngOrientation orientation;
        orientation.setTIFF(value);
        EXPECT_EQ(orientation.getTIFF(), value);
        const auto [leftX, leftY, rightX, rightY] = corners[value - 1];
        // Points carry a third coordinate of 1 so that the matrix can also shift them, which keeps
        // the turned image in the unit square.
        EXPECT_EQ(transformOf(orientation) * KorvoDngVector3(0, 0, 1), KorvoDngVector3(leftX, leftY, 1))
            << value;

        KorvoDngMatrix rowFirst;
        orientation.calcForwardMatrix4by4(rowFirst, false);
        // With false the coordinates come as row, then column, so the top-right corner is (0, 1)
        // and the expected pair is swapped. The 7 stands in a third coordinate that must pass
        // through untouched.
        EXPECT_EQ(rowFirst * KorvoDngVector4(0, 1, 7, 1), KorvoDngVector4(rightY, rightX, 7, 1)) << value;
    }
}

TEST(DngOrientation, ComposesAndInvertsAsItsTransformsDo) {
    // Codes run from 0 to 7, unlike the TIFF values 1 to 8.
    for (uint32_t a = 0; a < 8; ++a) {
        const KorvoDngOrientation first(a);
        EXPECT_EQ((first + -first).code(), 0U);
        for (uint32_t b = 0; b < 8; ++b) {
            const KorvoDngOrientation second(b);
            // In a sum the left orientation is applied first, so its matrix stands on the right of
            // the product. All 64 pairs are tried because turns and mirrorings do not commute.
            EXPECT_EQ(transformOf(first + second), transformOf(second) * transformOf(first))
                << a << " + " << b;
        }
    }
}

}  // namespace
}  // namespace korvo::dng
