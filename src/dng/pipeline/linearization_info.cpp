/*
 * Reads the linearization table, black levels and white levels, then converts each plane of the
 * stored samples with them. Parsing comes first and ends by rounding the blacks to one common
 * denominator; postParse then settles the active area, whose corner ties source positions to
 * output positions. For each plane, one step builds a converter in `prepared_` and the next runs
 * it over quadrants that share it read-only. Because there is just one such slot, planes are
 * converted one after another.
 */
#include "dng/pipeline/linearization_info.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "dng/base/error.h"
#include "dng/pipeline/quadrants.h"

namespace korvo::dng {
namespace {

// Numerators of black levels stay below this, which leaves them some room in 32 bits.
constexpr double kBlackNumeratorLimit = 30000.0 * 65536.0;

template <typename Value, typename Read>
std::vector<Value> readArray(KorvoDngStream& stream, uint64_t offset, uint32_t count, uint32_t type,
                             Read read) {
    if (count == 0) return {};
    stream.mPosition = offset;
    // The check precedes the allocation, so a huge count from the file is first measured against
    // the stream. The product is taken in 64 bits, since a count of 2^30 doubles is 2^33 bytes. A
    // type without a size counts as one byte per value.
    stream.requireAvailable(uint64_t{count} * std::max(TagTypeSize(type), 1U));
    std::vector<Value> values(count);
    std::ranges::generate(values, read);
    return values;
}

std::vector<double> readDeltas(KorvoDngStream& stream, uint64_t offset, uint32_t count, uint32_t type) {
    return readArray<double>(stream, offset, count, type, [&] { return stream.getTagValue_DOUBLE(type); });
}

double deltaAt(const std::vector<double>& deltas, size_t index) {
    return index < deltas.size() ? deltas[index] : 0;
}

// The largest of the deltas that meet one row or column of the black pattern.
double maxDelta(const std::vector<double>& deltas, uint32_t phase, uint32_t period) {
    // Starting from deltaAt makes a phase without deltas count as 0. With deltas 1, 5, 3, 2 and a
    // period of 2, phase 0 gives 3 and phase 1 gives 5. The period must not be 0, or the loop
    // would not advance.
    double largest = deltaAt(deltas, phase);
    for (size_t i = phase; i < deltas.size(); i += period) largest = std::max(largest, deltas[i]);
    return largest;
}

}  // namespace

void KorvoDngLinearizationInfo::parse(KorvoDngStream& stream, const KorvoDngIFD& ifd) {
    mActiveArea = ifd.mActiveArea;
    mMaskedArea = ifd.mMaskedArea;
    mMaskedAreaCount = ifd.mMaskedAreaCount;
    mLinearizationTable =
        readArray<uint16_t>(stream, ifd.mLinearizationTableOffset, ifd.mLinearizationTableCount, kTypeShort,
                            [&] { return stream.get_UINT16(); });
    // These counts bound later loops over mBlackLevel, hence the cap. A count of 0 gets through
    // here and raises the bad-format error when a plane is prepared.
    mBlackLevelRepeatRows = std::min(ifd.mBlackLevelRepeatRows, kMaxBlackPattern);
    mBlackLevelRepeatCols = std::min(ifd.mBlackLevelRepeatCols, kMaxBlackPattern);
    mBlackLevel = ifd.mBlackLevel;
    mBlackDeltaH = readDeltas(stream, ifd.mBlackLevelDeltaHOffset, ifd.mBlackLevelDeltaHCount,
                              ifd.mBlackLevelDeltaHType);
    mBlackDeltaV = readDeltas(stream, ifd.mBlackLevelDeltaVOffset, ifd.mBlackLevelDeltaVCount,
                              ifd.mBlackLevelDeltaVType);
    mWhiteLevel = ifd.mWhiteLevel;
    // Comes after the levels, the deltas and the repeat counts are in place, as it reads and
    // rewrites them.
    doRoundBlacks();
}

void KorvoDngLinearizationInfo::doRoundBlacks() {
    // Visits just the entries inside the repeat pattern; the rest of mBlackLevel has no influence
    // on the denominator and is not rounded.
    const auto forEachBlack = [this](auto onLevel, auto onDelta) {
        for (auto& row : std::span(mBlackLevel).first(mBlackLevelRepeatRows)) {
            for (auto& levels : std::span(row).first(mBlackLevelRepeatCols))
                std::ranges::for_each(levels, onLevel);
        }
        std::ranges::for_each(mBlackDeltaH, onDelta);
        std::ranges::for_each(mBlackDeltaV, onDelta);
    };

    mBlackDenom = kFinestBlackDenom;
    // The denominator is shared and only ever halves, so the largest magnitude decides it. The
    // limit is 1,966,080,000: a level of 10,000,000 gives 2,560,000,000 at 256, which is too much,
    // and 1,280,000,000 at 128, which fits. Halving stops at 1, whatever the value.
    const auto makeRoomFor = [this](double value) {
        while (mBlackDenom > 1 && std::abs(value) * mBlackDenom >= kBlackNumeratorLimit) mBlackDenom /= 2;
    };
    // This pass has to finish before the rounding starts, or early values would be rounded to a
    // denominator that a later value still changes.
    forEachBlack(makeRoomFor, makeRoomFor);

    const auto signedDenom = static_cast<int32_t>(mBlackDenom);
    // The rounded values replace the originals, so the sums made from them agree with the
    // fractions that the getters return. Deltas take the signed type because they can be negative.
    forEachBlack(
        [this](double& level) { level = KorvoDngUrational::nearest(level, mBlackDenom).getReal64(); },
        [=](double& delta) { delta = KorvoDngSrational::nearest(delta, signedDenom).getReal64(); });
}

void KorvoDngLinearizationInfo::postParse(const KorvoDngImage& stage1) {
    if (mActiveArea.isEmpty()) mActiveArea = stage1.bounds;
}

KorvoDngUrational KorvoDngLinearizationInfo::getBlackLevel(uint32_t row, uint32_t col, uint32_t plane) const {
    // Indexes the pattern directly: row and column are positions within the repeat pattern, not in
    // the image, and are not wrapped.
    return KorvoDngUrational::nearest(mBlackLevel[row][col][plane], mBlackDenom);
}

KorvoDngSrational KorvoDngLinearizationInfo::getRowBlack(uint32_t row) const {
    return KorvoDngSrational::nearest(deltaAt(mBlackDeltaV, row), static_cast<int32_t>(mBlackDenom));
}

KorvoDngSrational KorvoDngLinearizationInfo::getColumnBlack(uint32_t col) const {
    return KorvoDngSrational::nearest(deltaAt(mBlackDeltaH, col), static_cast<int32_t>(mBlackDenom));
}

double KorvoDngLinearizationInfo::getMaxBlackLevel(uint32_t plane) const {
    // Starts without a value, so that a largest sum below 0 is not hidden by an initial 0; a level
    // of 10 with a delta of -20 gives -10. A one-row pattern of 100 and 110 with column deltas 5,
    // 0, 0, 2 gives 105 and 112, so the answer is 112.
    std::optional<double> largest;
    for (uint32_t row = 0; row < mBlackLevelRepeatRows; ++row) {
        const double rowDelta = maxDelta(mBlackDeltaV, row, mBlackLevelRepeatRows);
        for (uint32_t col = 0; col < mBlackLevelRepeatCols; ++col) {
            const double black =
                mBlackLevel[row][col][plane] + maxDelta(mBlackDeltaH, col, mBlackLevelRepeatCols) + rowDelta;
            largest = std::max(largest.value_or(black), black);
        }
    }
    return largest.value_or(0);
}

// `area` is the part of the whole picture's active area that is being decoded. Which tables there are must
// not depend on it, or a region would be rounded differently from the whole.
PlaneBlacks KorvoDngLinearizationInfo::blacksOf(uint32_t plane, const KorvoDngRect& area,
                                                uint32_t srcType) const {
    const uint32_t rows = mBlackLevelRepeatRows;
    const uint32_t cols = mBlackLevelRepeatCols;
    const auto top = static_cast<uint32_t>(area.top);
    const auto left = static_cast<uint32_t>(area.left);
    PlaneBlacks blacks;

    // The black of a pixel is split into a part that varies along the row, kept in `pattern`, and
    // a part for the row as a whole, kept in `perRow`. If the levels go into the pattern, the row
    // part holds the row deltas alone.
    const bool variesAlongRows = !mBlackDeltaH.empty() || cols > 1;
    if (variesAlongRows) {
        // Column deltas differ for each column, so the pattern then spans the area's width;
        // without them it repeats after `cols`.
        blacks.patternCols = mBlackDeltaH.empty() ? cols : area.width();
        // Entries begin at the area's own corner, so that the first one belongs to its first
        // pixel: with two columns in the pattern and `left` at 3, it begins with column 1.
        for (uint32_t row = top; row < top + rows; ++row) {
            for (uint32_t col = left; col < left + blacks.patternCols; ++col) {
                blacks.pattern.push_back(mBlackLevel[row % rows][col % cols][plane] +
                                         deltaAt(mBlackDeltaH, col));
            }
        }
    } else if (srcType == kTypeShort && rows == 1 && mBlackDeltaV.empty()) {
        // A single level for the whole plane needs no table. A float source does not come this way
        // and gets its level through `perRow`.
        blacks.uniform = mBlackLevel[0][0][plane];
        return blacks;
    }

    const auto rowBlack = [&](size_t row) {
        // The level is left out if `pattern` already has it, or it would be counted twice.
        return (variesAlongRows ? 0 : mBlackLevel[row % rows][0][plane]) + deltaAt(mBlackDeltaV, row);
    };
    bool hasRowBlacks = false;
    // Looks at the deltas of all rows, also those outside `area`, so that a region chooses the
    // same tables as the whole picture. The larger bound covers the full pattern when deltas are
    // fewer or absent.
    for (size_t row = 0; row < std::max<size_t>(rows, mBlackDeltaV.size()); ++row)
        hasRowBlacks |= rowBlack(row) != 0;
    if (hasRowBlacks) {
        // Without row deltas the values repeat with the pattern, so one period is enough; with
        // them each row of the area needs its own entry.
        const uint32_t count = mBlackDeltaV.empty() ? rows : area.height();
        for (uint32_t row = top; row < top + count; ++row) blacks.perRow.push_back(rowBlack(row));
    }
    return blacks;
}

void KorvoDngLinearizationInfo::prepareLinearizePlane(const StageContext& context, const KorvoDngImage& src,
                                                      const KorvoDngImage& dst, uint32_t plane) {
    // Clearing first means that an error below leaves nothing prepared, and a later perform call
    // raises an error instead of using the previous plane's tables.
    initializeVar();
    if (!PlaneLinearizer::canConvert(src.pixelType, dst.pixelType)) ThrowProgramError();

    // An opcode may have trimmed the source, so that it no longer holds the active area.
    const KorvoDngRect srcArea = dst.bounds.movedBy(mActiveArea.corner());
    const bool isSound = (srcArea & src.bounds) == srcArea && srcArea.size() == dst.bounds.size() &&
                         plane < kMaxSamplesPerPixel && mBlackLevelRepeatRows > 0 &&
                         mBlackLevelRepeatCols > 0;
    // The soundness test guards the index into mWhiteLevel, and a range of 0 sends failures to the
    // same error as a white level at or below black. White 1023 and black 64 leave a range of 959,
    // and the converter gets 1 / 959.
    const double range = isSound ? mWhiteLevel[plane] - getMaxBlackLevel(plane) : 0;
    // Written as a negation so that a NaN range is rejected too.
    if (!(range > 0)) ThrowBadFormat("KorvoDngLinearizationInfo::prepareLinearizePlane");

    // Deltas are numbered over the whole active area, while `dst` starts at its own origin. If the
    // region begins at row 800, output row 0 needs delta 800.
    const KorvoDngRect area = dst.bounds.movedBy(context.stageOrigin(kStageLinear));
    prepared_.emplace(src.pixelType, dst.pixelType, mLinearizationTable, blacksOf(plane, area, src.pixelType),
                      1 / range);
}

bool KorvoDngLinearizationInfo::performLinearizePlane(const StageContext& context,
                                                      const KorvoDngPixelBuffer& src,
                                                      const KorvoDngPixelBuffer& dst, uint32_t plane,
                                                      const KorvoDngRect& area) const {
    if (!prepared_) ThrowProgramError();
    // After this shift a row or column number means the same pixel in the source and in `dst`.
    const KorvoDngPixelBuffer active = src.movedBy({-mActiveArea.top, -mActiveArea.left});
    for (int32_t row = area.top; row < area.bottom; ++row) {
        // Asked once per row, so a cancelled call leaves its remaining rows unwritten.
        if (context.cancel.isSet()) return false;
        prepared_->convertRow(active, dst, {row, area.left, plane, area.width()});
    }
    return true;
}

bool KorvoDngLinearizationInfo::linearizePlane(const StageContext& context, const KorvoDngImage& src,
                                               KorvoDngImage& dst, uint32_t plane) {
    prepareLinearizePlane(context, src, dst, plane);
    const auto linearlizeTask = [&](const KorvoDngRect& quadrant) {
        performLinearizePlane(context, src, dst, plane, quadrant);
    };
    runQuadrants(context, dst.bounds, linearlizeTask);
    // The tasks drop their own results; the flag, read after the quadrants have run, answers for
    // all of them.
    return !context.cancel.isSet();
}

bool KorvoDngLinearizationInfo::linearizeImage(const StageContext& context, const KorvoDngImage& src,
                                               KorvoDngImage& dst) {
    // Workers that stay for the next plane pay for themselves only when there is one.
    if (src.planes == 1) return linearizePlane(context, src, dst, 0);
    QuadrantWorkers workers;  // for every plane
    // The planes must stay in sequence, as preparing one replaces the converter of the one before.
    for (uint32_t plane = 0; plane < src.planes; ++plane) {
        if (!linearizePlane(context.sharing(workers), src, dst, plane)) return false;
    }
    return true;
}

bool KorvoDngLinearizationInfo::doLinearize(const StageContext& context, const KorvoDngImage& src,
                                            KorvoDngImage& dst) {
    return linearizeImage(context, src, dst);
}

}  // namespace korvo::dng
