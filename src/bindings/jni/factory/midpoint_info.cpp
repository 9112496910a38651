/*
 * Carries a handle's midpoints out to a byte array and back. A request sets how many the next
 * decode is to save, storing then writes those records out, and loading attaches stored ones to a
 * handle. Requesting and loading both free the records that the handle had, and loading compares
 * each record with the handle's image before attaching it.
 */
#include "bindings/jni/factory/midpoint_info.h"

#include <algorithm>

#include "jpeg/decoder/parallel/midpoint.h"

namespace korvo::jni {
namespace {

// The records follow the four-byte count without padding, hence the unaligned loads and stores.
// offsetOfRecord(n) is also the space that n records need.
constexpr size_t offsetOfRecord(int32_t index) { return sizeof(int32_t) + index * sizeof(MidPoint); }

void dropMidpoints(DecInfo& info) {
    for (MidPoint*& record : info.midpoints) std::free(std::exchange(record, nullptr));
    info.midpointCount = 0;
}

// By what the probe found, as there is no decoder yet.
bool belongsTo(const MidPoint& record, const DecInfo& info) {
    const std::optional<MidPointState> state = decodeMidPoint(record);
    return state && std::cmp_equal(state->sourceSize, info.source->size) &&
           state->imageWidth == info.imageWidth && state->imageHeight == info.imageHeight &&
           state->entropy.offset() <= info.source->size &&
           uint64_t{state->iMcuRow} * kBlockSide * info.maxVSampling < info.imageHeight &&
           (info.restartInterval == 0 || state->entropy.restartsToGo <= info.restartInterval);
}

}  // namespace

int32_t storedMidpointCount(ByteSpan stored) {
    return stored.size() < offsetOfRecord(0) ? 0 : loadUnaligned<int32_t>(stored.data());
}

bool requestMidpoints(DecInfo& info, int32_t count, size_t capacity) {
    if (count < 0 || count > KORVO_MAX_MIDPOINT_DECODERS || capacity < offsetOfRecord(count)) return false;
    dropMidpoints(info);
    info.midpointCount = count;
    return true;
}

void storeMidpoints(const DecInfo& info, std::span<uint8_t> stored) {
    if (info.midpoints[0]) storeUnaligned(stored.data(), info.midpointCount);
    for (int32_t i = 0; i < info.midpointCount; ++i)
        storeUnaligned(&stored[offsetOfRecord(i)], info.midpoints[i] ? *info.midpoints[i] : MidPoint{});
}

bool loadMidpoints(DecInfo& info, ByteSpan stored) {
    dropMidpoints(info);
    const int32_t count = std::min<int32_t>(storedMidpointCount(stored), KORVO_MAX_MIDPOINT_DECODERS);
    // offsetOfRecord(i + 1) is where record i ends, so a record cut short is not read. Ending
    // early still answers true, with the records attached so far.
    for (int32_t i = 0; i < count && offsetOfRecord(i + 1) <= stored.size(); ++i) {
        auto record = allocateRecord<MidPoint>();
        if (!record) return false;
        *record = loadUnaligned<MidPoint>(&stored[offsetOfRecord(i)]);
        if (!belongsTo(*record, info)) break;
        info.midpoints[info.midpointCount++] = record.release();
    }
    return true;
}

}  // namespace korvo::jni
