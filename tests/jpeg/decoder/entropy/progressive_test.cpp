/*
 * Tests the progressive MCU decoders in two ways. A baseline picture recoded as progressive must
 * give the coefficients of its sequential decode, and short hand-written scans pin down shifts,
 * end-of-band runs, correction bits and running out of input. decodeScans applies the scans in
 * file order to one row of blocks, because each scan adds to what the earlier ones left there. The
 * resuming decoders run last, on the decoder that the recording ones have just been through.
 */
#include "jpeg/decoder/drivers/scan_list.h"
#include "jpeg/decoder/entropy/mcu_decoders.h"
#include "jpeg/decoder/entropy/scan_info.h"
#include "scan_writer.h"

namespace korvo::test {
namespace {

constexpr int kBlocks = 50;

using Row = std::vector<Block>;

// By whether the scan refines, and whether it is of AC coefficients.
using Family = std::array<std::array<McuDecodeFunc, 2>, 2>;

constexpr Family kPlain = {{{DRAVJ_ProgDecodeMcu_DC, DRAVJ_ProgDecodeMcu_AC},
                            {DRAVJ_ProgDecodeMcuRefine_DC, DRAVJ_ProgDecodeMcuRefine_AC}}};
// Both slots of a row hold the same function, which has to tell DC scans from AC scans by itself.
constexpr Family kCombined = {
    {{DRAVJ_ProgDecodeMcu, DRAVJ_ProgDecodeMcu}, {DRAVJ_ProgDecodeMcuRefine, DRAVJ_ProgDecodeMcuRefine}}};
constexpr Family kRecording = {{{DRAVJ_ProgDecodeMcu_DCScan, DRAVJ_ProgDecodeMcu_ACScan},
                                {DRAVJ_ProgDecodeMcuRefine_DCScan, DRAVJ_ProgDecodeMcuRefine_ACScan}}};
constexpr Family kResuming = {{{DRAVJ_ProgDecodeMcu_DCRegion, DRAVJ_ProgDecodeMcu_ACRegion},
                               {DRAVJ_ProgDecodeMcuRefine_DCRegion, DRAVJ_ProgDecodeMcuRefine_ACRegion}}};

// The blocks from column `first` on, through all scans, each from its start.
Row decodeScans(DecoderInfo& decoder, const Family& family, int first = 0) {
    // The blocks start as zeros, and each scan is handed what the scans before it produced.
    Row row(kBlocks);
    for (int scan = 0; scan < decoder.scanCount; ++scan) {
        DRAVJ_LoadScanInfo(&decoder, decoder.scanInfos[scan]);
        decoder.regionMapScan = scan;
        // Every scan begins at `first`: with 32, the decoder has to find its place without being
        // called for columns 0 to 31.
        for (int column = first; column < kBlocks; ++column) {
            row[column] =
                decodeBlock(decoder, family[decoder.Ah != 0][decoder.Ss != 0], column, row[column]).value();
        }
    }
    return {row.begin() + first, row.end()};
}

TEST(ProgressiveMcus, EveryFormGivesTheSequentialCoefficients) {
    // Flat across two snapshot columns, where end-of-band runs must carry over.
    Picture picture = samplePicture(8 * kBlocks, 8, 1);
    // 200 samples from x = 80 flatten blocks 10 to 34, which takes in columns 16 and 32, where the
    // resumes below begin.
    for (int y = 0; y < 8; ++y) std::fill_n(picture.at(80, y), 200, 90);
    const Bytes baseline = codeJpeg(picture);
    OpenDecoder sequential(baseline);
    ASSERT_TRUE(sequential.setUp());
    Row expected(kBlocks);
    for (Block& block : expected) block = decodeBlock(*sequential, DRAVJ_DecodeMcu).value();

    // A restart every 32 blocks falls on column 32, so one resume starts exactly at a restart.
    for (const std::string restarts : {"", "-restart 32B"}) {
        OpenDecoder decoder(run("jpegtran -progressive " + restarts, baseline), KORVO_SOURCE_STDIO);
        ASSERT_TRUE(decoder.setUp() && listAllScans(*decoder, {"test"}));
        for (const Family& family : {kPlain, kCombined, kRecording})
            EXPECT_EQ(decodeScans(*decoder, family), expected);
        // The later column comes first, so resuming must also work backwards.
        for (const int first : {32, 16}) {
            EXPECT_EQ(decodeScans(*decoder, kResuming, first), Row(expected.begin() + first, expected.end()));
        }
    }
}

TEST(ProgressiveMcus, AFirstScanShiftsItsValuesAndCountsItsRuns) {
    ScanWriter data;
    // The band starts at 2, so a run of 1 puts -3 at position 3, shifted by Al to -6. Symbol 0x30
    // with extra bits 5 ends the band for 8 + 5 = 13 blocks: the rest of this one and the 12 after
    // it. The last code runs 9 positions from 2 to 11, past Se.
    data.ac(1, -3).acSymbol(0x30).bits(5, 3).ac(9, 1).marker(marker::kEoi);
    OpenDecoder decoder(progressiveFile(14, {.Ss = 2, .Se = 5, .Al = 1}, data));
    ASSERT_TRUE(decoder.setUp());
    EXPECT_EQ(decodeBlock(*decoder, DRAVJ_ProgDecodeMcu_AC), blockWith({{3, -6}}));
    for (int block = 0; block < 12; ++block)
        EXPECT_EQ(decodeBlock(*decoder, DRAVJ_ProgDecodeMcu_AC), Block{});
    EXPECT_EQ(decodeBlock(*decoder, DRAVJ_ProgDecodeMcu_AC),
              blockWith({{11, 2}}));  // a damaged run leaves the band
}

TEST(ProgressiveMcus, ARefinementCorrectsWhatItsRunsPass) {
    const Block before = blockWith({{2, -4}, {3, 6}, {10, 4}, {30, 4}, {31, -4}});
    ScanWriter data;
    // The sixteen zeros end at position 19 and pass 2, 3 and 10, whose correction bits are 1, 1
    // and 0: -4 becomes -6, while 6 already has the bit of weight 2 and stays. The new -2 lands on
    // 20. Symbol 0x10 then ends the band for two blocks, and the bits 0 and 1 go to positions 30
    // and 31.
    data.acSymbol(kSixteenZeros).bits(0b110, 3).ac(0, -1).acSymbol(0x10).bits(0, 1).bits(0b01, 2);
    data.bits(0b00110, 5);  // the second block of the run
    // The invalid code acts as an end of band for this block alone, so the five coefficients that
    // were already nonzero still take their correction bits.
    data.ac(0, 1).invalidCode().bits(0b10000, 5).marker(marker::kEoi);
    OpenDecoder decoder(progressiveFile(3, {.Ss = 1, .Se = 63, .Ah = 2, .Al = 1}, data));
    ASSERT_TRUE(decoder.setUp());
    for (const Block& after : {blockWith({{2, -6}, {3, 6}, {10, 4}, {20, -2}, {30, 4}, {31, -6}}),
                               blockWith({{2, -4}, {3, 6}, {10, 6}, {30, 6}, {31, -4}}),
                               blockWith({{1, 2}, {2, -6}, {3, 6}, {10, 4}, {30, 4}, {31, -4}})}) {
        EXPECT_EQ(decodeBlock(*decoder, DRAVJ_ProgDecodeMcuRefine_AC, 0, before), after);
    }
}

TEST(ProgressiveMcus, ARefinementTakesACorrectionForEveryCoefficientOfAFullBlock) {
    ScanWriter data;
    // All 63 AC coefficients are nonzero, so 32 + 31 correction bits follow the end of block. Each
    // one moves -512 away from zero to -513; the DC lies outside the band.
    data.acSymbol(kEndOfBlock).bits(~0u, 32).bits(~0u, 31).marker(marker::kEoi);
    OpenDecoder decoder(progressiveFile(1, {.Ss = 1, .Se = 63, .Ah = 1}, data));
    ASSERT_TRUE(decoder.setUp());
    Block before, after;
    before.fill(-512);
    after.fill(-513);
    after[0] = before[0];
    EXPECT_EQ(decodeBlock(*decoder, DRAVJ_ProgDecodeMcuRefine_AC, 0, before), after);
}

TEST(ProgressiveMcus, ARefinementThatRunsOutOfInputTakesItsNewValuesBack) {
    // Each code takes 3 bits and its sign 1, so the two fill one byte exactly. Positions 1 and 2
    // get new values before the input ends, and no marker follows.
    OpenDecoder decoder(progressiveFile(1, {.Ss = 1, .Se = 63, .Ah = 1}, ScanWriter().ac(0, 1).ac(0, 1)));
    ASSERT_TRUE(decoder.setUp());
    Block block = blockWith({{9, 2}});
    Coef* const blocks[] = {block.data()};
    // Called directly, because decodeBlock drops the block when the decoder fails, and its
    // contents are what matters here.
    EXPECT_FALSE(DRAVJ_ProgDecodeMcuRefine_AC(decoder.get(), blocks));
    EXPECT_EQ(block, blockWith({{9, 2}}));
}

// Long end-of-band codes fall just before markers, predictions restart in scans of one chroma component, and
// each scan redefines the tables of the one before.
TEST(ProgressiveMcus, RestartsInAMostlyFlatPictureChangeNothing) {
    Picture picture = samplePicture(1200, 96);
    // Each row is flat from x = 40 + y up to 1140, and the level rises by one every 16 rows.
    for (int y = 0; y < picture.height; ++y) std::fill_n(picture.at(40 + y, y), 3 * (1100 - y), 60 + y / 16);
    const Bytes baseline = codeJpeg(picture);
    // Each chroma component gets a DC scan of its own, and the last scan adds the luma AC bit that
    // the fourth left out.
    const std::string separateDc =
        "0: 0 0 0 0; 1: 0 0 0 0; 2: 0 0 0 0; 0: 1 63 0 1; 1: 1 63 0 0; 2: 1 63 0 0; 0: 1 63 1 0;";
    const Picture expected = referenceDecode(baseline);
    for (const Bytes& file : {run("jpegtran -progressive -restart 1", baseline),
                              withScans(baseline, separateDc, "-restart 5B")}) {
        EXPECT_TRUE(samePixels(decodeWhole(file, picture.width, picture.height).value(), expected));
    }
}

}  // namespace
}  // namespace korvo::test
