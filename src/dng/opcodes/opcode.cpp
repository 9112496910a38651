/*
 * Reads the common start of an opcode record, decides whether the opcode may run, and drives it
 * over the image. The opcode list constructs an opcode, sets its stage, then calls aboutToApply
 * and, if that agrees, doApply. The stage must be set by then, because it gives the offset between
 * the image's coordinates and those of the parameters. In-place opcodes split the image into
 * quadrants, while filters write a second image and swap it in.
 */
#include "dng/opcodes/opcode.h"

#include "dng/base/error.h"
#include "dng/pipeline/quadrants.h"

namespace korvo::dng {

KorvoDngPoint readPoint(KorvoDngStream& stream) {
    // The cast keeps the bits, so 0xFFFFFFFF is read as -1.
    const auto v = static_cast<int32_t>(stream.get_UINT32());
    return {v, static_cast<int32_t>(stream.get_UINT32())};
}

KorvoDngRect readRect(KorvoDngStream& stream) {
    const KorvoDngPoint topLeft = readPoint(stream);
    const KorvoDngPoint bottomRight = readPoint(stream);
    return {topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
}

// Members are initialised in the order the class declares them, so mDngVersion must stay declared
// before mFlags for the two reads to match the record.
KorvoDngOpcode::KorvoDngOpcode(OpcodeId id, KorvoDngStream& stream)
    : mOpcodeId(id), mDngVersion(stream.get_UINT32()), mFlags(stream.get_UINT32()), mFromStream(true) {}

KorvoDngOpcode::KorvoDngOpcode(OpcodeId id, uint32_t dngVersion, uint32_t flags)
    : mOpcodeId(id), mDngVersion(dngVersion), mFlags(flags), mFromStream(false) {}

// The optional flag excuses only a version that is too new: 0x01050000 is skipped with the flag
// and an error without it. Failing isValidForNegative is an error either way.
bool KorvoDngOpcode::aboutToApply(const StageContext& context) const {
    if (mFromStream && mDngVersion > kLatestOpcodeVersion) {
        if ((mFlags & kOpcodeIsOptional) != 0) return false;
        ThrowBadFormat("KorvoDngOpcode::aboutToApply 1");
    }
    if (!isValidForNegative(context)) ThrowBadFormat("KorvoDngOpcode::aboutToApply 2");
    return !isNOP();
}

void KorvoDngInplaceOpcode::doApply(const StageContext& context, KorvoDngImage& image) {
    // Starting four threads costs about as much as visiting this many samples.
    constexpr uint64_t kLeastThreadedWork = 1 << 16;

    getBufferPixelType(image.pixelType);  // here, a refusal is logged once and not by every thread
    const KorvoDngRect placed = image.bounds.movedBy(context.stageOrigin(mStage));
    // A file may hold any number of opcodes for areas that this image, or this region of it, does not reach.
    if ((getModifiedBounds(placed) & placed).isEmpty()) return;
    // Must finish before any quadrant starts, as processArea is const and may run on several
    // threads at once.
    doPrepare(context, image);
    const auto inplaceOpcodeTask = [&](const KorvoDngRect& quadrant) {
        processArea(context, image, quadrant);
    };
    // An area of 256 by 256 reaches the limit and is threaded; 255 by 256 is not.
    if (workOn(placed) < kLeastThreadedWork) {
        runQuadrantsHere(image.bounds, inplaceOpcodeTask);
    } else {
        runQuadrants(context, image.bounds, inplaceOpcodeTask);
    }
}

void KorvoDngFilterOpcode::doApply(const StageContext& context, KorvoDngImage& image) {
    doPrepare(context, image);
    // The source stays intact while the result is written, so an error in processArea leaves the
    // image's samples as they were.
    KorvoDngImage filtered(image.bounds, image.planes, image.pixelType);
    processArea(context, image, filtered);
    image.swapDngImage(filtered);
}

KorvoDngOpcodeUnknown::KorvoDngOpcodeUnknown(OpcodeId id, KorvoDngStream& stream)
    : KorvoDngOpcode(id, stream) {
    const uint32_t paramBytes = stream.get_UINT32();
    mParams = stream.getBlock(stream.mPosition, paramBytes);
}

KorvoDngOpcodeTrimBounds::KorvoDngOpcodeTrimBounds(KorvoDngStream& stream)
    : KorvoDngOpcode(OpcodeId::TrimBounds, stream) {
    constexpr uint32_t kParamBytes = 16;
    if (stream.get_UINT32() != kParamBytes)
        ThrowBadFormat("KorvoDngOpcodeTrimBounds::KorvoDngOpcodeTrimBounds 1");
    mBounds = readRect(stream);
    if (mBounds.isEmpty()) ThrowBadFormat("KorvoDngOpcodeTrimBounds::KorvoDngOpcodeTrimBounds 2");
}

void KorvoDngOpcodeTrimBounds::doApply(const StageContext&, KorvoDngImage& image) {
    // Emptiness is tested again because the constructor from a rectangle accepts any. A trim that
    // reaches row 120 of a 100-row image differs from its intersection and is refused.
    if (mBounds.isEmpty() || (mBounds & image.bounds) != mBounds)
        ThrowBadFormat("KorvoDngOpcodeTrimBounds::doApply");
    image.doTrim(mBounds);
}

}  // namespace korvo::dng
