// The MCU decoders of sequential scans: one body for each number of coefficients kept, and the ways to reach
// it.
#include <algorithm>

#include "jpeg/decoder/entropy/block_reading.h"
#include "jpeg/decoder/entropy/mcu_decoders.h"
#include "jpeg/decoder/entropy/region_map.h"
#include "jpeg/decoder/entropy/restart.h"
#include "jpeg/decoder/entropy/snapshot.h"
#include "jpeg/decoder/entropy/sync_list.h"

namespace korvo {
namespace {

// Zig-zag positions that are kept.
constexpr int kKeepAll = kBlockCoefs;
constexpr int kKeepForHalf = kKeptAtHalf;
constexpr int kKeepForQuarter = kKeptAtQuarter;
constexpr int kKeepDc = kKeptAtEighth;
// With nothing kept, the DC differences are still decoded, since later blocks are predicted from
// them, but the block pointers are never read.
constexpr int kKeepNone = 0;

// Bounds both signs: -2047 and 2047 pass, 2048 does not.
constexpr int kLargestDc = 2047;

// Decodes one MCU, keeping the codes that start below position Kept and passing over the rest.
template <int Kept>
[[gnu::noinline]] bool decodeBlocks(DecoderInfo& decoder, Coef* const* blocks) {
    EntropyDecoder& entropy = *decoder.entropy;
    return readMcu(
        decoder, [&](BitReader & reader, int index) __attribute__((always_inline)) {
            // The prediction moves on even when the value is thrown away. DC is coded as a
            // difference from the previous block of the same component, so one missed block would
            // shift those after it until the predictions are next reset.
            const Coef dc = predictDc(entropy.lastDc[decoder.mcuMembership[index]],
                                      readDcDifference(reader, *entropy.blockDcTable[index]));
            if constexpr (Kept >= kKeepDc) blocks[index][0] = dc;

            const DerivedTbl& table = *entropy.blockAcTable[index];
            // AC codes start at position 1, after the DC. If no band is read, skipBand begins
            // there; otherwise readBand replaces this with the place it stopped at, and the skip
            // is left out when the block has already ended.
            BandEnd end = {1, BandEnd::kOpen};
            if constexpr (Kept > kKeepDc) end = readBand(reader, table, blocks[index], 1, Kept - 1);
            if (Kept < kKeepAll && end.run == BandEnd::kOpen) {
                skipBand(reader, table, entropy.blockAcSkip[index], end.position);
            }
        });
}

// Settles at run time what decodeBlocks settles at compile time: the number kept comes from the
// component's keptCoefs, so components transformed to different sizes can share an MCU. DC is
// stored whatever that number is, so the blocks must not be null.
[[gnu::noinline]] bool decodeBlocksAsTransformed(DecoderInfo& decoder, Coef* const* blocks) {
    EntropyDecoder& entropy = *decoder.entropy;
    return readMcu(
        decoder, [&](BitReader & reader, int index) __attribute__((always_inline)) {
            const int member = decoder.mcuMembership[index];
            blocks[index][0] =
                predictDc(entropy.lastDc[member], readDcDifference(reader, *entropy.blockDcTable[index]));

            const int kept = decoder.keptCoefs[member];
            const DerivedTbl& table = *entropy.blockAcTable[index];
            BandEnd end = {1, BandEnd::kOpen};
            if (kept > kKeepDc) end = readBand(reader, table, blocks[index], 1, kept - 1);
            if (kept < kKeepAll && end.run == BandEnd::kOpen) {
                skipBand(reader, table, entropy.blockAcSkip[index], end.position);
            }
        });
}

// True also when there is nothing to record. With a snapshotGroup of 4, columns 0, 4 and 8 need a
// cell, and a missing one stops the MCU before its codes are read.
bool recordIfIndexing(DecoderInfo& decoder) {
    const bool indexing = decoder.regionMap && decoder.regionMode == RegionMode::None;
    return !indexing || !atSnapshotColumn(decoder) || recordSnapshot(decoder);
}

// The next MCU in stream order, after the restart and the snapshot that may come before it.
using McuBody = bool (*)(DecoderInfo&, Coef* const*);

template <int Kept, McuBody decodeMcu = decodeBlocks<Kept>>
bool decodeInOrder(DecoderInfo& decoder, Coef* const* blocks) {
    return restartIfDue(decoder) && recordIfIndexing(decoder) && decodeMcu(decoder, blocks);
}

// Snapshots are taken after restart processing.
template <int Kept, McuBody decodeMcu = decodeBlocks<Kept>>
bool decodeInRegion(DecoderInfo& decoder, Coef* const* blocks) {
    // A cell's state already has any due restart behind it, so at a snapshot column resuming takes
    // the place of restartIfDue and is not a step before it.
    return (atSnapshotColumn(decoder) ? resumeFromSnapshot(decoder) : restartIfDue(decoder)) &&
           decodeMcu(decoder, blocks);
}

bool liesAbovePart(DecoderInfo& decoder) {
    // On true the callers report success and leave the blocks as they were. Without a restart
    // interval there are no markers to skip by, so the MCU has to be read.
    return decoder.restartInterval != 0 && DRAVJ_SkipMcuUsingRST(&decoder) != kMcuNeeded;
}

bool hasPlausibleDc(const DecoderInfo& decoder, Coef* const* blocks) {
    return std::all_of(blocks, blocks + decoder.blocksInMcu,
                       [](const Coef* block) { return std::abs(block[0]) <= kLargestDc; });
}

// An MCU whose DC values cannot be leaves the reader and the predictions where they were before it.
bool decodePlausibleDc(DecoderInfo& decoder, Coef* const* blocks) {
    // Taken after decodeInOrder has dealt with the restart and the snapshot, so the rollback
    // undoes this MCU's codes and not those steps.
    const EntropyState before = captureEntropy(decoder);
    if (!decodeBlocks<kKeepDc>(decoder, blocks)) return false;
    if (hasPlausibleDc(decoder, blocks)) return true;
    restoreEntropy(decoder, before);
    return false;
}

}  // namespace

int DRAVJ_DecodeMcu(DecoderInfo* d, Coef* const* b) {
    return liesAbovePart(*d) || decodeInOrder<kKeepAll>(*d, b);
}
int DRAVJ_DecodeMcu_2to1(DecoderInfo* d, Coef* const* b) { return decodeInOrder<kKeepForHalf>(*d, b); }
int DRAVJ_DecodeMcu_4to1(DecoderInfo* d, Coef* const* b) { return decodeInOrder<kKeepForQuarter>(*d, b); }
int DRAVJ_DecodeMcu_8to1(DecoderInfo* d, Coef* const* b) {
    return decodeInOrder<kKeepDc, decodePlausibleDc>(*d, b);
}

int DRAVJ_DecodeMcuRegion(DecoderInfo* d, Coef* const* b) { return decodeInRegion<kKeepAll>(*d, b); }
int DRAVJ_DecodeMcu_2to1Region(DecoderInfo* d, Coef* const* b) { return decodeInRegion<kKeepForHalf>(*d, b); }
int DRAVJ_DecodeMcu_4to1Region(DecoderInfo* d, Coef* const* b) {
    return decodeInRegion<kKeepForQuarter>(*d, b);
}
// Takes the DC values as decoded; the range check belongs to DRAVJ_DecodeMcu_8to1 alone.
int DRAVJ_DecodeMcu_8to1Region(DecoderInfo* d, Coef* const* b) { return decodeInRegion<kKeepDc>(*d, b); }

int decodeMcuAsTransformed(DecoderInfo* d, Coef* const* b) {
    // kKeepAll has no effect here: Kept only picks the default body, and another one is named.
    return decodeInOrder<kKeepAll, decodeBlocksAsTransformed>(*d, b);
}
int decodeMcuAsTransformedRegion(DecoderInfo* d, Coef* const* b) {
    return decodeInRegion<kKeepAll, decodeBlocksAsTransformed>(*d, b);
}

int DRAVJ_SkipMcu(DecoderInfo* d, Coef* const* b) {
    return liesAbovePart(*d) || (restartIfDue(*d) && decodeBlocks<kKeepNone>(*d, b));
}

int DRAVJ_DecodeMcuScan(DecoderInfo* decoder, Coef* const* blocks, uint32_t scanFlag) {
    if (!restartIfDue(*decoder)) return 0;
    // Null between snapshot columns or when the map has no cell. Unlike in recordIfIndexing, a
    // missing cell does not fail the MCU.
    EntropyState* cell = atSnapshotColumn(*decoder) ? snapshotCell(*decoder) : nullptr;
    if (cell) *cell = captureEntropy(*decoder);
    const bool decoded = decodeBlocks<kKeepNone>(*decoder, blocks);
    // The cell was filled before the codes were read, so it is withdrawn afterwards if they proved
    // bad or the caller set scanFlag. resumeFromSnapshot refuses a cell without kValid.
    if (cell && (!decoded || scanFlag != 0)) cell->flags &= ~ReaderState::kValid;
    return decoded;
}

int DRAVJ_DecodeMcu_1to1_dual(DecoderInfo* d, Coef* const* b) { return decodeInOrder<kKeepAll>(*d, b); }
int DRAVJ_SkipMcuDual(DecoderInfo* d, Coef* const* b) { return decodeBlocks<kKeepNone>(*d, b); }

int DRAVJ_DecodeMcu_8to1_dual(DecoderInfo* d, Coef* const* b) {
    // Once in step, the DC values come from the list and the bit reader stands still until the
    // last entry.
    return fallsInStep(*d) ? replayMcu(*d, b) : recordIfIndexing(*d) && decodeBlocks<kKeepDc>(*d, b);
}

int DRAVJ_DecodeMcu_skip_dual(DecoderInfo* d, Coef* const* b) {
    // Null blocks make the replay advance the predictions and store nothing.
    return fallsInStep(*d) ? replayMcu(*d, nullptr) : decodeBlocks<kKeepNone>(*d, b);
}

}  // namespace korvo
