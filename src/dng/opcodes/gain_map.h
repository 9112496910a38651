// The opcode that corrects lens shading with gains given on a coarse grid.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dng/opcodes/area_spec.h"

namespace korvo::dng {

// Positions are in units of the picture's height and width.
struct KorvoDngGainMap {
    // All gains start as 0.
    KorvoDngGainMap(const KorvoDngPoint& points, const KorvoDngPointReal64& spacing,
                    const KorvoDngPointReal64& origin, uint32_t planes);
    static KorvoDngGainMap getStream(KorvoDngStream& stream);

    float entry(uint32_t row, uint32_t col, uint32_t plane) const {
        return mValues[(size_t{row} * static_cast<size_t>(mPoints.h) + col) * mPlanes + plane];
    }

    KorvoDngPoint mPoints;
    KorvoDngPointReal64 mSpacing;
    KorvoDngPointReal64 mOrigin;
    uint32_t mPlanes;
    std::vector<float> mValues;
};

// Walks one plane of a map, laid over `bounds`, along a row of pixels. Gains are bilinear between the grid
// points, taken at pixel centres, and constant beyond the outermost ones.
class KorvoDngGainMapInterpolator {
public:
    KorvoDngGainMapInterpolator(const KorvoDngGainMap& map, const KorvoDngRect& bounds, int32_t row,
                                int32_t column, uint32_t plane);

    // Columns must be asked for from left to right.
    float gainAt(int32_t column) {
        while (column >= mResetColumn && column > mColumn) {
            mColumn = std::max(mResetColumn, mColumn + 1);
            ResetColumn();
        }
        return mValue + mDelta * static_cast<float>(column - mColumn);
    }

    // The gain at a column of the grid, in this row of pixels.
    float InterpolateEntry(uint32_t column) const;
    // Starts the straight segment that leads from mColumn to the next column of the grid.
    void ResetColumn();

private:
    const KorvoDngGainMap& mMap;
    double mScaleH;  // from pixel columns to the units of the map
    double mOffsetH;
    uint32_t mPlane;

    uint32_t mRow0 = 0;  // the two rows of the grid that are blended
    uint32_t mRow1 = 0;
    float mRowFraction = 0;  // the weight of mRow1

    int32_t mColumn;           // where the segment starts
    int32_t mResetColumn = 0;  // where it ends
    float mValue = 0;          // at its start
    float mDelta = 0;          // for each column
};

class KorvoDngOpcodeGainMap final : public AreaOpcode {
public:
    explicit KorvoDngOpcodeGainMap(KorvoDngStream& stream);
    KorvoDngOpcodeGainMap(const KorvoDngAreaSpec& areaSpec, KorvoDngGainMap map);

    uint32_t getBufferPixelType(uint32_t) const override { return kTypeFloat; }
    void doPrepare(const StageContext& context, const KorvoDngImage& image) override {
        mapBounds_ = context.lensBounds(image.bounds);
    }

    KorvoDngGainMap mGainMap;

private:
    void processSelection(const Selection& selection) const override;

    KorvoDngRect mapBounds_;
};

}  // namespace korvo::dng
