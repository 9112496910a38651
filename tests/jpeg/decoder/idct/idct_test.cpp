// Every transform against the definition of the inverse DCT (T.81 A.3.3), evaluated in floating point.
#include "jpeg/decoder/idct/idct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "jpeg/decoder/idct/aan_idct.h"
#include "jpeg/decoder/idct/selection.h"
#include "jpeg/decoder/neon/idct_kernels.h"
#include "support/guarded_buffer.h"
#include "support/picture.h"

namespace korvo::test {
namespace {

using Block = std::array<Coef, kBlockCoefs>;
using Quantisers = std::array<int, kBlockCoefs>;

// One side of an output block: for each sample, the places on the 8-sample grid whose mean it is.
using Places = std::vector<std::vector<double>>;

// Splits the 8-sample side into `count` equal cells and takes the middle of each, so a reduced
// sample can stand between grid samples: a count of 4 gives 0.5, 2.5, 4.5 and 6.5, while a count
// of 8 gives the samples 0 to 7 themselves.
Places centres(int count) {
    Places places;
    for (int i = 0; i < count; ++i) places.push_back({(i + 0.5) * 8 / count - 0.5});
    return places;
}

// Deals the eight grid samples out to the output samples that average them: with a count of 2,
// samples 0 to 3 fall to the first and 4 to 7 to the second. A count above 8 would leave a group
// empty, and meanBasis() would divide by zero.
Places means(int count) {
    Places places(count);
    for (int i = 0; i < 8; ++i) places[i * count / 8].push_back(i);
    return places;
}

// The multipliers that a member reads. Plain is whichever width the decoder would hand it.
enum class Form { Plain, PlainNarrow, Aan, AanNarrow, HalfAan };

// What the tests need to know of one transform. `across` and `down` say where its output samples
// lie, and their lengths are also the width and height of the output, from which transformed()
// sizes its buffer.
struct Member {
    const char* name;
    IdctFunc transform;
    Form form;
    Places across, down;
    int columns, rows;  // the corner of coefficients that it reads
    // The largest difference from the ideal sample, in output levels, that the comparison with the
    // definition accepts.
    int tolerance = 1;
};

// Variadic because the preprocessor splits braced lists such as {{0, 1}, {3, 4}} at their commas;
// __VA_ARGS__ puts them together again.
#define MEMBER(transform, ...) \
    Member { #transform, transform, __VA_ARGS__ }

// The table is static, so the references that find() hands out stay valid for the whole run.
const std::vector<Member>& members() {
    using enum Form;
    const Places c1 = centres(1), c2 = centres(2), c4 = centres(4), c8 = centres(8);
    // Each output sample here is the mean of two grid samples that are not neighbours, which
    // means() cannot express.
    const Places odd = {{1, 3}, {5, 7}};
    static const std::vector<Member> all = {
        MEMBER(DRAVJ_DoIdct_islow, Plain, c8, c8, 8, 8),
        MEMBER(DRAVJ_DoIdct_8x4, Plain, c8, c4, 8, 4),
        MEMBER(DRAVJ_DoIdct_4x8, Plain, c4, c8, 4, 8),
        MEMBER(DRAVJ_DoIdct_4x4, Plain, c4, c4, 4, 4),
        MEMBER(DRAVJ_DoIdct_4x2, Plain, c4, c2, 4, 2),
        MEMBER(DRAVJ_DoIdct_2x4, Plain, c2, c4, 2, 4),
        MEMBER(DRAVJ_DoIdct_2x2, Plain, c2, c2, 2, 2),
        MEMBER(DRAVJ_DoIdct_2x1, Plain, c2, c1, 2, 1),
        MEMBER(DRAVJ_DoIdct_1x2, Plain, c1, c2, 1, 2),
        MEMBER(DRAVJ_DoIdct_1x1, Plain, c1, c1, 1, 1),
        MEMBER(DRAVJ_DoIdct_4x4_t, Plain, means(4), means(4), 8, 8),
        MEMBER(DRAVJ_DoIdct_2x2_t, Plain, means(2), means(2), 8, 8),
        MEMBER(DRAVJ_DoIdct_4x4_Prog, Plain, means(4), means(4), 8, 8),
        MEMBER(DRAVJ_DoIdct_2x2_Prog, Plain, means(2), means(2), 8, 8),
        MEMBER(withoutLimit<idct_4x4_low_neon>, PlainNarrow, c4, c4, 4, 4),
        MEMBER(withoutLimit<idct_2x2_low_neon>, PlainNarrow, c2, c2, 2, 2),
        MEMBER(DRAVJ_DoIdct_8to3, Aan, {{0, 1}, {3, 4}, {6, 7}}, {{0}, {4}, {6}}, 3, 4, 5),
        MEMBER(DRAVJ_DoIdct, Aan, c8, c8, 8, 8, 2),
        MEMBER(DRAVJ_DoIdctDither, Aan, c8, c8, 8, 8, 6),
        MEMBER(DRAVJ_DoIdct8By8, AanNarrow, c8, c8, 8, 8, 3),
        MEMBER(DRAVJ_DoIdct1By1, Aan, c8, c8, 1, 1),
        MEMBER(DRAVJ_DoIdct1By2, Aan, c8, c8, 1, 2),
        MEMBER(DRAVJ_DoIdct2By1, Aan, c8, c8, 2, 1),
        MEMBER(DRAVJ_DoIdct2By2, Aan, c8, c8, 2, 2),
        MEMBER(DRAVJ_DoIdct2By2All, Aan, c8, c8, 2, 2),
        MEMBER(DRAVJ_DoIdct3By3, Aan, c8, c8, 3, 3, 2),
        MEMBER(DRAVJ_DoIdct4By4, Aan, c8, c8, 4, 4, 2),
        MEMBER(DRAVJ_DoIdct5By5, Aan, c8, c8, 5, 5, 2),
        MEMBER(DRAVJ_DoIdct6By6, Aan, c8, c8, 6, 6, 2),
        MEMBER(DRAVJ_DoIdct7By7, Aan, c8, c8, 7, 7, 2),
        MEMBER(DRAVJ_DoIdct_2to1, Aan, means(4), {{0}, {2}, {4}, {6}}, 4, 4, 2),
        MEMBER(DRAVJ_DoIdct1x1For4x4, HalfAan, c4, c4, 1, 1),
        MEMBER(DRAVJ_DoIdct1x2For4x4, HalfAan, c4, c4, 1, 2),
        MEMBER(DRAVJ_DoIdct2x1For4x4, HalfAan, c4, c4, 2, 1),
        MEMBER(DRAVJ_DoIdct2x2For4x4, HalfAan, c4, c4, 2, 2),
        MEMBER(DRAVJ_DoIdct2x2AllFor4x4, HalfAan, c4, c4, 2, 2),
        MEMBER(DRAVJ_DoIdct3x3For4x4, HalfAan, c4, c4, 3, 3),
        MEMBER(DRAVJ_DoIdct4x4For4x4, PlainNarrow, means(4), means(4), 8, 8),
        MEMBER(DRAVJ_DoIdct_4to1, PlainNarrow, means(2), means(2), 8, 8),
        MEMBER(DRAVJ_DoProgIdct_4to1, Aan, odd, {{1}, {5}}, 2, 2, 2),
        MEMBER(DRAVJ_DoIdct_4to1_CBCR, Aan, odd, {{1}}, 2, 2, 2),
        MEMBER(DRAVJ_DoIdct_8to1, Aan, c1, c1, 1, 1),
        MEMBER(DRAVJ_DoIdct1x1, Aan, c1, c1, 1, 1),
    };
    return all;
}

// The one-dimensional basis function, scaled so that the constant one is 1. With the division by 8
// in ideal(), the DC term weighs 1/8 and a term with both frequencies above zero weighs 2/8, the
// 1/4 of the definition.
double basis(int frequency, double place) {
    const double angle = (2 * place + 1) * frequency * std::numbers::pi / 16;
    return frequency == 0 ? 1 : std::numbers::sqrt2 * std::cos(angle);
}

// The transform is linear and separable, so averaging the basis functions over the places gives
// the same result as averaging finished samples, without computing the full 8x8 block first.
double meanBasis(int frequency, const std::vector<double>& places) {
    double sum = 0;
    for (const double place : places) sum += basis(frequency, place);
    return sum / static_cast<double>(places.size());
}

// Sums over the member's own corner of coefficients, because the test blocks may hold values
// outside it that the member ignores. Samples come out row by row, the order in which
// transformed() collects them.
Bytes ideal(const Member& member, const Block& block, const Quantisers& quantisers) {
    Bytes samples;
    for (const auto& y : member.down) {
        for (const auto& x : member.across) {
            double sum = 0;
            for (int v = 0; v < member.rows; ++v) {
                for (int u = 0; u < member.columns; ++u)
                    sum += block[8 * v + u] * quantisers[8 * v + u] * meanBasis(u, x) * meanBasis(v, y) / 8;
            }
            // lround() takes halves away from zero, so -0.5 gives 127 here, while several members
            // give 128 for it; the tolerance absorbs that difference.
            samples.push_back(clampToByte(static_cast<int>(std::lround(sum)) + 128));
        }
    }
    return samples;
}

// The table that turns a signed sample into a byte, adding 128 and clamping. It is indexed by the
// low ten bits: 0 holds 128, 511 holds 255, 512 stands for -512 and holds 0, and 1023 stands for
// -1 and holds 127. A value beyond the range wraps to the wrong end, as 600 does to -424.
const uint8_t* rangeLimit() {
    static const auto table = [] {
        std::array<uint8_t, 1024> entries{};
        for (int value = -512; value < 512; ++value) entries[value & 1023] = clampToByte(value + 128);
        return entries;
    }();
    return table.data();
}

// Runs a member at an odd column of rows that end where the samples do.
Bytes transformed(const Member& member, const Block& block, const Quantisers& quantisers) {
    DequantTable table;
    for (int k = 0; k < kBlockCoefs; ++k) {
        // The scale factors are the basis functions at the first sample.
        const double first = member.form == Form::HalfAan ? 0.5 : 0;
        // The scaled forms carry these factors in the multipliers, with 2 fraction bits in the
        // narrow table and 12 in the wide one. HalfAan takes them at 0.5, the first place of a
        // 4-sample grid.
        const double scaled = quantisers[k] * basis(k / 8, first) * basis(k % 8, first);
        const bool plain = member.form == Form::Plain || member.form == Form::PlainNarrow;
        table.narrow[k] = static_cast<int16_t>(plain ? quantisers[k] : std::lround(scaled * 4));
        table.wide[k] = static_cast<int32_t>(plain ? quantisers[k] : std::lround(scaled * 4096));
    }
    // The wide table serves Aan and HalfAan; the two lines below replace it for the other forms.
    const void* multipliers = table.wide;
    if (member.form == Form::Plain) multipliers = multipliersFor(member.transform, table);
    if (member.form == Form::PlainNarrow || member.form == Form::AanNarrow) multipliers = table.narrow;

    constexpr size_t kColumn = 3;
    // No padding follows a row, so a write past its end lands in the next row's three margin
    // bytes, or beyond the buffer after the last row.
    const size_t stride = kColumn + member.across.size();
    const GuardedBuffer out(stride * member.down.size());
    std::vector<uint8_t*> rows;
    for (size_t y = 0; y < member.down.size(); ++y) rows.push_back(out.data() + y * stride);
    member.transform(rangeLimit(), multipliers, block.data(), rows.data(), kColumn);

    Bytes samples;
    for (const uint8_t* row : rows) {
        // The margin must still hold the fill value. This catches a member that ignores the column
        // argument as well as one that overruns the row above.
        EXPECT_EQ(Bytes(row, row + kColumn), Bytes(kColumn, kUnwritten)) << member.name;
        samples.insert(samples.end(), row + kColumn, row + stride);
    }
    return samples;
}

// The result is dereferenced without a check for the end, so the transform must be listed in
// members().
const Member& find(IdctFunc transform) {
    return *std::ranges::find(members(), transform, &Member::transform);
}

// Non-zero coefficients in a corner whose size varies with the seed, as the kernels' shortcuts do.
Block someBlock(uint32_t seed, int amplitude) {
    const Bytes bytes = randomBytes(kBlockCoefs, seed);
    Block block{};
    for (uint32_t k = 0; k < kBlockCoefs; ++k) {
        // The last column kept is seed % 8 and the last row seed / 8 % 8: seed 10 fills columns 0
        // to 2 of rows 0 and 1. Any 64 consecutive seeds visit each corner size once.
        if (k % 8 > seed % 8 || k / 8 > seed / 8 % 8) continue;
        // The low bit gives the sign and the other bits the magnitude, from 1 to `amplitude`: with
        // an amplitude of 3, byte 7 gives 7 / 2 % 3 + 1 = 1, made negative.
        block[k] = static_cast<Coef>((bytes[k] / 2 % amplitude + 1) * (bytes[k] % 2 ? -1 : 1));
    }
    return block;
}

Quantisers someQuantisers(uint32_t seed) {
    Quantisers quantisers;
    // Values from 8 to 15, so that even a coefficient of 1 moves the samples by about a level.
    std::ranges::transform(randomBytes(kBlockCoefs, seed), quantisers.begin(),
                           [](int byte) { return 8 + byte % 8; });
    return quantisers;
}

TEST(Idct, EveryMemberFollowsTheDefinition) {
    for (const Member& member : members()) {
        for (uint32_t seed = 0; seed < 64; ++seed) {
            const Block block = someBlock(seed, 3);
            const Quantisers quantisers = someQuantisers(seed + 100);
            ASSERT_TRUE(sameBytes(transformed(member, block, quantisers), ideal(member, block, quantisers),
                                  member.tolerance))
                << member.name << ", seed " << seed;
        }
    }
}

// Compares exactly, with no tolerance, so the two of each pair must agree in their intermediate
// rounding too. Each goes through its own entry in members(), which gives it multipliers of the
// form it reads.
TEST(Idct, KernelsEqualTheirWideTwinsToTheBit) {
    const std::pair<IdctFunc, IdctFunc> twins[] = {{DRAVJ_DoIdct_4x4_Prog, DRAVJ_DoIdct_4x4_t},
                                                   {DRAVJ_DoIdct_2x2_Prog, DRAVJ_DoIdct_2x2_t},
                                                   {withoutLimit<idct_4x4_low_neon>, DRAVJ_DoIdct_4x4},
                                                   {withoutLimit<idct_2x2_low_neon>, DRAVJ_DoIdct_2x2}};
    for (const auto& [narrow, wide] : twins) {
        for (uint32_t seed = 0; seed < 256; ++seed) {
            const Block block = someBlock(seed, 4);
            const Quantisers quantisers = someQuantisers(seed);
            ASSERT_EQ(transformed(find(narrow), block, quantisers),
                      transformed(find(wide), block, quantisers))
                << find(narrow).name;
        }
    }
}

// With unit quantisers and DC alone, each sample is DC / 8 + 128 before rounding. A DC of -4 is
// exactly -0.5, which tells rounding up (128) from rounding down (127); -5 rounds to -1 either
// way. In the last case 130 + 128 = 258 keeps its low eight bits, 2.
TEST(Idct, AFlatBlockRoundsClampsAndWraps) {
    const struct {
        IdctFunc transform;
        Coef dc;
        uint8_t sample;
    } cases[] = {
        {DRAVJ_DoIdct_islow, -4, 128},
        {DRAVJ_DoIdct_islow, -5, 127},
        {DRAVJ_DoIdct_4x4, -4, 128},
        {DRAVJ_DoIdct_4x2, -4, 128},
        {DRAVJ_DoIdct_2x2_t, -5, 127},
        {DRAVJ_DoIdct_8to3, -4, 127},
        {DRAVJ_DoIdct_4x4, 8 * 300, 255},
        {DRAVJ_DoIdct_2x2, -8 * 300, 0},
        // Beyond the table's range the kernels still saturate, while the others wrap.
        {DRAVJ_DoIdct_islow, 8 * 600, 255},
        {DRAVJ_DoIdct_4x4_Prog, 8 * 600, 255},
        {DRAVJ_DoIdct_4x4_t, 8 * 600, 0},
        {DRAVJ_DoIdct_1x1, 8 * 600, 0},
        {withoutLimit<idct_4x4_low_neon>, 8 * 130, 2},
    };
    Quantisers ones;
    ones.fill(1);
    for (const auto& [transform, dc, sample] : cases) {
        const Bytes samples = transformed(find(transform), {dc}, ones);
        EXPECT_EQ(samples, Bytes(samples.size(), sample)) << find(transform).name << ", DC " << dc;
    }
}

// For the sanitizers to judge.
TEST(Idct, OverflowingBlocksStayDefinedAndInBounds) {
    Quantisers quantisers;
    // The largest value that the narrow table's int16_t entries hold.
    quantisers.fill(32767);
    for (const Member& member : members()) {
        Block block;
        // Copies raw bytes to get coefficients of any bit pattern, not the small ones of
        // someBlock(). The samples are discarded, though transformed() still checks the margins.
        std::memcpy(block.data(), randomBytes(sizeof block).data(), sizeof block);
        transformed(member, block, quantisers);
    }
}

TEST(Idct, DitherAlternatesBetweenTwoQuartersOfItsMatrix) {
    Quantisers ones;
    ones.fill(1);
    const Member& dither = find(DRAVJ_DoIdctDither);
    // An all-zero block is flat at 128, so what shows is the dither itself. The transform keeps
    // its phase between calls, which makes the number and order of these calls part of the test.
    const Bytes first = transformed(dither, {}, ones), second = transformed(dither, {}, ones);
    EXPECT_NE(first, second);
    EXPECT_EQ(transformed(dither, {}, ones), first);

    const Bytes topRows = {132, 125, 130, 124, 131, 125, 130, 123, 128, 130, 126, 128, 127, 129, 126, 128};
    // Earlier calls in the same process may have left either phase, so the known rows may open the
    // first result or the second.
    const auto startsWithThem = [&](const Bytes& samples) {
        return std::equal(topRows.begin(), topRows.end(), samples.begin());
    };
    EXPECT_TRUE(startsWithThem(first) || startsWithThem(second));
}

TEST(Idct, LognIsTheHighestBitOfTheMagnitude) {
    // 7 and 8 lie on either side of a power of two. The magnitude of INT32_MIN is 2^31, which
    // int32_t cannot hold, yet its bit must come out as 31.
    const std::pair<int32_t, int32_t> cases[] = {{0, -1}, {1, 0},  {-1, 0},        {7, 2},
                                                 {8, 3},  {-8, 3}, {INT32_MIN, 31}};
    for (const auto& [n, bit] : cases) EXPECT_EQ(DRAVJ_LOGN(n), bit) << n;
}

}  // namespace
}  // namespace korvo::test
