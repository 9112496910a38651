// Stage 2: from stored samples to values proportional to light, with black at 0 and white at full scale.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "dng/base/rational.h"
#include "dng/container/ifd.h"
#include "dng/container/stream.h"
#include "dng/pipeline/image.h"
#include "dng/pipeline/plane_linearizer.h"
#include "dng/pipeline/stage_context.h"

namespace korvo::dng {

class KorvoDngLinearizationInfo {
public:
    static constexpr uint32_t kFinestBlackDenom = 256;

    void parse(KorvoDngStream& stream, const KorvoDngIFD& ifd);
    // Picks the finest denominator that suits the black levels and deltas, and rounds them to its multiples.
    void doRoundBlacks();
    // Without an active area, all of the stage-1 image is active.
    void postParse(const KorvoDngImage& stage1);

    KorvoDngUrational getBlackLevel(uint32_t row, uint32_t col, uint32_t plane) const;
    KorvoDngSrational getRowBlack(uint32_t row) const;
    KorvoDngSrational getColumnBlack(uint32_t col) const;
    // The largest sum of a pattern entry and the deltas that can meet it.
    double getMaxBlackLevel(uint32_t plane) const;

    // Fills `dst`, an image at the origin with the planes of `src`, from the active area of `src`. It is
    // 16-bit or float, and float if `src` is. These answer false if the decode was cancelled.
    bool doLinearize(const StageContext& context, const KorvoDngImage& src, KorvoDngImage& dst);
    bool linearizeImage(const StageContext& context, const KorvoDngImage& src, KorvoDngImage& dst);
    bool linearizePlane(const StageContext& context, const KorvoDngImage& src, KorvoDngImage& dst,
                        uint32_t plane);

    // The steps of linearizePlane. Once a plane is prepared, threads may perform disjoint areas at once.
    void prepareLinearizePlane(const StageContext& context, const KorvoDngImage& src,
                               const KorvoDngImage& dst, uint32_t plane);
    bool performLinearizePlane(const StageContext& context, const KorvoDngPixelBuffer& src,
                               const KorvoDngPixelBuffer& dst, uint32_t plane,
                               const KorvoDngRect& area) const;
    // The same for images; without an area, all of `dst`.
    bool performLinearizePlane(const StageContext& context, const KorvoDngImage& src, KorvoDngImage& dst,
                               uint32_t plane, const std::optional<KorvoDngRect>& area = {}) const {
        return performLinearizePlane(context, src.view, dst.view, plane, area.value_or(dst.bounds));
    }
    // Forgets the prepared plane.
    void initializeVar() { prepared_.reset(); }

    KorvoDngRect mActiveArea;
    std::array<KorvoDngRect, kMaxMaskedAreas> mMaskedArea{};
    uint32_t mMaskedAreaCount = 0;

    std::vector<uint16_t> mLinearizationTable;
    uint32_t mBlackLevelRepeatRows = 1;  // at most kMaxBlackPattern
    uint32_t mBlackLevelRepeatCols = 1;
    std::vector<double> mBlackDeltaH;  // for each column of the active area; missing ones count as 0
    std::vector<double> mBlackDeltaV;  // for each row
    uint32_t mBlackDenom = kFinestBlackDenom;
    BlackLevels mBlackLevel{};
    std::array<double, kMaxSamplesPerPixel> mWhiteLevel = {UINT16_MAX, UINT16_MAX, UINT16_MAX, UINT16_MAX};

private:
    PlaneBlacks blacksOf(uint32_t plane, const KorvoDngRect& area, uint32_t srcType) const;

    std::optional<PlaneLinearizer> prepared_;
};

}  // namespace korvo::dng
