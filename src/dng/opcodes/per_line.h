// Opcodes that add a delta to, or scale, each selected row or column by a value of its own.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dng/opcodes/area_spec.h"

namespace korvo::dng {

// Deltas are in the image's code values. Results are clipped to the range from black to full scale.
class PerLineOpcode : public AreaOpcode {
public:
    uint32_t getBufferPixelType(uint32_t pixelType) const override;

    std::vector<float> mTable;  // one value for each selected line

protected:
    PerLineOpcode(OpcodeId id, KorvoDngStream& stream);
    PerLineOpcode(OpcodeId id, const KorvoDngAreaSpec& areaSpec, std::vector<float> values);

private:
    bool isDelta() const {
        return mOpcodeId == OpcodeId::DeltaPerRow || mOpcodeId == OpcodeId::DeltaPerColumn;
    }
    bool isPerRow() const { return mOpcodeId == OpcodeId::DeltaPerRow || mOpcodeId == OpcodeId::ScalePerRow; }
    uint32_t lineCount() const;
    std::string className() const;

    void processSelection(const Selection& selection) const override;
    template <typename Sample, typename Combine>
    void combineWithLines(const Selection& selection, Combine combine) const;
};

template <OpcodeId Id>
class PerLineOpcodeOf final : public PerLineOpcode {
public:
    explicit PerLineOpcodeOf(KorvoDngStream& stream) : PerLineOpcode(Id, stream) {}
    PerLineOpcodeOf(const KorvoDngAreaSpec& areaSpec, std::vector<float> values)
        : PerLineOpcode(Id, areaSpec, std::move(values)) {}
};

using KorvoDngOpcodeDeltaPerRow = PerLineOpcodeOf<OpcodeId::DeltaPerRow>;
using KorvoDngOpcodeDeltaPerColumn = PerLineOpcodeOf<OpcodeId::DeltaPerColumn>;
using KorvoDngOpcodeScalePerRow = PerLineOpcodeOf<OpcodeId::ScalePerRow>;
using KorvoDngOpcodeScalePerColumn = PerLineOpcodeOf<OpcodeId::ScalePerColumn>;

}  // namespace korvo::dng
