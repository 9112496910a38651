// Opcodes that repair defective pixels of a Bayer image. They change only images of one 16-bit plane.
#pragma once

#include <cstdint>

#include "dng/opcodes/bad_pixel_list.h"
#include "dng/opcodes/opcode.h"

namespace korvo::dng {

// Repairs every pixel that holds a marker value.
class KorvoDngOpcodeFixBadPixelsConstant final : public KorvoDngFilterOpcode {
public:
    explicit KorvoDngOpcodeFixBadPixelsConstant(KorvoDngStream& stream);
    KorvoDngOpcodeFixBadPixelsConstant(uint32_t constant, uint32_t bayerPhase)
        : KorvoDngFilterOpcode(OpcodeId::FixBadPixelsConstant),
          mConstant(constant),
          mBayerPhase(bayerPhase) {}

    void processArea(const StageContext& context, const KorvoDngImage& src,
                     KorvoDngImage& dst) const override;

    uint32_t mConstant = 0;  // only its low 16 bits count
    uint32_t mBayerPhase = 0;

private:
    uint16_t repaired(const KorvoDngPixelBuffer& src, const KorvoDngPoint& point) const;
};

// Repairs listed pixels and rectangles.
class KorvoDngOpcodeFixBadPixelList final : public KorvoDngFilterOpcode {
public:
    explicit KorvoDngOpcodeFixBadPixelList(KorvoDngStream& stream);
    KorvoDngOpcodeFixBadPixelList(KorvoDngBadPixelList list, uint32_t bayerPhase);

    void processArea(const StageContext& context, const KorvoDngImage& src,
                     KorvoDngImage& dst) const override;
    uint64_t workOn(const KorvoDngRect& bounds) const override;

    // These repair, in place, pixels that lie inside the buffer. An isolated one is not near its edge.
    void FixIsolatedPixel(const KorvoDngPixelBuffer& buffer, const KorvoDngPoint& point) const;
    void FixClusteredPixel(const KorvoDngPixelBuffer& buffer, uint32_t index) const;
    void FixSingleColumn(const KorvoDngPixelBuffer& buffer, const KorvoDngRect& badRect) const;
    void FixSingleRow(const KorvoDngPixelBuffer& buffer, const KorvoDngRect& badRect) const;
    void FixClusteredRect(const KorvoDngPixelBuffer& buffer, const KorvoDngRect& badRect) const;

    uint32_t mBayerPhase = 0;
    KorvoDngBadPixelList mList;

private:
    void fixPoint(const KorvoDngPixelBuffer& buffer, uint32_t index) const;
    void fixRect(const KorvoDngPixelBuffer& buffer, uint32_t index) const;
    void refineColumn(const KorvoDngPixelBuffer& buffer, const KorvoDngRect& column) const;
};

}  // namespace korvo::dng
