/*
 * Reads a grid of gains from a stream and multiplies the samples of an area by gains interpolated
 * from it. getStream checks the header and loads the values; processSelection sets up an
 * interpolator for each row and plane, which blends two grid rows and walks the columns in
 * straight segments. doPrepare has to set the bounds that the grid covers before samples are
 * processed.
 */
#include "dng/opcodes/gain_map.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dng/base/error.h"
#include "dng/pipeline/samples.h"
#include "foundation/log.h"

namespace korvo::dng {
namespace {

constexpr const char* kGainMapTag = "Dng gain map";

// Points, spacing, origin and planes.
constexpr uint32_t kMapHeaderBytes = 44;

uint32_t gainBytes(const KorvoDngPoint& points, uint32_t planes) {
    return ComputeBufferSize(kTypeFloat, points, planes, PaddingType::None);
}

KorvoDngPointReal64 readPointReal64(KorvoDngStream& stream) {
    const double v = stream.get_DOUBLE();
    return {v, stream.get_DOUBLE()};
}

// Guards the subtraction: with 0 points the cast would wrap to 4294967295. getStream refuses such
// maps, but the constructor does not.
uint32_t lastPoint(int32_t points, const char* complaint) {
    if (points < 1) {
        KORVO_LOG_ERROR(kGainMapTag, "%s", complaint);
        ThrowProgramError("Empty gain map");
    }
    return static_cast<uint32_t>(points - 1);
}

}  // namespace

KorvoDngGainMap::KorvoDngGainMap(const KorvoDngPoint& points, const KorvoDngPointReal64& spacing,
                                 const KorvoDngPointReal64& origin, uint32_t planes)
    : mPoints(points),
      mSpacing(spacing),
      mOrigin(origin),
      mPlanes(planes),
      mValues(gainBytes(points, planes) / sizeof(float)) {}

KorvoDngGainMap KorvoDngGainMap::getStream(KorvoDngStream& stream) {
    const KorvoDngPoint points = readPoint(stream);
    KorvoDngPointReal64 spacing = readPointReal64(stream);
    KorvoDngPointReal64 origin = readPointReal64(stream);
    const uint32_t planes = stream.get_UINT32();
    // A single point has no spacing, and writers put anything there.
    if (points.v == 1) {
        spacing.v = 1;
        origin.v = 0;
    }
    if (points.h == 1) {
        spacing.h = 1;
        origin.h = 0;
    }
    // The condition is a negated conjunction so that a NaN spacing, which is not greater than 0,
    // is refused too.
    if (!(points.v >= 1 && points.h >= 1 && spacing.v > 0 && spacing.h > 0 && planes != 0)) {
        KORVO_LOG_ERROR(kGainMapTag, "getStream error");
        ThrowBadFormat("KorvoDngGainMap::getStream");
    }

    stream.requireAvailable(gainBytes(points, planes));
    KorvoDngGainMap map(points, spacing, origin, planes);
    // The stream has the order that entry() reads, with the plane changing fastest: for 3 columns
    // and 2 planes, row 1, column 0, plane 1 is value (1 * 3 + 0) * 2 + 1 = 7.
    std::ranges::generate(map.mValues, [&] { return stream.get_FLOAT(); });
    return map;
}

KorvoDngGainMapInterpolator::KorvoDngGainMapInterpolator(const KorvoDngGainMap& map,
                                                         const KorvoDngRect& bounds, int32_t row,
                                                         int32_t column, uint32_t plane)
    : mMap(map), mScaleH(1.0 / bounds.width()), mOffsetH(0.5 - bounds.left), mPlane(plane), mColumn(column) {
    const uint32_t lastRow = lastPoint(map.mPoints.v, "(fMap.getPoints().v < 1) error");
    // The position counts grid rows: for a height of 100 from 0, origin 0 and spacing 0.25, pixel
    // row 49 lies at 0.495 / 0.25 = 1.98, so row 2 gets a weight of 0.98 and row 1 the rest. At 0
    // or less both rows stay 0.
    const double position =
        (1.0 / bounds.height() * (row + (0.5 - bounds.top)) - map.mOrigin.v) / map.mSpacing.v;
    if (position >= lastRow) {
        mRow0 = mRow1 = lastRow;
    } else if (position > 0) {
        mRow0 = static_cast<uint32_t>(position);
        mRow1 = mRow0 + 1;
        mRowFraction = static_cast<float>(position - mRow0);
    }
    ResetColumn();
}

float KorvoDngGainMapInterpolator::InterpolateEntry(uint32_t column) const {
    return mMap.entry(mRow0, column, mPlane) * (1 - mRowFraction) +
           mRowFraction * mMap.entry(mRow1, column, mPlane);
}

void KorvoDngGainMapInterpolator::ResetColumn() {
    const uint32_t lastCol = lastPoint(mMap.mPoints.h, "(fMap.getPoints().h < 1) error");
    const double position = (mScaleH * (mColumn + mOffsetH) - mMap.mOrigin.h) / mMap.mSpacing.h;
    // The inverse of the position, rounded up to the first pixel whose centre reaches the grid
    // column: with a width of 100 from 0, origin 0 and spacing 0.25, grid column 1 gives ceil(25 -
    // 0.5) = 25.
    const auto firstPixelAt = [this](uint32_t gridColumn) {
        return truncateTo<int32_t>(
            std::ceil((gridColumn * mMap.mSpacing.h + mMap.mOrigin.h) / mScaleH - mOffsetH));
    };

    mDelta = 0;
    if (!(position > 0)) {
        mValue = InterpolateEntry(0);
        mResetColumn = firstPixelAt(0);
    } else if (position >= lastCol) {
        mValue = InterpolateEntry(lastCol);
        mResetColumn = INT32_MAX;
    } else {
        const auto before = static_cast<uint32_t>(position);
        const double start = InterpolateEntry(before);
        const double rise = InterpolateEntry(before + 1) - start;
        mValue = static_cast<float>(start + (position - before) * rise);
        // One pixel covers mScaleH / spacing of a grid step: 0.04 at a width of 100 and spacing
        // 0.25, so a rise of 0.5 adds 0.02 for each pixel.
        mDelta = static_cast<float>(mScaleH * rise / mMap.mSpacing.h);
        mResetColumn = firstPixelAt(before + 1);
    }
}

KorvoDngOpcodeGainMap::KorvoDngOpcodeGainMap(KorvoDngStream& stream)
    : AreaOpcode(OpcodeId::GainMap, stream), mGainMap(KorvoDngGainMap::getStream(stream)) {
    // The size can be checked only after the map is read, as it depends on the number of gains: a
    // 2 by 3 grid of one plane takes 44 + 24 = 68 bytes.
    if (!hasBytesAfterSpec(kMapHeaderBytes + uint64_t{mGainMap.mValues.size()} * sizeof(float))) {
        KORVO_LOG_ERROR(kGainMapTag, "KorvoDngOpcodeGainMap error");
        ThrowBadFormat("KorvoDngOpcodeGainMap::KorvoDngOpcodeGainMap");
    }
}

KorvoDngOpcodeGainMap::KorvoDngOpcodeGainMap(const KorvoDngAreaSpec& areaSpec, KorvoDngGainMap map)
    : AreaOpcode(OpcodeId::GainMap, areaSpec), mGainMap(std::move(map)) {}

void KorvoDngOpcodeGainMap::processSelection(const Selection& selection) const {
    const KorvoDngAreaSpec& spec = selection.spec;
    withSampleType(selection.view.pixelType, [&]<typename Sample>() {
        selection.mapRows<Sample>([&](int32_t row, uint32_t plane) {
            // Planes beyond the map's take its last one.
            KorvoDngGainMapInterpolator walk(mGainMap, mapBounds_, row, spec.area.left,
                                             std::min(plane, mGainMap.mPlanes - 1));
            // The walk is copied into the row's function and changes as it advances, so each row
            // and plane needs a fresh one.
            return [walk, &spec](Sample sample, uint32_t index) mutable {
                const int32_t column = spec.area.left + static_cast<int32_t>(index * spec.colPitch);
                return fromUnit<Sample>(toUnit(sample) * walk.gainAt(column));
            };
        });
    });
}

}  // namespace korvo::dng
