/*
 * Checks how the decoder derives Huffman tables and how it sets up a scan once the header has been
 * read. Code lengths go straight to deriveTable, and AC skip entries through two builders that are
 * compared on the same 12 bits. The scan tests change one thing in an opened decoder and then call
 * setUp, which is where ids, sampling and missing tables are judged and tables are bound to
 * components.
 */
#include "jpeg/decoder/entropy/scan_setup.h"
#include "scan_writer.h"
#include "support/log_capture.h"

namespace korvo::test {
namespace {

// Element n of a list counts the codes of n bits. {0, 1, 1} gives 0 and 10, while {0, 1, 2} would
// also need 11, the code of all ones. 128 codes of 9 bits and 129 of 10 would fit, but they make
// 257 symbols, more than a byte can number.
TEST(HuffmanTables, OnlyCodesThatFitAreAccepted) {
    const struct {
        const char* name;
        HuffTable table;
        bool asDc, asAc;
    } cases[] = {
        {"no codes", {}, true, true},
        {"one bit left over", {{0, 1, 1}}, true, true},
        {"the code of all ones", {{0, 1, 2}}, false, false},
        {"three codes of one bit", {{0, 3}}, false, false},
        {"category 16", {{0, 1}, {16}}, false, true},
        {"256 symbols", {{0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 128}}, true, true},
        {"257 symbols", {{0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 129}}, false, false},
    };
    for (const auto& [name, table, asDc, asAc] : cases) {
        DerivedTbl derived;
        EXPECT_EQ(deriveTable(table, HuffClass::Dc, derived), asDc) << name;
        EXPECT_EQ(deriveTable(table, HuffClass::Ac, derived), asAc) << name;
    }
}

// cjpeg writes the tables of T.81 annex K.
TEST(HuffmanTables, SkipEntriesCoverWholePairs) {
    const OpenDecoder decoder(sampleJpeg(16, 16));
    decoder->scaleIndex = kEighthScale;
    EntropyDecoder first{}, second{};
    ASSERT_TRUE(DRAVJ_PrepareDerivedTbl(decoder.get(), 0, 0, &first.acTables[0], &first));
    ASSERT_TRUE(DRAVJ_P_PrepareDerivedTbl(decoder.get(), 0, 0, &second.acTables[0], &second));
    const auto entry = [](const EntropyDecoder& entropy, int index) {
        const AcSkip run = entropy.acSkipTables[0]->entries[index];
        return std::pair<int, int>(run.bits, run.positions);
    };
    // The index is the next 12 bits of the scan. Code 1010 ends the block, and its 128 positions
    // lead past the 64 coefficients from anywhere. Code 00 carries one value bit, so four pairs of
    // 3 bits fill the index.
    EXPECT_EQ(entry(first, 0b1010'0000'0000), std::pair(4, 128));
    EXPECT_EQ(entry(first, 0b000'000'000'000), std::pair(12, 4));
    EXPECT_EQ(entry(first, 0b000'1010'00000), std::pair(7, 129));
    EXPECT_EQ(entry(first, 0b1111'1111'1000), std::pair(0, 0));
    // A code of 10 bits and 8 value bits make 18, more than the index holds. The first builder
    // still records the pair, the second leaves the entry at zero.
    EXPECT_EQ(entry(first, 0b1111110110'00), std::pair(18, 1));
    EXPECT_EQ(entry(second, 0b1111110110'00), std::pair(0, 0));

    EXPECT_FALSE(DRAVJ_PrepareDerivedTbl(decoder.get(), 0, 3, &first.acTables[3], &first));
    EXPECT_TRUE(DRAVJ_P_PrepareDerivedTbl(decoder.get(), 0, 3, &second.acTables[3], &second));
    // The destination stays at element 3, so that the table number alone is out of range.
    EXPECT_FALSE(DRAVJ_P_PrepareDerivedTbl(decoder.get(), 0, 4, &second.acTables[3], &second));
}

TEST(ScanSetup, RefusesWhatItCannotDecode) {
    const struct {
        void (*spoil)(DecoderInfo&);
        const char* log;
    } cases[] = {
        {[](DecoderInfo& d) { d.dcHuffTables[1] = nullptr; }, "[DRAVJ_SetupScan:17130]"},
        {[](DecoderInfo& d) { d.components[2].acTableId = 9; }, "[DRAVJ_SetupScan:17136]"},
        {[](DecoderInfo& d) {
             // With the 2 x 2 blocks of the first component this makes 4 + 4 + 4 = 12 blocks in an
             // MCU, where JPEG allows 10.
             d.components[1].hSamp = d.components[1].vSamp = d.components[2].hSamp = d.components[2].vSamp =
                 2;
         },
         "[DRAVJ_SetupScan:17141]"},
        {[](DecoderInfo& d) { d.components[0].quantId = 4; }, ""},
        {[](DecoderInfo& d) { d.quantTables[1] = nullptr; }, ""},
    };
    const Bytes file = sampleJpeg(17, 9);
    for (const auto& [spoil, line] : cases) {
        // Each case needs a fresh decoder, because spoil changes it for good.
        OpenDecoder decoder(file);
        const LogCapture log;
        spoil(*decoder);
        EXPECT_FALSE(decoder.setUp());
        EXPECT_TRUE(log.contains(line)) << line;
    }
}

// The replacement works downwards: table 1 serves component 0 here, but a missing table 1 is
// refused above although table 0 is there.
TEST(ScanSetup, TheFirstQuantTableStandsInForThoseBelowIt) {
    OpenDecoder decoder(sampleJpeg(17, 9));
    decoder->quantTables[0] = nullptr;
    ASSERT_TRUE(decoder.setUp());
    EXPECT_TRUE(
        std::ranges::equal(decoder->components[0].quantTable->values, decoder->quantTables[1]->values));
}

TEST(ScanSetup, ACopyForAMidpointSharesTablesButNotState) {
    OpenDecoder original(sampleJpeg(17, 9));
    ASSERT_TRUE(original.setUp());
    const DecoderPtr copy = borrowDecoder(*original);
    ASSERT_EQ(DRAVJ_SetupScanForMidPoint(copy.get()), kDecodeOk);
    EXPECT_NE(copy->entropy, original->entropy);
    EXPECT_TRUE(std::ranges::equal(copy->entropy->blockAcTable, original->entropy->blockAcTable));
    EXPECT_TRUE(
        std::ranges::equal(std::span(copy->mcuMembership, copy->blocksInMcu), Bytes{0, 0, 0, 0, 1, 2}));
}

}  // namespace
}  // namespace korvo::test
