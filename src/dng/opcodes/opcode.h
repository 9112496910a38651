// Opcodes: the image operations that a DNG file asks its reader to perform between the stages.
#pragma once

#include <cstdint>
#include <vector>

#include "dng/container/stream.h"
#include "dng/pipeline/image.h"
#include "dng/pipeline/stage_context.h"

namespace korvo::dng {

// A file may hold other numbers too.
enum class OpcodeId : uint32_t {
    WarpRectilinear = 1,
    WarpFisheye = 2,
    FixVignetteRadial = 3,
    FixBadPixelsConstant = 4,
    FixBadPixelsList = 5,
    TrimBounds = 6,
    MapTable = 7,
    MapPolynomial = 8,
    GainMap = 9,
    DeltaPerRow = 10,
    DeltaPerColumn = 11,
    ScalePerRow = 12,
    ScalePerColumn = 13,
};

inline constexpr uint32_t kFirstOpcodeVersion = 0x01030000;
inline constexpr uint32_t kLatestOpcodeVersion = 0x01040000;
inline constexpr uint32_t kOpcodeIsOptional = 1;

// A constructor from a stream expects it to be big-endian and to stand just past the opcode's id. It reads
// the rest of the record, and raises the bad-format error for parameters that are not sound.
class KorvoDngOpcode {
public:
    KorvoDngOpcode(const KorvoDngOpcode&) = delete;
    KorvoDngOpcode& operator=(const KorvoDngOpcode&) = delete;
    virtual ~KorvoDngOpcode() = default;

    virtual bool isNOP() const { return false; }
    virtual bool isValidForNegative(const StageContext&) const { return true; }
    virtual void doApply(const StageContext& context, KorvoDngImage& image) = 0;
    // Roughly how many pixels that visits in an image of `bounds`, given in the parameters' coordinates.
    virtual uint64_t workOn(const KorvoDngRect& bounds) const { return bounds.pixelCount(); }

    // Whether to apply the opcode. One that may neither run nor be skipped is the bad-format error.
    bool aboutToApply(const StageContext& context) const;

    OpcodeId mOpcodeId;
    uint32_t mDngVersion;  // that the opcode needs
    uint32_t mFlags;
    bool mFromStream;
    uint32_t mStage = 0;  // that of its list

protected:
    KorvoDngOpcode(OpcodeId id, KorvoDngStream& stream);
    explicit KorvoDngOpcode(OpcodeId id, uint32_t dngVersion = kFirstOpcodeVersion, uint32_t flags = 0);

    // The image's samples under the coordinates that a decode of the whole picture gives them, which are the
    // ones that an opcode's parameters use.
    KorvoDngPixelBuffer placedView(const StageContext& context, const KorvoDngImage& image) const {
        return image.view.movedBy(context.stageOrigin(mStage));
    }
};

// Changes each sample without looking at others, on four threads when there is enough of them.
class KorvoDngInplaceOpcode : public KorvoDngOpcode {
public:
    void doApply(const StageContext& context, KorvoDngImage& image) override;

    // The type in which samples of `pixelType` are worked on. Raises an error if they cannot be.
    virtual uint32_t getBufferPixelType(uint32_t pixelType) const { return pixelType; }
    // The part of `imageBounds` (in the parameters' coordinates) that the opcode may change.
    virtual KorvoDngRect getModifiedBounds(const KorvoDngRect& imageBounds) const { return imageBounds; }
    // Runs before the threads start, and not at all if the opcode changes nothing in the image.
    virtual void doPrepare(const StageContext&, const KorvoDngImage&) {}
    // `quadrant` is in the image's own coordinates.
    virtual void processArea(const StageContext& context, KorvoDngImage& image,
                             const KorvoDngRect& quadrant) const = 0;

protected:
    using KorvoDngOpcode::KorvoDngOpcode;
};

// Computes a new image from the old one, on the calling thread.
class KorvoDngFilterOpcode : public KorvoDngOpcode {
public:
    void doApply(const StageContext& context, KorvoDngImage& image) override;

    virtual uint32_t getBufferPixelType(uint32_t pixelType) const { return pixelType; }
    virtual KorvoDngRect getModifiedBounds(const KorvoDngRect& imageBounds) const { return imageBounds; }
    virtual KorvoDngPoint getSrcRepeat() const { return {1, 1}; }
    virtual KorvoDngRect getSrcArea(const KorvoDngRect& dstArea, const KorvoDngRect& /*imageBounds*/) const {
        return dstArea;
    }
    virtual KorvoDngPoint getSrcTileSize(const KorvoDngPoint& dstTileSize,
                                         const KorvoDngRect& imageBounds) const {
        return getSrcArea({0, 0, dstTileSize.v, dstTileSize.h}, imageBounds).size();
    }
    virtual void doPrepare(const StageContext&, const KorvoDngImage&) {}
    // Writes all of `dst`, which has the shape of `src`.
    virtual void processArea(const StageContext& context, const KorvoDngImage& src,
                             KorvoDngImage& dst) const = 0;

protected:
    using KorvoDngOpcode::KorvoDngOpcode;
};

// Keeps its parameters and does nothing.
class KorvoDngOpcodeUnknown final : public KorvoDngOpcode {
public:
    KorvoDngOpcodeUnknown(OpcodeId id, KorvoDngStream& stream);

    void doApply(const StageContext&, KorvoDngImage&) override {}
    uint64_t workOn(const KorvoDngRect&) const override { return 0; }

    std::vector<uint8_t> mParams;
};

// Cuts the image down to a rectangle, in the image's own coordinates.
class KorvoDngOpcodeTrimBounds final : public KorvoDngOpcode {
public:
    explicit KorvoDngOpcodeTrimBounds(KorvoDngStream& stream);
    explicit KorvoDngOpcodeTrimBounds(const KorvoDngRect& bounds)
        : KorvoDngOpcode(OpcodeId::TrimBounds), mBounds(bounds) {}

    void doApply(const StageContext& context, KorvoDngImage& image) override;

    KorvoDngRect mBounds;
};

// Two and four 32-bit numbers, in the order of the fields.
KorvoDngPoint readPoint(KorvoDngStream& stream);
KorvoDngRect readRect(KorvoDngStream& stream);

}  // namespace korvo::dng
