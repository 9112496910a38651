/*
 * Checks that the sequential MCU decoders agree on what they read, whichever part of a block they
 * keep. Random blocks are coded by ScanWriter, keptPart works out what a form should return, and
 * placeOf compares where two decoders stand in the stream. Snapshots are recorded by a first pass
 * through the row and only then used for resuming. The remaining tests cover damaged codes, a
 * replayed list of MCU positions, wrong restart markers and the end of the data.
 */
#include <random>

#include "jpeg/decoder/entropy/bit_reader.h"
#include "jpeg/decoder/entropy/mcu_decoders.h"
#include "jpeg/decoder/entropy/region_map.h"
#include "jpeg/decoder/entropy/restart.h"
#include "jpeg/decoder/entropy/snapshot.h"
#include "scan_writer.h"

namespace korvo::test {
namespace {

constexpr int kBlocks = 1200;  // several buffers of the stream

// From empty to full, with values of every size.
std::vector<Block> randomBlocks() {
    // The fixed seed gives the same blocks on every run.
    std::minstd_rand random(7);
    std::vector<Block> blocks(kBlocks);
    for (Block& block : blocks) {
        // A rarity of 1 leaves no coefficient zero, while 64 leaves a block nearly empty.
        // Magnitudes reach at most 2 to the power of 13.
        const unsigned rarity = 1 << random() % 7;
        const unsigned sizes = 1 + random() % 14;
        for (Coef& value : block) {
            const int magnitude = static_cast<int>(1 + random() % (1u << random() % sizes));
            if (random() % rarity == 0) value = static_cast<Coef>(random() % 2 ? magnitude : -magnitude);
        }
        // Keeps the DC within -2047 to 2047, since the plain eighth-size form refuses -2048.
        block[0] %= 2048;
    }
    return blocks;
}

Bytes fileOf(const std::vector<Block>& blocks, int restartInterval) {
    ScanWriter data;
    for (int index = 0; index < kBlocks; ++index) {
        if (restartInterval != 0 && index != 0 && index % restartInterval == 0) {
            // Marker numbers cycle through eight: with an interval of 7, block 7 follows RST0,
            // block 56 RST7 and block 63 RST0 again.
            data.marker(marker::kRst0 + (index / restartInterval - 1) % 8);
        }
        data.block(blocks[index]);
    }
    return sequentialFile(kBlocks, data.marker(marker::kEoi), restartInterval);
}

// What the codes that start below zig-zag position `kept` give.
Block keptPart(const Block& block, int kept) {
    Block part{};
    // `start` is where the current code began. A code that begins below `kept` counts whole, even
    // when its value lies beyond: with `kept` 5, a run from 3 to a value at 8 keeps that value.
    // The DC, a nonzero value or sixteen zeros end a code.
    for (int start = 0, position = 0; start < kept && position < kBlockCoefs; ++position) {
        const Coef value = part[kNaturalOrder[position]] = block[kNaturalOrder[position]];
        if (position == 0 || value != 0 || position - start == 15) start = position + 1;
    }
    return part;
}

// Everything that must match for two decoders to read on identically: byte offset, bits in hand,
// flags and the DC prediction.
auto placeOf(const DecoderInfo& decoder) {
    const EntropyState state = captureEntropy(decoder);
    return std::tuple(state.offset(), state.bitCount, state.bitBuffer, state.flags, state.lastDc[0]);
}

// Fits the scanning function to the signature that the table below needs.
int preScan(DecoderInfo* decoder, Coef* const* blocks) { return DRAVJ_DecodeMcuScan(decoder, blocks, 0); }

// Each form comes with the one that continues it after a resume, and the zig-zag position below
// which its codes are kept. The dual form continues with the plain region form, and the pre-scan
// keeps nothing.
constexpr struct {
    McuDecodeFunc decode, resume;
    int kept;
} kForms[] = {{DRAVJ_DecodeMcu, DRAVJ_DecodeMcuRegion, 64},
              {DRAVJ_DecodeMcu_2to1, DRAVJ_DecodeMcu_2to1Region, 25},
              {DRAVJ_DecodeMcu_4to1, DRAVJ_DecodeMcu_4to1Region, 5},
              {DRAVJ_DecodeMcu_8to1, DRAVJ_DecodeMcu_8to1Region, 1},
              {DRAVJ_DecodeMcu_1to1_dual, DRAVJ_DecodeMcuRegion, 64},
              {preScan, DRAVJ_SkipMcu, 0}};

TEST(SequentialMcus, EveryFormKeepsItsPartAndEndsAtTheSameBit) {
    const std::vector<Block> blocks = randomBlocks();
    for (const int restartInterval : {0, 7}) {
        const Bytes file = fileOf(blocks, restartInterval);
        for (const auto& form : kForms) {
            OpenDecoder decoder(file, KORVO_SOURCE_PATH), skipper(file);
            ASSERT_TRUE(decoder.setUp() && skipper.setUp());
            for (int column = 0; column < kBlocks; ++column) {
                ASSERT_EQ(decodeBlock(*decoder, form.decode, column), keptPart(blocks[column], form.kept))
                    << form.kept << " " << column;
                // Skipping succeeds and leaves the block zero, yet has to read the same bits. That
                // makes the skipper the yardstick for every form's position.
                ASSERT_EQ(decodeBlock(*skipper, DRAVJ_SkipMcu, column), Block{});
                ASSERT_EQ(placeOf(*decoder), placeOf(*skipper)) << form.kept << " " << column;
            }
        }
    }
}

TEST(SequentialMcus, EveryFormRecordsSnapshotsThatResumeInAnyOrder) {
    const std::vector<Block> blocks = randomBlocks();
    // An interval of 40000 is longer than the row: the file declares restarts, but no marker is
    // ever written.
    for (const int restartInterval : {0, 40, 40000}) {
        for (const auto& [decode, resume, kept] : kForms) {
            OpenDecoder decoder(fileOf(blocks, restartInterval), KORVO_SOURCE_CALLBACKS);
            ASSERT_TRUE(decoder.setUp());
            decoder->regionMap = _createEntropyState(decoder.get());
            // Nothing has been recorded yet, so there is no place to resume from.
            EXPECT_FALSE(decodeBlock(*decoder, DRAVJ_DecodeMcuRegion));
            for (int column = 0; column < kBlocks; ++column)
                ASSERT_TRUE(decodeBlock(*decoder, decode, column));

            // The starts are multiples of 16 and jump both ways. Each stretch of 20 columns runs
            // past the next such column: the one from 624 crosses 640, which is also a restart
            // when the interval is 40.
            for (const int start : {1152, 0, 32, 640, 624}) {
                ASSERT_EQ(decodeBlock(*decoder, DRAVJ_DecodeMcuRegion, start), blocks[start]);
                for (int column = start + 1; column < start + 20; ++column) {
                    ASSERT_EQ(decodeBlock(*decoder, resume, column), keptPart(blocks[column], kept));
                }
            }
        }
    }
}

TEST(SequentialMcus, DamagedCodesEndTheirBlockInEveryForm) {
    ScanWriter data;
    // The invalid code ends the first block after position 1. The DC adds up over the blocks as 3,
    // then 3 + 1 = 4.
    data.dc(3).ac(0, 5).invalidCode();
    data.dc(1).ac(0, -1);
    for (int zeros = 0; zeros < 3; ++zeros) data.acSymbol(kSixteenZeros);
    // Three times sixteen zeros lead from position 2 to 50, and a run of 15 from there points to
    // 65. The value 9 is expected at 63, the last position.
    data.ac(15, 9);  // two positions beyond the block
    // An invalid DC code counts as a difference of 0, so the DC stays 4. Symbol 0x30 has no value
    // bits and is not sixteen zeros, so it ends the block.
    data.invalidCode().acSymbol(0x30);
    data.dc(-6).acSymbol(kEndOfBlock).marker(marker::kEoi);
    const Block expected[] = {blockWith({{0, 3}, {1, 5}}), blockWith({{0, 4}, {1, -1}, {63, 9}}),
                              blockWith({{0, 4}}), blockWith({{0, -2}})};
    for (const auto& form : kForms) {
        OpenDecoder decoder(sequentialFile(4, data));
        ASSERT_TRUE(decoder.setUp());
        for (const Block& block : expected)
            EXPECT_EQ(decodeBlock(*decoder, form.decode), keptPart(block, form.kept));
        // The prediction is kept up even by the forms that return no coefficients: 4 - 6 = -2.
        EXPECT_EQ(decoder->entropy->lastDc[0], -2);
    }
}

TEST(SyncList, IsReplayedFromWhereThePreScanFellIntoStep) {
    const Bytes file = sampleJpeg(1600, 8, "-grayscale");
    saveFuzzSeed("jpeg_entropy", sampleJpeg(96, 48));
    OpenDecoder scanner(file), follower(file, KORVO_SOURCE_PATH), reference(file);
    ASSERT_TRUE(scanner.setUp() && follower.setUp() && reference.setUp());
    std::vector<McuSyncInfo> list(100);
    // The scanner fills the list that the follower reads, so the vector must outlive the use of
    // both.
    scanner->syncList = follower->syncList = list.data();
    scanner->syncCapacity = follower->syncCount = std::ssize(list);
    // Scanning starts in the middle of the data, where codes need not line up with MCUs at first.
    ASSERT_TRUE(seekEntropyData(*scanner, 1001));
    while (DRAVJ_DecodeMcuDualDecodeDC(scanner.get(), nullptr, 1)) continue;
    ASSERT_EQ(scanner->syncCount, scanner->syncCapacity);

    follower->syncMode = true;
    int replayed = 0;
    for (int column = 0; column < reference->mcusPerRow; ++column) {
        const Block expected = decodeBlock(*reference, DRAVJ_DecodeMcu_8to1).value();
        // Mixing skipped and decoded MCUs shows that either kind can take its place from the list.
        const bool skips = column % 3 == 0;
        ASSERT_EQ(decodeBlock(*follower, skips ? DRAVJ_DecodeMcu_skip_dual : DRAVJ_DecodeMcu_8to1_dual),
                  skips ? Block{} : expected);
        replayed += follower->jumpMode;
    }
    // The row has 200 MCUs and the list 100 entries, so the follower also has to decode without
    // the list and still end where the reference does.
    EXPECT_GT(replayed, 90);
    EXPECT_EQ(placeOf(*follower), placeOf(*reference));
}

TEST(SequentialMcus, OnlyThePlainEighthFormChecksTheDcRange) {
    // The second block is coded as a difference of -1, which takes the DC from -2047 to -2048.
    const Bytes file = sequentialFile(2, ScanWriter().block({-2047}).block({-2048}).marker(marker::kEoi));
    for (const McuDecodeFunc decode :
         {DRAVJ_DecodeMcu_8to1, DRAVJ_DecodeMcu_8to1_dual, DRAVJ_DecodeMcu_8to1Region}) {
        OpenDecoder decoder(file);
        ASSERT_TRUE(decoder.setUp());
        EXPECT_TRUE(decodeBlock(*decoder, decode, 1));
        const auto before = placeOf(*decoder);
        EXPECT_EQ(decodeBlock(*decoder, decode, 2).has_value(), decode != DRAVJ_DecodeMcu_8to1);
        // The MCU that is refused is not half taken.
        if (decode == DRAVJ_DecodeMcu_8to1) {
            EXPECT_EQ(placeOf(*decoder), before);
        }
    }
}

TEST(EndOfData, PaddingCountsOnlyOnceItIsConsumed) {
    // 2 + 12 bits, and then 2 + 2 + 4 + 2 that end with the third byte
    const ScanWriter data = ScanWriter().dc(0).acSymbol(0x50).dc(1).ac(0, 1).acSymbol(kEndOfBlock);
    ASSERT_EQ(data.bytes().size(), 3u);
    const Block untouched = blockWith({{5, 77}});

    // Both files hold the same three bytes; only one has a marker behind them.
    OpenDecoder atMarker(sequentialFile(4, ScanWriter(data).marker(marker::kEoi))),
        cut(sequentialFile(4, data));
    for (OpenDecoder* decoder : {&atMarker, &cut}) {
        ASSERT_TRUE(decoder->setUp());
        EXPECT_EQ(decodeBlock(**decoder, DRAVJ_DecodeMcu), Block{});
        EXPECT_EQ(decodeBlock(**decoder, DRAVJ_DecodeMcu), blockWith({{0, 1}, {1, 1}}));
        // The two blocks used exactly 24 bits, so no padding has been consumed so far.
        EXPECT_FALSE((*decoder)->entropy->insufficientData);
    }
    // Zero bits stand in for data at a marker: 00 is a DC difference of 0 and 00 an end of block,
    // so the DC of 1 is repeated. After that, MCUs succeed without touching the block.
    EXPECT_EQ(decodeBlock(*atMarker, DRAVJ_DecodeMcu), blockWith({{0, 1}}));
    EXPECT_EQ(decodeBlock(*atMarker, DRAVJ_DecodeMcu, 3, untouched), untouched);
    // Without a marker the decoder reports failure instead of padding.
    EXPECT_FALSE(decodeBlock(*cut, DRAVJ_DecodeMcu));
    EXPECT_FALSE(decodeBlock(*cut, DRAVJ_SkipMcu));
}

// Each interval is one block whose DC is its number; an interval that is passed over gives 0.
TEST(Restarts, AWrongMarkerIsJudgedByItsDistance) {
    constexpr int kRst = marker::kRst0;
    const struct {
        std::array<int, 3> markers;
        // RST0 is due after the first block. One or two numbers ahead means that intervals were
        // lost, so they give 0 and the marker waits for its turn. RST7 is one behind, so the data
        // up to the next marker is dropped. RST4 is too far off either way, so decoding goes on
        // right behind it. EOI ends the data.
        std::array<int, 4> expected;
    } cases[] = {
        {{kRst, kRst + 1, kRst + 2}, {1, 2, 3, 4}},
        {{kRst + 1, kRst + 2, kRst + 3}, {1, 0, 2, 3}},  // one was lost
        {{kRst + 2, kRst + 3, kRst + 4}, {1, 0, 0, 2}},
        {{kRst + 7, kRst, kRst + 1}, {1, 3, 4, 0}},      // a stale one
        {{0x42, kRst, kRst + 1}, {1, 3, 4, 0}},          // no marker of JPEG's
        {{kRst + 4, kRst + 1, kRst + 2}, {1, 2, 3, 4}},  // a damaged one
        {{marker::kEoi, kRst + 1, kRst + 2}, {1, 0, 0, 0}},
    };
    for (const auto& [markers, expected] : cases) {
        ScanWriter data;
        for (Coef index = 0; index < 4; ++index) {
            // Each marker resets the writer's prediction, so every interval codes its DC in full
            // and can be recognised after others were lost.
            data.block({static_cast<Coef>(index + 1)}).marker(index < 3 ? markers[index] : marker::kEoi);
        }
        saveFuzzSeed("jpeg_entropy", sequentialFile(4, data, 1));
        OpenDecoder decoder(sequentialFile(4, data, 1));
        ASSERT_TRUE(decoder.setUp());
        std::array<int, 4> found;
        for (int& dc : found) dc = decodeBlock(*decoder, DRAVJ_DecodeMcu).value()[0];
        EXPECT_EQ(found, expected) << markers[0];
    }
}

TEST(Restarts, StrayBytesAndFillBytesArePassedOver) {
    ScanWriter data;
    // The block takes 6 bits, and 48 stray bits with 2 of padding complete seven bytes. The first
    // belongs to the block, which leaves the six counted below. The prefix as a marker code gives
    // a fill byte before the real marker.
    data.block({1}).bits(0x12FF3456, 32).bits(0xFF78, 16).marker(marker::kPrefix);
    // The eight zero bits push out the byte in which the second block ends, since bytes() holds
    // whole bytes only.
    const Bytes file = joined(
        {sequentialFile(3, data, 1), ScanWriter().marker(marker::kRst0).block({2}).bits(0, 8).bytes()});
    OpenDecoder decoder(file);
    ASSERT_TRUE(decoder.setUp());
    EXPECT_EQ(decodeBlock(*decoder, DRAVJ_DecodeMcu), Block{1});
    EXPECT_EQ(decodeBlock(*decoder, DRAVJ_DecodeMcu), Block{2});
    EXPECT_GE(decoder->frameInfo.discardedBytes, 6u);
    EXPECT_FALSE(decodeBlock(*decoder, DRAVJ_DecodeMcu));
}

TEST(Restarts, ASplitPartReadsOnlyTheIntervalInWhichItStarts) {
    OpenDecoder decoder(sampleJpeg(32, 32, "-grayscale -restart 3B"));
    ASSERT_TRUE(decoder.setUp());
    decoder->owner->splitPart = 1;
    // With four MCUs to a row, the part starts at MCU 8. Intervals of three begin at 0, 3 and 6,
    // so reading starts at 6, the start of the interval that holds MCU 8, and the restart at 3 is
    // passed on the way.
    decoder->firstIMcuRow = 2;
    std::vector<int> answers;
    for (int mcu = 0; mcu < 8; ++mcu) {
        decoder->mcuRow = mcu / 4;
        decoder->mcuColumn = mcu % 4;
        answers.push_back(DRAVJ_SkipMcuUsingRST(decoder.get()));
    }
    EXPECT_EQ(answers, (std::vector<int>{kMcuPassed, kMcuPassed, kMcuPassed, kMcuPassedWithRestart,
                                         kMcuPassed, kMcuPassed, kMcuNeeded, kMcuNeeded}));
}

TEST(ExportedReader, DecodesSymbolsUpToTheEndOfTheData) {
    const ScanWriter data =
        ScanWriter().acSymbol(0x01).acSymbol(0xFE).invalidCode().acSymbol(0x33).bits(1, 2);
    for (const bool endsWithMarker : {true, false}) {
        OpenDecoder decoder(sequentialFile(1, endsWithMarker ? ScanWriter(data).marker(marker::kEoi) : data));
        ASSERT_TRUE(decoder.setUp());
        BitReadState state = {.decoder = decoder.get()};
        // Reads the buffer and the bit count from `state` anew on each call, so that each symbol
        // starts where the last one ended.
        const auto next = [&] {
            return DRAVJ_DecodeHuffMan(&state, state.bitBuffer, state.bitCount, decoder->entropy->acTables[0],
                                       1);
        };
        // The invalid code comes back as symbol 0x00, and the symbol behind it is still found.
        for (const int symbol : {0x01, 0xFE, 0x00, 0x33}) EXPECT_EQ(next(), symbol);
        EXPECT_FALSE(decoder->entropy->insufficientData);
        // The bits 01 remain. At a marker a zero bit is added and makes 010, the code of 0x01;
        // without one the reader returns -1 and leaves the flag clear.
        EXPECT_EQ(next(), endsWithMarker ? 0x01 : -1);
        EXPECT_EQ(decoder->entropy->insufficientData, endsWithMarker);
    }
}

}  // namespace
}  // namespace korvo::test
