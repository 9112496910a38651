// Quick walks over a JPEG's markers that build no decoder.
#include <algorithm>

#include "foundation/header_probes.h"
#include "foundation/log.h"

using namespace korvo;

namespace {

// The two-byte length field, which counts itself, and the two-byte interval.
constexpr uint32_t kRestartSegmentSize = 4;

// Both sides are stored even when one is refused. A height of 0, which T.81 lets a later DNL
// segment fill in, is refused.
bool storeSize(const FrameHeader& frame, ParseInfo& result) {
    result.width = frame.width;
    result.height = frame.height;
    return isValidSide(frame.width) && isValidSide(frame.height);
}

// Takes the size from a frame header of which `needed` bytes must exist, and passes over the components.
bool readFrameSize(Cursor cursor, uint32_t needed, ParseInfo& result) {
    // Peeks, because skipSegment must still find the length field under the cursor.
    const uint8_t* bytes = cursor.peek(needed);
    if (!bytes) return false;
    const auto frame = FrameHeader::at(bytes);
    return frame.precision == FrameHeader::kPrecision && storeSize(frame, result) && skipSegment(cursor);
}

bool readSampling(Cursor cursor, uint32_t components, ParseInfo& result) {
    for (uint32_t i = 0; i < components; ++i) {
        const uint8_t* component = cursor.take(FrameHeader::kComponentSize);
        if (!component) return false;
        // The high half is the horizontal factor: 0x21 gives 2 by 1.
        const uint32_t horizontal = component[1] >> 4;
        const uint32_t vertical = component[1] & 0xF;
        if (!FrameHeader::isSamplingFactor(horizontal) || !FrameHeader::isSamplingFactor(vertical))
            return false;
        // A lone component is never interleaved, so its factors mean nothing (T.81 A.2.2).
        result.maxHSampling = std::max(result.maxHSampling, components == 1 ? 1 : horizontal);
        result.maxVSampling = std::max(result.maxVSampling, components == 1 ? 1 : vertical);
    }
    return true;
}

// kDecodeOk lets the walk go on; anything else is its answer.
DecodeResult readSequentialFrame(Cursor cursor, uint8_t code, ParseInfo& result) {
    const uint8_t* bytes = cursor.take(FrameHeader::kSize);
    // The code, 192 or 193, is neither 200 nor 201. DRAVJ_GetHInfo fails only on the latter, so at
    // a malformed frame it answers 1 and keeps what was stored until then.
    if (!bytes) return code;
    const auto frame = FrameHeader::at(bytes);
    if (frame.precision != FrameHeader::kPrecision) return code;
    if (!storeSize(frame, result)) return kDecodeFailed;
    result.components = frame.components;
    // Three components need 8 + 3 * 3 = 17.
    if (frame.length != FrameHeader::lengthFor(frame.components)) return code;
    return readSampling(cursor, frame.components, result) ? kDecodeOk : code;
}

bool readRestartInterval(Cursor cursor, ParseInfo& result) {
    const uint8_t* bytes = cursor.take(kRestartSegmentSize);
    if (!bytes || loadBe16(bytes) != kRestartSegmentSize) return false;
    result.restartInterval = loadBe16(bytes + 2);
    return true;
}

DecodeResult readHeaderSegment(Cursor cursor, uint8_t code, ParseInfo& result) {
    if (code == marker::kSof0 || code == marker::kSof1) return readSequentialFrame(cursor, code, result);
    // Codes without a branch here, such as a stuffed 0 or a restart, consume nothing, and the walk
    // searches on from there.
    bool ok = true;
    if (code == marker::kSof2) {
        result.progressive = 1;
        // Demands 17 bytes from the length field on, whatever the component count says; neither
        // that count nor the sampling factors are stored for a progressive frame.
        ok = readFrameSize(cursor, FrameHeader::lengthFor(3), result);
    } else if (code == marker::kDri) {
        ok = readRestartInterval(cursor, result);
    } else if (marker::isSkipped(code)) {
        ok = skipSegment(cursor);
    }
    return ok ? kDecodeOk : kDecodeFailed;
}

// `parser` answers kDecodeFailed when it fails; the three numbers tell apart the steps at which
// runWalk can fail.
struct Walk {
    const char* operation;
    int noBufferPoint, seekPoint, walkPoint;
    uint32_t (*parser)(StreamContext*, int, ParseInfo*);
};

// Walks with a pass of its own, and answers what the parser does.
uint32_t runWalk(const Walk& walk, InputIO& io, int32_t offset, ParseInfo& found) {
    Pass pass(io);
    if (!pass) return failAt(walk.operation, walk.noBufferPoint, kDecodeFailed);
    if (!pass.cursor().seek(offset)) return failAt(walk.operation, walk.seekPoint, kDecodeFailed);
    const uint32_t answer = walk.parser(&pass.stream(), kModeHeader, &found);
    // A marker's code from a malformed frame passes unlogged.
    if (answer == kDecodeFailed) logFailure(walk.operation, walk.walkPoint);
    return answer;
}

}  // namespace

DecodeResult DRAVJ_SimpleParser(StreamContext* stream, int mode, ParseInfo* result) {
    const Cursor cursor(*stream);
    if (!startWalk(cursor, mode)) return kDecodeFailed;
    while (const auto code = nextMarker(cursor)) {
        if (code == marker::kSos) return kDecodeOk;
        if (const DecodeResult answer = readHeaderSegment(cursor, *code, *result); answer != kDecodeOk)
            return answer;
    }
    return kDecodeFailed;
}

uint32_t DRAVJ_EOIParser(StreamContext* stream, int mode, ParseInfo* result) {
    const Cursor cursor(*stream);
    if (!startWalk(cursor, mode)) return kDecodeFailed;
    while (const auto code = nextMarker(cursor)) {
        if (code == marker::kEoi) return cursor.offset();
        if (code == marker::kSof2) result->progressive = 1;
        const bool isFrame = code >= marker::kSof0 && code <= marker::kSof2;
        // The fixed 8 bytes suffice here, as the components are passed over unread.
        if (isFrame && !readFrameSize(cursor, FrameHeader::kSize, *result)) break;
        // Skipping by length keeps the EOI of a thumbnail inside an application segment from
        // ending the walk. SOS is not skipped: the scan data is searched for prefixes, where
        // stuffed zeros and restarts match nothing here.
        if ((marker::isSkipped(*code) || code == marker::kDri) && !skipSegment(cursor)) break;
    }
    return kDecodeFailed;
}

int DRAVJ_GetHInfo(InputIO* io, ParseInfo* result) {
    constexpr Walk kWalk = {"DRAVJ_GetHInfo", 635, 641, 648, DRAVJ_SimpleParser};
    // Starts afresh but for these three fields, so that no other value of an earlier probe
    // survives; `*result` is replaced only when the walk does not fail.
    ParseInfo found = {
        .sourceSize = result->sourceSize, .frames = result->frames, .probeOffset = result->probeOffset};
    if (runWalk(kWalk, *io, result->probeOffset, found) == kDecodeFailed) return 0;
    *result = found;
    return 1;
}

int32_t DRAVJ_GetEOIOffset(InputIO* io, ParseInfo* result) {
    constexpr Walk kWalk = {"DRAVJ_GetEOIOffset", 682, 688, 696, DRAVJ_EOIParser};
    ParseInfo found{};
    const uint32_t offset = runWalk(kWalk, *io, result->probeOffset, found);
    if (offset == kDecodeFailed) return 0;
    // Only these three change; the rest of the caller's record, and all of it on failure, stays as
    // it was.
    result->width = found.width;
    result->height = found.height;
    result->progressive = found.progressive;
    return static_cast<int32_t>(offset);
}

int DRAVJ_GetThumbInfo(InputIO*, ParseInfo*) { return 1; }
