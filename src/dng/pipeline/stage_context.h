// What a stage needs to know of the decode that it is part of.
#pragma once

#include <cstdint>

#include "dng/base/cancel.h"
#include "dng/base/geometry.h"

namespace korvo::dng {

class QuadrantWorkers;

// Stage 1 holds the samples as stored, stage 2 the linearised active area and stage 3 the demosaiced one.
inline constexpr uint32_t kStageRaw = 1;
inline constexpr uint32_t kStageLinear = 2;
inline constexpr uint32_t kStageDemosaiced = 3;

// The default describes a decode of the whole picture that is never cancelled.
struct StageContext {
    CancelFlags cancel;
    KorvoDngRect mRegionArea;    // the part of the active area that a region decode's images hold; else empty
    KorvoDngRect mActiveArea;    // within the raw image, as the file gives it
    KorvoDngRect mActiveBounds;  // the active area moved to the origin; empty if it is not known
    // The threads that the passes of one stage share; without them, each pass starts its own.
    QuadrantWorkers* workers = nullptr;

    bool isRegion() const { return !mRegionArea.isEmpty(); }

    // The same decode, for passes that share `quadrantWorkers`.
    StageContext sharing(QuadrantWorkers& quadrantWorkers) const {
        StageContext shared = *this;
        shared.workers = &quadrantWorkers;
        return shared;
    }

    // Where the corner of a stage's image would lie in that stage's image of the whole picture.
    KorvoDngPoint stageOrigin(uint32_t stage) const {
        if (!isRegion()) return {};
        return (stage == kStageRaw ? mRegionArea.movedBy(mActiveArea.corner()) : mRegionArea).corner();
    }

    // A region's stage image as the whole picture's would be, in that image's coordinates; the raw image is
    // taken to end at the active area.
    KorvoDngRect wholeStageBounds(uint32_t stage) const {
        return stage == kStageRaw ? mActiveArea : mActiveBounds;
    }

    // The rectangle over which gain maps and vignettes are laid when they work on an image of `imageBounds`.
    KorvoDngRect lensBounds(const KorvoDngRect& imageBounds) const {
        return mActiveBounds.isEmpty() ? imageBounds : mActiveBounds;
    }
};

}  // namespace korvo::dng
