// Opcodes that send every selected sample through one function.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "dng/opcodes/area_spec.h"

namespace korvo::dng {

// The table maps 16-bit codes. Other integers index it as they are, and floats by their nearest code.
class KorvoDngOpcodeMapTable final : public AreaOpcode {
public:
    static constexpr uint32_t kMaxEntries = 65536;

    explicit KorvoDngOpcodeMapTable(KorvoDngStream& stream);
    KorvoDngOpcodeMapTable(const KorvoDngAreaSpec& areaSpec, std::span<const uint16_t> table);

    // The table with an entry for every code. It is not kept that way, or a list of short tables would take
    // thousands of times its own size.
    std::vector<uint16_t> getReplicateLastEntry() const;

    std::vector<uint16_t> mTable;  // 1 to kMaxEntries entries

private:
    void processSelection(const Selection& selection) const override;
};

// The polynomial maps code values at stage 1, and values on the scale 0..1 after it.
class KorvoDngOpcodeMapPolynomial final : public AreaOpcode {
public:
    static constexpr uint32_t kMaxDegree = 8;

    explicit KorvoDngOpcodeMapPolynomial(KorvoDngStream& stream);
    KorvoDngOpcodeMapPolynomial(const KorvoDngAreaSpec& areaSpec, uint32_t degree,
                                const double* coefficients);

    uint32_t getBufferPixelType(uint32_t pixelType) const override;

    uint32_t mDegree = 0;
    std::array<double, kMaxDegree + 1> mCoefficient{};

private:
    void processSelection(const Selection& selection) const override;
    // For the scale 0..1, of a polynomial on the scale 0..`fullScale`.
    std::array<float, kMaxDegree + 1> unitCoefficients(double fullScale) const;
};

}  // namespace korvo::dng
