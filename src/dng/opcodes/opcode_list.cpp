#include "dng/opcodes/opcode_list.h"

#include <algorithm>
#include <utility>

#include "dng/base/error.h"
#include "dng/opcodes/bad_pixels.h"
#include "dng/opcodes/gain_map.h"
#include "dng/opcodes/lens.h"
#include "dng/opcodes/mapping.h"
#include "dng/opcodes/per_line.h"
#include "dng/pipeline/quadrants.h"

namespace korvo::dng {

std::unique_ptr<KorvoDngOpcode> makeDngOpcode(uint32_t id, KorvoDngStream& stream) {
    switch (OpcodeId{id}) {
        case OpcodeId::WarpRectilinear: return std::make_unique<KorvoDngOpcodeWarpRectilinear>(stream);
        case OpcodeId::WarpFisheye: return std::make_unique<KorvoDngOpcodeWarpFisheye>(stream);
        case OpcodeId::FixVignetteRadial: return std::make_unique<KorvoDngOpcodeFixVignetteRadial>(stream);
        case OpcodeId::FixBadPixelsConstant:
            return std::make_unique<KorvoDngOpcodeFixBadPixelsConstant>(stream);
        case OpcodeId::FixBadPixelsList: return std::make_unique<KorvoDngOpcodeFixBadPixelList>(stream);
        case OpcodeId::TrimBounds: return std::make_unique<KorvoDngOpcodeTrimBounds>(stream);
        case OpcodeId::MapTable: return std::make_unique<KorvoDngOpcodeMapTable>(stream);
        case OpcodeId::MapPolynomial: return std::make_unique<KorvoDngOpcodeMapPolynomial>(stream);
        case OpcodeId::GainMap: return std::make_unique<KorvoDngOpcodeGainMap>(stream);
        case OpcodeId::DeltaPerRow: return std::make_unique<KorvoDngOpcodeDeltaPerRow>(stream);
        case OpcodeId::DeltaPerColumn: return std::make_unique<KorvoDngOpcodeDeltaPerColumn>(stream);
        case OpcodeId::ScalePerRow: return std::make_unique<KorvoDngOpcodeScalePerRow>(stream);
        case OpcodeId::ScalePerColumn: return std::make_unique<KorvoDngOpcodeScalePerColumn>(stream);
    }
    return std::make_unique<KorvoDngOpcodeUnknown>(OpcodeId{id}, stream);
}

void KorvoDngOpcodeList::parse(KorvoDngStream& stream, uint32_t byteCount, uint64_t offset) {
    clear();
    const ScopedByteOrder order(stream, /*bigEndian=*/true);
    stream.mPosition = offset;
    for (uint32_t count = stream.get_UINT32(); count > 0; --count)
        doAppend(makeDngOpcode(stream.get_UINT32(), stream));
    if (stream.mPosition != offset + byteCount) ThrowBadFormat("Error parsing opcode list");
}

void KorvoDngOpcodeList::doAppend(std::unique_ptr<KorvoDngOpcode> opcode) {
    opcode->mStage = mStage;
    opcodes_.push_back(std::move(opcode));
}

// A few bytes can ask for a pass over the whole image, so a small file could keep a decode busy for hours.
// Cameras ask for a handful of passes, and a handful of opcodes.
void KorvoDngOpcodeList::requireProportion(const KorvoDngRect& bounds) const {
    constexpr uint64_t kMaxPasses = 64;
    constexpr uint64_t kLeastPixels = 1 << 20;  // a smaller image is allowed as much as one of this size
    // What an opcode costs however little it selects: reading it, and setting up (a full map table, say).
    constexpr uint64_t kLeastWork = 1 << 16;
    uint64_t allowance = kMaxPasses * std::max(bounds.pixelCount(), kLeastPixels);
    for (const auto& opcode : opcodes_) {
        const uint64_t work = kLeastWork + opcode->workOn(bounds);
        if (work > allowance) ThrowBadFormat("KorvoDngOpcodeList::doApply");
        allowance -= work;
    }
}

void KorvoDngOpcodeList::doApply(const StageContext& context, KorvoDngImage& image) {
    // A region is judged as the whole picture is, so that each of its rectangles refuses just the lists that
    // the whole refuses, and does no more than its share of their work.
    requireProportion(context.isRegion() ? context.wholeStageBounds(mStage) : image.bounds);
    // However many opcodes a file holds, the list starts no more threads than one of them would.
    QuadrantWorkers workers;
    const StageContext shared = context.sharing(workers);
    for (const auto& opcode : opcodes_) {
        if (shared.cancel.isSet()) return;
        if (opcode->aboutToApply(shared)) opcode->doApply(shared, image);
    }
}

bool KorvoDngOpcodeList::haveWarpOpcode(KorvoDngStream& stream, uint32_t /*byteCount*/, uint64_t offset) {
    const ScopedByteOrder order(stream, /*bigEndian=*/true);
    stream.mPosition = offset;
    for (uint32_t count = stream.get_UINT32(); count > 0; --count) {
        const uint32_t id = stream.get_UINT32();
        if (OpcodeId{id} == OpcodeId::WarpRectilinear || OpcodeId{id} == OpcodeId::WarpFisheye) return true;
        makeDngOpcode(id, stream);
    }
    return false;
}

}  // namespace korvo::dng
