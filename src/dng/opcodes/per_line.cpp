/*
 * Changes the selected samples of an area by a table with one float for each selected row or
 * column. The constructors make sure that the table covers the area, and the lookup relies on that
 * without checking again. Processing picks the arithmetic by opcode and sample type, then passes
 * it as a lambda to one shared loop that finds the value for the line.
 */
#include "dng/opcodes/per_line.h"

#include <algorithm>

#include "dng/base/error.h"
#include "dng/base/safe_math.h"
#include "dng/pipeline/samples.h"

namespace korvo::dng {

PerLineOpcode::PerLineOpcode(OpcodeId id, KorvoDngStream& stream) : AreaOpcode(id, stream) {
    const uint32_t count = stream.get_UINT32();
    const uint64_t tableBytes = uint64_t{count} * sizeof(float);
    const auto fail = [this](const char* check) {
        ThrowBadFormat((className() + "::" + className() + check).c_str());
    };
    if (count != lineCount()) fail(" 1");
    if (!hasBytesAfterSpec(sizeof count + tableBytes)) fail(" 2");
    // Comes before the table is sized, so that a huge count in a short stream fails here and does
    // not first claim the memory.
    stream.requireAvailable(tableBytes);
    mTable.resize(count);
    std::ranges::generate(mTable, [&] { return stream.get_FLOAT(); });
}

PerLineOpcode::PerLineOpcode(OpcodeId id, const KorvoDngAreaSpec& areaSpec, std::vector<float> values)
    : AreaOpcode(id, areaSpec), mTable(std::move(values)) {
    // A longer table is accepted and its tail is not read. A shorter one would let the lookup run
    // past its end.
    if (areaSpec.area.isEmpty() || mTable.size() < lineCount()) ThrowProgramError();
}

uint32_t PerLineOpcode::lineCount() const {
    // Rounds up because a last, partial pitch still holds a line: height 10 at pitch 4 selects
    // rows 0, 4 and 8, which need 3 values.
    return isPerRow() ? SafeUint32DivideUp(mAreaSpec.area.height(), mAreaSpec.rowPitch)
                      : SafeUint32DivideUp(mAreaSpec.area.width(), mAreaSpec.colPitch);
}

std::string PerLineOpcode::className() const {
    if (isDelta()) return isPerRow() ? "KorvoDngOpcodeDeltaPerRow" : "KorvoDngOpcodeDeltaPerColumn";
    return isPerRow() ? "KorvoDngOpcodeScalePerRow" : "KorvoDngOpcodeScalePerColumn";
}

uint32_t PerLineOpcode::getBufferPixelType(uint32_t pixelType) const {
    if (isDelta() && pixelType != kTypeShort && pixelType != kTypeLong && pixelType != kTypeFloat) {
        ThrowBadFormat((className() + "::getBufferPixelType").c_str());
    }
    return kTypeFloat;
}

// Each sample becomes `combine(sample, its line's value)`.
template <typename Sample, typename Combine>
void PerLineOpcode::combineWithLines(const Selection& selection, Combine combine) const {
    const ptrdiff_t valueStep = isPerRow() ? 0 : 1;
    selection.mapRows<Sample>([&](int32_t row, uint32_t) {
        // Values are counted from the corner of the opcode's area, not from that of the selection.
        // With the area's top at 10 and a pitch of 2, row 14 takes value 2. Per column, this is
        // the value of the selection's first column, and the sample index counts on from there.
        const int64_t first =
            isPerRow() ? (int64_t{row} - mAreaSpec.area.top) / mAreaSpec.rowPitch
                       : (int64_t{selection.spec.area.left} - mAreaSpec.area.left) / mAreaSpec.colPitch;
        const float* values = &mTable[static_cast<size_t>(first)];
        return [=](Sample sample, uint32_t index) { return combine(sample, values[index * valueStep]); };
    });
}

void PerLineOpcode::processSelection(const Selection& selection) const {
    if (!isDelta() && mStage == kStageRaw && selection.view.pixelType == kTypeFloat) {
        // Floats as stored have no fixed white, and are scaled as if they were 16-bit codes.
        return combineWithLines<float>(selection, [](float sample, float scale) {
            return static_cast<float>(fromUnit<uint16_t>(sample * kCodeStep<uint16_t> * scale));
        });
    }
    withSampleType(selection.view.pixelType, [&]<typename Sample>() {
        if (isDelta()) {
            combineWithLines<Sample>(selection, [](Sample sample, float delta) {
                return fromUnit<Sample>(toUnit(sample) + delta * kCodeStep<Sample>);
            });
        } else {
            combineWithLines<Sample>(selection, [](Sample sample, float scale) {
                return fromUnit<Sample>(toUnit(sample) * scale);
            });
        }
    });
}

}  // namespace korvo::dng
