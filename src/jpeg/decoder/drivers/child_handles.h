// Child handles: each decodes one rectangle of its parent's image, with a source and a decoder of its own.
#pragma once

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

// A child that shares the parent's region index, if it has one; null on failure. Any thread may make one.
DecInfoPtr makeChild(DecInfo& parent, const Rect& region, uint32_t sampleSize);

// Makes the handle decode only `region`.
void setRegion(DecInfo& info, const Rect& region, uint32_t sampleSize);

// Ends a child's use of its parent's index. A handle that owns its index keeps it.
inline void forgetSharedIndex(DecInfo& info) {
    if (info.keptDecoder && info.keptDecoder->owner != &info) info.keptDecoder = nullptr;
}

// A region instance in use, and the parent whose index it shares, if any, which a destroy on another thread
// then leaves until the decode is done. Empty when the instance is not live, or its parent has released that
// index meanwhile.
class SharedIndexInUse {
public:
    explicit SharedIndexInUse(const DecInfo* instance);

    explicit operator bool() const { return instance_ && (!sharesIndex_ || parent_); }

private:
    DecInfoInUse instance_;
    bool sharesIndex_;
    DecInfoInUse parent_;
};

// makeChild, refusing a stdio source, whose one position its children would disturb.
KORVO_API DecInfo* DRAVJ_CreateTemporaryDecInfo(DecInfo* parent, int32_t x, int32_t y, int32_t width,
                                                int32_t height, int32_t sampleSize);
// A child over another source of the same image, without a rectangle.
KORVO_API DecInfo* DRAVJ_CreateTemporaryDecInfoWithIIO(DecInfo* parent, InputSourceType sourceType,
                                                       const void* pathOrBuffer, int32_t size);

}  // namespace korvo
