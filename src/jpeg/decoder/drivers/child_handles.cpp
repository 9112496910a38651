/*
 * Makes child decode handles. A copy of the parent, or a new handle over another source, passes
 * through adopt(), which hands on the parent's image facts and region index and links the two;
 * makeChild() then adds the rectangle. SharedIndexInUse serves the decoding side, holding a child
 * and the parent whose kept decoder it borrows.
 */
#include "jpeg/decoder/drivers/child_handles.h"

#include "foundation/dec_info.h"
#include "foundation/error.h"

namespace korvo {
namespace {

DecInfoPtr adopt(DecInfo& parent, DecInfoPtr child) {
    if (!child) return nullptr;
    child->imageWidth = parent.imageWidth;
    child->imageHeight = parent.imageHeight;
    child->outputWidth = parent.outputWidth;
    child->outputHeight = parent.outputHeight;
    child->imageType = parent.imageType;
    child->jpegOffset = parent.jpegOffset;
    child->regionFlag = 1;
    // Only the pointer is borrowed: the child is not the decoder's owner, which is how
    // forgetSharedIndex() knows to drop it.
    if (parent.options & KORVO_OPTION_KEEP_DECODER) child->keptDecoder = parent.keptDecoder;
    if (parent.regionMapCell && *parent.regionMapCell != 0) {
        // The child gets a cell of its own holding the same value, so neither handle depends on
        // the other's allocation.
        child->regionMapCell = allocateRecord<uint32_t>().release();
        if (!child->regionMapCell) return failWith(KORVO_ERROR_OUT_OF_MEMORY, nullptr);
        *child->regionMapCell = *parent.regionMapCell;
    } else {
        // An index of its own would serve one decode, and then be lost.
        child->options &= ~KORVO_OPTION_KEEP_DECODER;
    }
    linkChild(parent, *child);
    return child;
}

}  // namespace

// The parent is looked up before anything of it is read: it may have been destroyed, or have released its
// index, since the instance was made.
SharedIndexInUse::SharedIndexInUse(const DecInfo* instance)
    : instance_(instance),
      sharesIndex_(instance_ && instance->keptDecoder && instance->parent),
      parent_(sharesIndex_ ? instance->parent : nullptr) {
    // A parent that is live but now holds another index, or none, counts as gone, and the object
    // then tests false.
    if (parent_ && parent_->keptDecoder != instance->keptDecoder) parent_.reset();
}

DecInfoPtr makeChild(DecInfo& parent, const Rect& region, uint32_t sampleSize) {
    DecInfoPtr child = adopt(parent, duplicateDecInfo(parent));
    if (child) setRegion(*child, region, sampleSize);
    return child;
}

void setRegion(DecInfo& info, const Rect& region, uint32_t sampleSize) {
    info.regionFlag = 1;
    info.regionX = region.x;
    info.regionY = region.y;
    info.regionWidth = region.width;
    info.regionHeight = region.height;
    info.sampleSize = sampleSize;
}

DecInfo* DRAVJ_CreateTemporaryDecInfo(DecInfo* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                      int32_t sampleSize) {
    const DecInfoInUse use(parent);
    // The liveness test comes first, so that nothing is read through a dead or null parent.
    if (!use || !parent->source || parent->source->type == KORVO_SOURCE_STDIO) return nullptr;
    return makeChild(*parent, {x, y, width, height}, sampleSize).release();
}

DecInfo* DRAVJ_CreateTemporaryDecInfoWithIIO(DecInfo* parent, InputSourceType sourceType,
                                             const void* pathOrBuffer, int32_t size) {
    if (!parent) return nullptr;
    DecInfoPtr child(
        ZIRUDEROR_CreateDecInfo(sourceType, pathOrBuffer, size, parent->outputFormat, parent->options));
    return adopt(*parent, std::move(child)).release();
}

}  // namespace korvo
