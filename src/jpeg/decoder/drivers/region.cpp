// Decoding one rectangle through a child handle.
#include "jpeg/decoder/drivers/region.h"

#include <korvo/probe.h>

#include "foundation/error.h"
#include "foundation/live_handles.h"
#include "foundation/log.h"
#include "jpeg/decoder/drivers/child_handles.h"
#include "jpeg/decoder/drivers/decode.h"
#include "jpeg/decoder/setup/output_geometry.h"

namespace korvo {
namespace {

// A child copies the size that its parent has read, and reads it itself from a parent that never decoded.
bool knowsImageSize(DecInfo& info) {
    if (info.imageWidth != 0 && info.imageHeight != 0) return true;
    ParseInfo header{};
    return ZIRUDEROR_JpgParser(&info, &header) == 1 && info.imageWidth != 0 && info.imageHeight != 0;
}

bool namesSide(int given, uint32_t side, uint32_t sampleSize) {
    const int down = std::max<int>(static_cast<int>(side / sampleSize), 1);
    const int nearest = std::max(divideToNearest(side, sampleSize), 1);
    return given == down || given == nearest;
}

}  // namespace

std::optional<Size> settleRegion(DecInfo& child, Size wholePicture) {
    applyExifOrientation(child);
    const uint32_t sampleSize = child.sampleSize;
    if (!isRegionSampleSize(sampleSize) || !knowsImageSize(child)) {
        setError(KORVO_ERROR_DECODE_FAILED);
        return failAt(__func__, __LINE__, std::nullopt);
    }
    const auto namesPicture = [&](Size size) {
        return namesSide(size.width, child.imageWidth, sampleSize) &&
               namesSide(size.height, child.imageHeight, sampleSize);
    };
    const uint32_t rotation = rotationFor(child.outputFormat, child.options);
    if (namesPicture(wholePicture)) return turned(wholePicture, rotation);
    // Any other size is a canvas, on which the picture is sized and placed as a whole decode places it, and
    // the rectangle is of that picture. Turned by a quarter, the canvas could be meant either way up.
    if (!isQuarterTurn(rotation) || namesPicture(turned(wholePicture, rotation))) return wholePicture;
    setError(KORVO_ERROR_DECODE_FAILED);
    return failAt(__func__, __LINE__, std::nullopt);
}

std::optional<uint32_t> regionTurn(DecInfo& info, PixelFormat format) {
    if (!(info.options & (KORVO_OPTION_ROTATE_MASK | KORVO_OPTION_EXIF_ORIENTATION))) return 0;
    if (rotationFor(format, KORVO_OPTION_ROTATE_90) == 0) return 0;
    const DecInfoPtr child(DRAVJ_CreateTemporaryDecInfo(&info, 0, 0, 0, 0, 1));
    if (!child) return {};
    applyExifOrientation(*child);
    return rotationFor(format, child->options);
}

Rect turnedWithin(const Rect& rect, Size picture, uint32_t rotation) {
    switch (rotation & KORVO_OPTION_ROTATE_MASK) {
        case KORVO_OPTION_ROTATE_90: return {picture.height - rect.bottom(), rect.x, rect.height, rect.width};
        case KORVO_OPTION_ROTATE_180:
            return {picture.width - rect.right(), picture.height - rect.bottom(), rect.width, rect.height};
        case KORVO_OPTION_ROTATE_270: return {rect.y, picture.width - rect.right(), rect.height, rect.width};
        default: return rect;
    }
}

}  // namespace korvo

using namespace korvo;

DecInfo* ZIRUDEROR_CreateRegionDecoderInstance(DecInfo* info, int32_t x, int32_t y, int32_t regionWidth,
                                               int32_t regionHeight, int32_t sampleSize) {
    return DRAVJ_CreateTemporaryDecInfo(info, x, y, regionWidth, regionHeight, sampleSize);
}

int ZIRUDEROR_DecodeRegionBase(DecInfo* instance, void* output, int32_t width, int32_t height) {
    const SharedIndexInUse use(instance);
    if (!use || !output) return 0;
    const std::optional<Size> canvas = settleRegion(*instance, {width, height});
    const bool decoded = canvas && !isCancelled(*instance) &&
                         ZIRUDEROR_DecodeJPEG(instance, output, canvas->width, canvas->height);
    forgetSharedIndex(*instance);
    return decoded;
}

int ZIRUDEROR_DecodeRegion(DecInfo* info, void* output, int32_t width, int32_t height, int32_t x, int32_t y,
                           int32_t regionWidth, int32_t regionHeight, int32_t sampleSize) {
    if (!output) return 0;
    // The child reads the index of its parent, which a destroy on another thread leaves until it is done.
    const Pin parent(info, HandleKind::DecInfo);
    if (!parent) return 0;
    const DecInfoPtr child(DRAVJ_CreateTemporaryDecInfo(info, x, y, regionWidth, regionHeight, sampleSize));
    return ZIRUDEROR_DecodeRegionBase(child.get(), output, width, height);
}
