/*
 * Builds lookup-table and polynomial opcodes from a stream or from values in memory, and maps the
 * selected samples through them. The stream constructors test the declared count against the
 * record's size and the limit before they store any entries, and raise the bad-format error; the
 * other two raise the program error. When applied, 16-bit samples go to the kernels in one call,
 * and other types go one by one through mapSamples. Expanded tables and rescaled coefficients are
 * local to each call, so the opcode itself stays unchanged.
 */
#include "dng/opcodes/mapping.h"

#include <algorithm>
#include <type_traits>

#include "dng/base/error.h"
#include "dng/opcodes/map_kernels.h"
#include "dng/pipeline/samples.h"

namespace korvo::dng {

KorvoDngOpcodeMapTable::KorvoDngOpcodeMapTable(KorvoDngStream& stream)
    : AreaOpcode(OpcodeId::MapTable, stream) {
    // The size is worked out in 64 bits, as a large count times two would wrap in 32. A count of 3
    // needs 4 + 6 = 10 bytes.
    const uint32_t count = stream.get_UINT32();
    if (!hasBytesAfterSpec(sizeof count + uint64_t{count} * sizeof(uint16_t))) {
        ThrowBadFormat("KorvoDngOpcodeMapTable::KorvoDngOpcodeMapTable 1");
    }
    // An empty table is refused because getReplicateLastEntry reads its last entry.
    if (count == 0 || count > kMaxEntries) ThrowBadFormat("KorvoDngOpcodeMapTable::KorvoDngOpcodeMapTable 2");
    mTable.resize(count);
    std::ranges::generate(mTable, [&] { return stream.get_UINT16(); });
}

KorvoDngOpcodeMapTable::KorvoDngOpcodeMapTable(const KorvoDngAreaSpec& areaSpec,
                                               std::span<const uint16_t> table)
    : AreaOpcode(OpcodeId::MapTable, areaSpec), mTable(table.begin(), table.end()) {
    if (table.empty() || table.size() > kMaxEntries) ThrowProgramError();
}

std::vector<uint16_t> KorvoDngOpcodeMapTable::getReplicateLastEntry() const {
    // Filled with the last entry first, then overwritten from the start: {5, 9} sends code 0 to 5,
    // and code 1 and all above it to 9.
    std::vector<uint16_t> table(kMaxEntries, mTable.back());
    std::ranges::copy(mTable, table.begin());
    return table;
}

void KorvoDngOpcodeMapTable::processSelection(const Selection& selection) const {
    const std::vector<uint16_t> table = getReplicateLastEntry();
    withSampleType(selection.view.pixelType, [&]<typename Sample>() {
        if constexpr (std::is_same_v<Sample, uint16_t>) {
            const KorvoDngAreaSpec& spec = selection.spec;
            // The full table has an entry for every 16-bit code, so the kernel needs no range
            // test. Planes form the outermost loop here.
            doMapArea16(selection.view.at<Sample>(spec.area.top, spec.area.left, spec.plane), spec.planes,
                        selection.rows, selection.cols, selection.view.planeStep, selection.rowAdvance(),
                        selection.colAdvance(), table.data());
        } else if constexpr (std::is_same_v<Sample, float>) {
            selection.mapSamples<Sample>(
                [&](float sample) { return toUnit(table[fromUnit<uint16_t>(sample)]); });
        } else {
            // Wider samples can exceed the table, so the index is capped: 70000 uses entry 65535.
            selection.mapSamples<Sample>([&](uint32_t sample) {
                return truncateTo<Sample>(table[std::min(sample, kMaxEntries - 1)]);
            });
        }
    });
}

KorvoDngOpcodeMapPolynomial::KorvoDngOpcodeMapPolynomial(KorvoDngStream& stream)
    : AreaOpcode(OpcodeId::MapPolynomial, stream), mDegree(stream.get_UINT32()) {
    // Widening before the + 1 keeps the largest degree from wrapping to zero coefficients. Degree
    // 2 needs 4 + 3 * 8 = 28 bytes.
    if (!hasBytesAfterSpec(sizeof mDegree + (uint64_t{mDegree} + 1) * sizeof(double))) {
        ThrowBadFormat("KorvoDngOpcodeMapPolynomial::KorvoDngOpcodeMapPolynomial 1");
    }
    if (mDegree > kMaxDegree) ThrowBadFormat("KorvoDngOpcodeMapPolynomial::KorvoDngOpcodeMapPolynomial 2");
    std::generate_n(mCoefficient.begin(), mDegree + 1, [&] { return stream.get_DOUBLE(); });
}

KorvoDngOpcodeMapPolynomial::KorvoDngOpcodeMapPolynomial(const KorvoDngAreaSpec& areaSpec, uint32_t degree,
                                                         const double* coefficients)
    : AreaOpcode(OpcodeId::MapPolynomial, areaSpec), mDegree(degree) {
    if (degree > kMaxDegree) ThrowProgramError();
    // Zero coefficients at the top are then dropped, so {0, 1, 0} becomes degree 1. The lower
    // degree can also change which form evaluatePolynomial uses.
    std::copy_n(coefficients, degree + 1, mCoefficient.begin());
    while (mDegree > 0 && mCoefficient[mDegree] == 0) --mDegree;
}

uint32_t KorvoDngOpcodeMapPolynomial::getBufferPixelType(uint32_t pixelType) const {
    if (mStage == kStageRaw && pixelType != kTypeShort && pixelType != kTypeLong && pixelType != kTypeFloat) {
        ThrowBadFormat("KorvoDngOpcodeMapPolynomial::getBufferPixelType");
    }
    return kTypeFloat;
}

auto KorvoDngOpcodeMapPolynomial::unitCoefficients(double fullScale) const
    -> std::array<float, kMaxDegree + 1> {
    std::array<float, kMaxDegree + 1> coefficients{};
    // With y = p(x) on the scale 0..S, the unit form is p(S * u) / S, so coefficient i is
    // multiplied by S^(i - 1). For S = 65535 the constant is divided by 65535, the linear term is
    // kept and the square term is multiplied by 65535.
    double factor = 1 / fullScale;
    for (uint32_t i = 0; i <= mDegree; ++i, factor *= fullScale) {
        coefficients[i] = static_cast<float>(mCoefficient[i] * factor);
    }
    return coefficients;
}

void KorvoDngOpcodeMapPolynomial::processSelection(const Selection& selection) const {
    withSampleType(selection.view.pixelType, [&]<typename Sample>() {
        const auto coefficients = unitCoefficients(mStage == kStageRaw ? kFullScale<Sample> : 1);
        if constexpr (std::is_same_v<Sample, uint16_t>) {
            const KorvoDngAreaSpec& spec = selection.spec;
            // The kernel gets the area's full height and width and applies the pitches itself,
            // unlike the table's kernel, which gets counts of selected lines. The pointer is to
            // the pixel's start, since the kernel adds the first plane.
            doMapPoly16(selection.view.at<Sample>(spec.area.top, spec.area.left), selection.rowAdvance(),
                        spec.area.height(), spec.area.width(), spec.rowPitch, spec.colPitch,
                        coefficients.data(), mDegree, spec.plane, spec.planes, selection.view.colStep);
        } else {
            selection.mapSamples<Sample>([&](Sample sample) {
                return fromUnit<Sample>(evaluatePolynomial(coefficients.data(), mDegree, toUnit(sample)));
            });
        }
    });
}

}  // namespace korvo::dng
