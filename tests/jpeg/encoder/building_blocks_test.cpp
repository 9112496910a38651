// The exported steps of the encoder, each against its definition.
#include <cmath>
#include <numbers>
#include <numeric>

#include "encoding.h"
#include "jpeg/encoder/baseline.h"
#include "jpeg/encoder/compress.h"
#include "jpeg/encoder/markers.h"
#include "jpeg/encoder/neon/block_kernels.h"
#include "jpeg/encoder/plain_kernels.h"
#include "jpeg/encoder/progressive_coder.h"
#include "jpeg/encoder/setup.h"
#include "jpeg/encoder/storage.h"

namespace korvo::test {
namespace {

using namespace encoder;

using Values = std::array<int16_t, 64>;

// Noise, noise of black and white, and the flat extremes.
Values centredBlock(int seed) {
    Bytes samples = randomBytes(64, seed);
    for (uint8_t& sample : samples) {
        // Seeds 0 and 1 make the flat blocks, which become -128 and 127 once centred. Neither
        // leaves a remainder of 2, so the next line does not touch them.
        if (seed < 2) sample = 255 * seed;
        if (seed % 3 == 2) sample = sample & 1 ? 255 : 0;
    }
    const uint8_t* rows[8];
    for (int row = 0; row < 8; ++row) rows[row] = &samples[8 * row];
    Values values{};
    convsamp(rows, 0, values.data());
    // Checks the centring at row 1, column 1, which would also show swapped or shifted rows.
    EXPECT_EQ(values[9], samples[9] - 128);
    return values;
}

double basis(int frequency, int x) {
    // The factor of √2 for all frequencies but 0 makes the products sum to eight times the
    // orthonormal transform, the scale in which the kernels answer.
    return frequency == 0 ? 1
                          : std::numbers::sqrt2 * std::cos((2 * x + 1) * frequency * std::numbers::pi / 16);
}

double eightTimesDct(const Values& samples, int index) {
    double sum = 0;
    // `index` counts by rows: the remainder is the horizontal frequency and the quotient the
    // vertical one. A flat block of 127 has 64 * 127 = 8128 at index 0.
    for (int i = 0; i < 64; ++i) sum += samples[i] * basis(index % 8, i % 8) * basis(index / 8, i / 8);
    return sum;
}

// One pass in the factored form that fixes the arithmetic; the kernel multiplies the factors out.
void factoredPass(int16_t* x, int step, bool first) {
    // A step of 1 walks along a row and a step of 8 down a column.
    const auto at = [&](int i) -> int16_t& { return x[i * step]; };
    const auto descale = [&](int value) {
        // The factors are fractions times 2^13. The first pass shifts by 11 and so keeps two extra
        // bits of precision; the second shifts by 15 to remove them as well. Half of the divisor
        // is added first, to round.
        return first ? (value + (1 << 10)) >> 11 : (value + (1 << 14)) >> 15;
    };
    int s[4], d[4];
    // All eight inputs are read into sums and differences before the first output is stored, since
    // the pass works in place.
    for (int i = 0; i < 4; ++i) std::tie(s[i], d[i]) = std::pair(at(i) + at(7 - i), at(i) - at(7 - i));
    for (const auto& [i, value] : {std::pair{0, s[0] + s[3] + s[1] + s[2]}, {4, s[0] + s[3] - s[1] - s[2]}}) {
        // The second pass shifts without rounding here, unlike descale(). Adding a half would
        // break the equality to the bit.
        at(i) = first ? value * 4 : value >> 2;
    }
    at(2) = descale(4433 * (s[1] - s[2]) + 10703 * (s[0] - s[3]));
    // 10703 above and 10704 here are not a slip: they are sums of factors that were rounded
    // separately, 4433 + 6270 and 15137 - 4433. The same holds for 6437 and 6436 below. Making
    // them equal would change results.
    at(6) = descale(-10704 * (s[1] - s[2]) + 4433 * (s[0] - s[3]));
    const int a = 9633 * (d[3] + d[1]) + 6437 * (d[2] + d[0]),
              b = -6436 * (d[3] + d[1]) + 9633 * (d[2] + d[0]);
    at(1) = descale(12299 * d[0] - 7373 * (d[3] + d[0]) + a);
    at(3) = descale(25172 * d[1] - 20995 * (d[2] + d[1]) + b);
    at(5) = descale(16819 * d[2] - 20995 * (d[2] + d[1]) + a);
    at(7) = descale(2446 * d[3] - 7373 * (d[3] + d[0]) + b);
}

TEST(ForwardDct, IsFixedToTheBitAndCloseToTheRealTransform) {
    for (int seed = 0; seed < 100; ++seed) {
        const Values samples = centredBlock(seed);
        Values accurate = samples, fast = samples, factored = samples;
        kjpeg_fdct_islow(accurate.data());
        kjpeg_fdct_ifast(fast.data());
        // Rows go before columns. Rounding between the passes makes the order matter for an exact
        // comparison.
        for (int i = 0; i < 8; ++i) factoredPass(&factored[8 * i], 1, true);
        for (int i = 0; i < 8; ++i) factoredPass(&factored[i], 8, false);
        ASSERT_EQ(accurate, factored);

        // The fast transform leaves out a scaling for each frequency, normally made up for in the
        // quantiser, so the reference is multiplied by it. Its coarser arithmetic needs a
        // tolerance of 24 instead of 2.
        const auto fastGain = [](int k) {
            return k == 0 ? 1 : std::numbers::sqrt2 * std::cos(k * std::numbers::pi / 16);
        };
        for (int i = 0; i < 64; ++i) {
            const double real = eightTimesDct(samples, i);
            ASSERT_NEAR(accurate[i], real, 2);
            ASSERT_NEAR(fast[i], real * fastGain(i % 8) * fastGain(i / 8), 24);
        }
    }
}

TEST(Quantiser, RoundsHalvesAwayFromZeroForEveryStep) {
    // The steps 1 to 255 times 8, as the transform's output is eight times too large.
    for (int divisor = 8; divisor <= 8 * 255; divisor += 8) {
        Divisors divisors;
        // Given a place in `reciprocal`, the function also fills the same place in the correction,
        // scale and shift, so the order and size of the arrays in Divisors matter.
        for (uint16_t& entry : divisors.reciprocal) ASSERT_EQ(compute_reciprocal(divisor, &entry), 1);
        for (int first = -16384; first < 16384; first += 64) {
            Values values, expected, vector, plain;
            std::iota(values.begin(), values.end(), first);
            // The sign can be taken from `first` because no block of 64 values crosses zero: -64
            // to -1 is followed by 0 to 63. With divisor 8, 4 gives (4 + 4) / 8 = 1, 3 gives 0 and
            // -4 gives -1.
            for (int i = 0; i < 64; ++i)
                expected[i] = (values[i] + (first < 0 ? -divisor : divisor) / 2) / divisor;
            quantize_neon(vector.data(), &divisors, values.data());
            quantize(plain.data(), &divisors, values.data());
            ASSERT_TRUE(vector == expected && plain == expected) << first << " / " << divisor;
        }
    }
    Divisors divisors;
    EXPECT_EQ(compute_reciprocal(2, divisors.reciprocal), 0);
    compute_reciprocal(88, divisors.reciprocal);
    // For 88 the correction is half of it, 44, and the reciprocal is 2^22 / 88 rounded up, 22
    // being 16 plus the shift of 6. So 132, exactly one and a half steps, gives (132 + 44) * 47663
    // >> 22 = 2.
    EXPECT_EQ(
        std::tuple(divisors.reciprocal[0], divisors.correction[0], divisors.scale[0], divisors.shift[0]),
        std::tuple(47663, 44, 1024, 6));
}

TEST(OptimalTable, LimitsTheLengthsOfADeepTreeOrDeclines) {
    // Fibonacci counts give the deepest tree there is.
    SymbolCounts counts = {1, 2};
    for (int symbol = 2; symbol < 40; ++symbol) counts[symbol] = counts[symbol - 1] + counts[symbol - 2];
    // The 7 is a marker: the first function must decline the deep tree without touching the
    // specification.
    JEHuffSpec spec = {.sent = 7};
    EXPECT_EQ(drav_jpeg_gen_optimal_table(nullptr, &spec, counts.data()), 0);
    EXPECT_EQ(spec.sent, 7);

    kjpeg_gen_optimal_table(nullptr, &spec, counts.data());
    EXPECT_EQ(symbolCountOf(spec.counts), 40);
    int codeSpace = 0;
    // A code of a given length takes up 2^(16 - length) of the 65536 codes of 16 bits, so the sum
    // shows whether the shortened lengths still form a valid prefix code.
    for (int length = 1; length <= 16; ++length) codeSpace += spec.counts[length] << (16 - length);
    EXPECT_EQ(codeSpace, 0xFFFF);  // all of it but the code of 1 bits
    // Values are sorted by code length, so the symbol with the highest count comes first.
    EXPECT_EQ(spec.values[0], 39);
}

class OpenEncoder : public testing::Test {
protected:
    void open(bool progressive) {
        RawInfo raw = {.width = 8, .height = 8, .format = KORVO_PIXEL_GRAY8, .progressive = progressive};
        const EncDestRequest request = {.kind = KORVO_DEST_MEMORY};
        const EncTableInfo tables{};
        encoder = __rav_jpeg_enc_initiaize(&raw, &request, &tables, nullptr);
    }

    void TearDown() override {
        // The output buffer is reached through the encoder, so it has to be freed before the
        // encoder is. Every test must call open() first, as the pointer is used here without a
        // check.
        std::free(encoder->stream.dest.buffer());
        __rav_jpeg_enc_release_mem(encoder);
        std::free(encoder);
    }

    Bytes takeOutput() const {
        JEDest& dest = encoder->stream.dest;
        const Bytes bytes(dest.buffered().begin(), dest.buffered().end());
        // Rewinds the output, so the next call returns just what was written since. Bits that do
        // not fill a byte stay in `state` and appear in a later result.
        dest.advanceTo(dest.buffer());
        return bytes;
    }

    JEInfo* encoder = nullptr;
    JEBitState state;
};

TEST_F(OpenEncoder, CodesSingleBlocksBitsAndMarkers) {
    open(false);
    // DC -1 is 010 0; sixteen zeros 11111111001; four more and a 1 are 111011 1; the end is 1010.
    Values block = {4};
    block[kNaturalOrder[21]] = 1;
    const GuardedBuffer out(3);
    // The previous DC is 5, hence the difference of -1. The codes take 4 + 11 + 7 + 4 = 26 bits:
    // three bytes are written and the last two bits, 10, wait in `state`.
    EXPECT_EQ(huff_encode_one_block_neon(&state, out.data(), block.data(), 5, encoder->dc[0].codes,
                                         encoder->ac[0].codes),
              out.end());
    EXPECT_EQ(out.bytes(), (Bytes{0b0100'1111, 0b1111'0011, 0b1101'1110}));

    __rav_jpeg_enc_write_bits(encoder, &state, 0xFFFF, 15);
    for (int mcu = 0; mcu < 2; ++mcu) __rav_jpeg_write_restart_marker(encoder, &state);
    // The waiting 10 and fifteen ones make two bytes and one bit over. That bit is padded with
    // ones to another 0xFF, and each 0xFF of data is followed by a zero. Of the two calls, one
    // writes a marker.
    EXPECT_EQ(takeOutput(), (Bytes{0b1011'1111, 0xFF, 0, 0xFF, 0, 0xFF, 0xD0}));
}

TEST_F(OpenEncoder, TransformsCodesAndCountsBlocksOneByOne) {
    open(false);
    // At the lowest quality, white is a DC of 4: 100 100, and the end is 1010.
    Bytes samples(24, 255);
    std::fill_n(samples.begin(), 8, 0);
    const std::vector<uint8_t*> rows(8, samples.data());
    JEBlock blocks[2];
    // Starts at column 8, past the black samples, and covers two white blocks. Each has (255 -
    // 128) * 64 = 8128, which divided by 8 * 255 rounds to 4.
    __rav_jpeg_enc_do_forward_dct(encoder, encoder->components.data(), rows.data(), blocks, 0, 8, 2);
    for (const JEBlock& block : blocks) {
        EXPECT_EQ(std::to_array(block), Values{4});
        EXPECT_EQ(encode_one_block(encoder, &state, block, 0, encoder->dc[0].codes, encoder->ac[0].codes), 1);
    }
    // Both blocks are coded against a DC of 0, so they give the same 10 bits. Of the 20 bits, 16
    // are out and 4 stay in `state`.
    EXPECT_EQ(takeOutput(), (Bytes{0b100'100'10, 0b10'100'100}));

    SymbolCounts dc{}, ac{};
    encoder->prescanning = true;
    encoder->dc[0].counts = dc.data();
    encoder->ac[0].counts = ac.data();
    JEBlock* const mcu = blocks;
    EXPECT_EQ(__rav_jpeg_enc_encode_htest_one_block(encoder, &mcu), 1);
    blocks[0][1] = 1024;  // out of range, which only the first form reports
    EXPECT_EQ(__rav_jpeg_enc_encode_htest_one_block(encoder, &mcu), 0);
    EXPECT_EQ(encode_mcu_gather(encoder, &mcu, 0), 1);
    // A DC of 4 needs three bits and is counted under symbol 3. While prescanning, the blocks are
    // counted and no byte is written.
    EXPECT_EQ(std::pair(dc[3], ac[kEndOfBlock]), std::pair(1U, 1U));
    EXPECT_TRUE(takeOutput().empty());
}

TEST_F(OpenEncoder, CodesSingleProgressiveSteps) {
    open(true);
    // Has to be set before the pass starts, which prepares for a scan of AC coefficients because
    // of it.
    encoder->scan.script.firstCoefficient = 1;
    ASSERT_EQ(kjpeg_start_pass_phuff(encoder, 0), 1);
    PhuffEntropy* coder = encoder->progression.coder;
    const uint8_t bits[] = {1, 2, 3};
    kjpeg_emit_symbol(&state, coder, 0, 0x03);  // 100 in the standard table
    // Only the lowest bit of each entry counts, so 1, 2, 3 are written as 101.
    kjpeg_emit_buffered_bits(&state, coder, bits, 3);
    coder->endOfBandRun = 1;  // 1010
    // The pending end-of-band run has to go out before the marker; then ones fill up the byte.
    __rav_prog_jpeg_write_restart_marker(encoder, &state);
    EXPECT_EQ(takeOutput(), (Bytes{0b100'101'10, 0b10'111111, 0xFF, 0xD0}));
}

TEST_F(OpenEncoder, WritesTheOptionalSegments) {
    open(false);
    __rav_jpeg_enc_write_com_marker(encoder);
    // The length 0x26 is 38: two bytes for itself and 36 of text, with no closing zero. The
    // explicit 4 keeps the zero byte from ending the string early.
    EXPECT_EQ(toText(takeOutput()),
              std::string("\xFF\xFE\0\x26", 4) + "File written by Adobe Photoshop\xA8 5.0");
    Bytes adobe = {0xFF, 0xEE, 0, 14, 'A', 'd', 'o', 'b', 'e', 1, 0, 0, 0, 0, 0, 1};
    __rav_jpeg_enc_write_app14_marker(encoder);
    EXPECT_EQ(takeOutput(), adobe);
    // The two forms differ in the last byte alone, the colour transform: 1 for YCbCr, 0 for none.
    adobe.back() = 0;
    __rav_jpeg_enc_write_app14_marker_II(encoder);
    EXPECT_EQ(takeOutput(), adobe);
}

TEST_F(OpenEncoder, HasAPoolOfAHundredAlignedBlocks) {
    open(false);
    int count = 0;
    for (; void* block = __rav_enc_fake_malloc(encoder, 3); ++count) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        // Every second block is given back, yet the pool must still run out within a hundred
        // calls: freed blocks are not handed out again.
        if (count % 2 == 0) __rav_enc_fake_free(encoder, block);
        ASSERT_LT(count, 100);
    }
    JEDerivedTbl* table = nullptr;
    // With the pool empty, a table that exists already can be filled again, while a null one needs
    // a new block and fails with the error below.
    EXPECT_EQ(__rav_jpeg_enc_prepare_derived_tbl(encoder, 1, 0, &encoder->dc[0].codes), 1);
    EXPECT_EQ(__rav_jpeg_enc_prepare_derived_tbl(encoder, 1, 0, &table), 0);
    EXPECT_EQ(encoder->error, KORVO_ENCODE_OUT_OF_MEMORY);
}

}  // namespace
}  // namespace korvo::test
