// Decoding one rectangle through a child handle.
#include "foundation/dec_info.h"
#include "foundation/live_handles.h"
#include "jpeg/decoder/drivers/child_handles.h"

using namespace korvo;

DecInfo* ZIRUDEROR_CreateRegionDecoderInstance(DecInfo* info, int32_t x, int32_t y, int32_t regionWidth,
                                               int32_t regionHeight, int32_t sampleSize) {
    return DRAVJ_CreateTemporaryDecInfo(info, x, y, regionWidth, regionHeight, sampleSize);
}

int ZIRUDEROR_DecodeRegionBase(DecInfo* instance, void* output, int32_t width, int32_t height) {
    const SharedIndexInUse use(instance);
    if (!use || !output) return 0;
    const bool decoded = isRegionSampleSize(instance->sampleSize) && !isCancelled(*instance) &&
                         ZIRUDEROR_DecodeJPEG(instance, output, width, height);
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
