/*
 * Turns the state of a sequential decode into a record of fixed size, and puts another decoder at
 * that point. SAVE_MID_POINT captures the entropy state and encodeMidPoint lays it out; on the way
 * back decodeMidPoint checks the ranges and belongsTo compares the record with the image before
 * resumeAtMidpoint changes the decoder. autoSaveMidPoint spreads records over the owner's slots,
 * with splitRowsDone as the index of the next one. When no slot is open, a record travels through
 * splitJobStart, which LOAD_MID_POINT empties.
 */
#include "jpeg/decoder/parallel/midpoint.h"

#include <algorithm>

#include "foundation/log.h"
#include "jpeg/decoder/drivers/parallel_calls.h"
#include "jpeg/decoder/entropy/restart.h"
#include "jpeg/decoder/entropy/snapshot.h"
#include "jpeg/decoder/entropy/sync_list.h"

namespace korvo {
namespace {

// Applications store these bytes, so the layout is fixed. It is little-endian, as every target is.
struct StoredMidPoint {
    uint32_t sourceSize;
    uint16_t imageWidth, imageHeight;
    uint32_t position;
    uint32_t unreadMarker;
    uint32_t bitBuffer;
    // Stays zero, since a sequential scan has no end-of-band runs.
    uint32_t eobRun;
    uint16_t bytesLeft;
    uint16_t restartsToGo;
    uint8_t insufficientData;
    uint8_t reserved1;
    uint16_t nextRestart;
    uint32_t bitCount;
    uint16_t reserved2;
    int16_t lastDc[kMaxComponents];
    uint16_t reserved3;
    uint32_t outputRow;
    uint32_t iMcuRowsDecoded, iMcuRow, iMcuRowsReceived;  // equal between two rows
    uint32_t reserved4;
};

// The second condition rules out hidden padding, whose bytes would have no defined value in the
// record. The reserved fields fill those gaps, and encodeMidPoint leaves them zero.
static_assert(sizeof(StoredMidPoint) == KORVO_MIDPOINT_SIZE &&
              std::has_unique_object_representations_v<StoredMidPoint>);

// Bounds each slot index used below; a negative count means no slots.
int slotCount(const DecInfo& info) { return std::clamp<int>(info.midpointCount, 0, KORVO_MAX_MIDPOINTS); }

// The pass over a large source runs at 1/8 for jobs that have the owner's sample size.
uint32_t outputRowOf(const DecoderInfo& decoder) {
    const DecInfo& owner = *decoder.owner;
    if (!owner.largeSource) return scaledRowOf(decoder, decoder.iMcuRowCounter);
    // Row 32 with an mcuHeight of 16 and sample size 2 gives output row 256. The lower bound of 1
    // avoids a division by zero.
    return decoder.iMcuRowCounter * decoder.mcuHeight / std::max(owner.sampleSize, 1u);
}

// The row is checked because resumeAtMidpoint takes it over as it stands. Without a restart
// interval restartsToGo has no bound to meet.
bool belongsTo(const MidPointState& state, const DecoderInfo& decoder) {
    const EntropyState& entropy = state.entropy;
    return std::cmp_equal(state.sourceSize, decoder.io->size) && state.imageWidth == decoder.imageWidth &&
           state.imageHeight == decoder.imageHeight && entropy.offset() <= decoder.io->size &&
           std::cmp_less(state.iMcuRow, decoder.iMcuRows) &&
           (decoder.restartInterval == 0 || entropy.restartsToGo <= decoder.restartInterval);
}

// The last iMCU row before the midpoint of that slot.
int rowBeforeMidPoint(const DecoderInfo& decoder, int slot, int slots) {
    // With 100 MCU rows, one iMCU row per fetch and 3 slots, the slots get rows 25, 50 and 75. The
    // first is then saved once the counter has passed 25.
    const int spacing = decoder.mcuRows / (slots + 1);
    const int first = decoder.mcuRows / iMcuRowsPerFetch(decoder) / (slots + 1);
    return first + slot * spacing;
}

}  // namespace

MidPoint encodeMidPoint(const MidPointState& state) {
    const EntropyState& entropy = state.entropy;
    StoredMidPoint stored = {.sourceSize = state.sourceSize,
                             .imageWidth = state.imageWidth,
                             .imageHeight = state.imageHeight,
                             .position = entropy.position,
                             .unreadMarker = entropy.unreadMarker,
                             .bitBuffer = entropy.bitBuffer,
                             .bytesLeft = entropy.bytesLeft,
                             .restartsToGo = entropy.restartsToGo,
                             .insufficientData = (entropy.flags & ReaderState::kInsufficientData) != 0,
                             .nextRestart = entropy.nextRestart,
                             .bitCount = entropy.bitCount,
                             .outputRow = state.outputRow,
                             .iMcuRowsDecoded = state.iMcuRow,
                             .iMcuRow = state.iMcuRow,
                             .iMcuRowsReceived = state.iMcuRow};
    std::ranges::copy(entropy.lastDc, stored.lastDc);
    return std::bit_cast<MidPoint>(stored);
}

std::optional<MidPointState> decodeMidPoint(const MidPoint& record) {
    const auto stored = std::bit_cast<StoredMidPoint>(record);
    // Only the low byte counts: 0x0103 is read as 3.
    const auto nextRestart = static_cast<uint8_t>(stored.nextRestart);
    // The record may come from an application, so counters are tested before they are narrowed. A
    // bitCount of 256 would otherwise become 0 in its eight-bit field.
    if (stored.bitCount > kMaxStoredBits || stored.position > INT32_MAX ||
        stored.bytesLeft > stored.position || stored.unreadMarker >= marker::kPrefix ||
        nextRestart >= kRestartMarkers) {
        return {};
    }
    EntropyState entropy = {{.position = stored.position,
                             .unreadMarker = stored.unreadMarker,
                             .bitBuffer = stored.bitBuffer,
                             .bytesLeft = stored.bytesLeft,
                             .restartsToGo = stored.restartsToGo,
                             .nextRestart = nextRestart,
                             .bitCount = static_cast<uint8_t>(stored.bitCount),
                             .flags = stored.insufficientData ? ReaderState::kInsufficientData : uint8_t{0}}};
    std::ranges::copy(stored.lastDc, entropy.lastDc);
    // Of the three equal row counters the first is used, and the other two are not compared with
    // it.
    return MidPointState{stored.sourceSize, stored.imageWidth, stored.imageHeight,
                         entropy,           stored.outputRow,  stored.iMcuRowsDecoded};
}

bool resumeAtMidpoint(DecoderInfo& decoder, const MidPoint& record) {
    const auto state = decodeMidPoint(record);
    if (!state || decoder.isProgressive() || !belongsTo(*state, decoder)) return false;
    decoder.mcuRow = decoder.iMcuRowCounter = static_cast<int>(state->iMcuRow);
    // Worked out afresh, because the record's outputRow belongs to the scale of the decode it was
    // made for.
    decoder.curOutputRow = scaledRowOf(decoder, decoder.iMcuRowCounter);
    // When this fails the row counters have already moved, so the decoder cannot go on from its
    // old place.
    return restoreEntropy(decoder, state->entropy);
}

void autoSaveMidPoint(DecoderInfo& decoder) {
    DecInfo& owner = *decoder.owner;
    const int slots = slotCount(owner);
    if (owner.decodeStarted != KORVO_AUTOSAVE_ON || slots == 0) return;
    // A region or a part does not read every MCU, and one record cannot hold the state of two decoders.
    if (decoder.regionMode != RegionMode::None || owner.splitPart || decoder.secondDecoder) return;

    // SAVE_MID_POINT picks its place by the same field, so it may be raised only after the save. A
    // slot is used up even when no record could be made for it.
    uint32_t& slot = owner.splitRowsDone;
    if (std::cmp_less(slot, slots)) {
        if (decoder.iMcuRowCounter <= rowBeforeMidPoint(decoder, static_cast<int>(slot), slots)) return;
        SAVE_MID_POINT(&decoder);
        ++slot;
    }
    // Once the last slot is behind, later calls return at the first test.
    if (std::cmp_greater_equal(slot, slots)) owner.decodeStarted = KORVO_AUTOSAVE_DONE;
}

void SAVE_MID_POINT(DecoderInfo* decoder) {
    DecInfo& owner = *decoder->owner;
    auto record = allocateRecord<MidPoint>();
    // Allocating first means that a lack of memory leaves the decoder alone. The state may be
    // captured only after catchUpWithReplay has succeeded; on failure the place keeps what it had.
    if (!record || !catchUpWithReplay(*decoder)) return;
    *record = encodeMidPoint({.sourceSize = static_cast<uint32_t>(decoder->io->size),
                              .imageWidth = static_cast<uint16_t>(decoder->imageWidth),
                              .imageHeight = static_cast<uint16_t>(decoder->imageHeight),
                              .entropy = captureEntropy(*decoder),
                              .outputRow = outputRowOf(*decoder),
                              .iMcuRow = static_cast<uint32_t>(decoder->iMcuRowCounter)});
    const bool hasSlot = std::cmp_less(owner.splitRowsDone, slotCount(owner));
    MidPoint*& place = hasSlot ? owner.midpoints[owner.splitRowsDone] : owner.splitJobStart;
    // The owner holds one record per place, so the one replaced is freed here.
    std::free(std::exchange(place, record.release()));
}

int LOAD_MID_POINT(DecoderInfo* decoder) {
    // Taken from the owner first, so it is freed on success and failure alike, and a second call
    // finds nothing and answers 0.
    const MallocPtr<MidPoint> record(std::exchange(decoder->owner->splitJobStart, nullptr));
    return record && resumeAtMidpoint(*decoder, *record) ? 1 : failAt(__func__, 482, 0);
}

}  // namespace korvo
