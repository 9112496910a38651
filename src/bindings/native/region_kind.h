// What stands behind a KvRegionHandle.
#pragma once

#include <korvo/kv.h>
#include <korvo/png.h>

#include "foundation/dec_info.h"
#include "foundation/live_handles.h"

namespace korvo {

enum class RegionKind { None, Jpeg, Png, WholeImage, Dng };

constexpr RegionKind regionKindOf(int32_t imageType) {
    switch (imageType) {
        case KORVO_IMAGE_JPEG: return RegionKind::Jpeg;
        case KORVO_IMAGE_PNG: return RegionKind::Png;
        case KORVO_IMAGE_BMP:
        case KORVO_IMAGE_GIF:
        case KORVO_IMAGE_WBMP:
        case KORVO_IMAGE_ANIMATED_GIF: return RegionKind::WholeImage;
        case KORVO_IMAGE_DNG: return RegionKind::Dng;
        default: return RegionKind::None;
    }
}

// A BMP, GIF or WBMP handle keeps its whole image in RGBA8888, and after it, where that format's own RGB565
// is not the conversion of its RGBA8888, the image as its decoder gives it in RGB565: a WBMP's white is
// 0xFFDF at its own size, and the screen around a transparent GIF image shows the transparent entry's colour.
inline bool keepsOwnRgb565(int32_t imageType, const DecInfo& info) {
    const bool isGif = imageType == KORVO_IMAGE_GIF || imageType == KORVO_IMAGE_ANIMATED_GIF;
    return imageType == KORVO_IMAGE_WBMP || (isGif && info.gifTransparent != 0);
}

// Of a JPEG or a whole-image handle, of a PNG handle, and of a DNG handle.
inline DecInfo* infoOf(const KvRegionHandle& handle) { return static_cast<DecInfo*>(handle.decoder); }
inline PngTileIndex* indexOf(const KvRegionHandle& handle) {
    return static_cast<PngTileIndex*>(handle.decoder);
}
inline KorvoDngDecoder* dngDecoderOf(const KvRegionHandle& handle) {
    return static_cast<KorvoDngDecoder*>(handle.decoder);
}

// The handle that a call is given, while it is a KvRegionHandle that has not been recycled; empty otherwise.
// A call checks its handle so before touching it, and a recycle meanwhile waits until the call has returned.
class RegionInUse : public PinOf<KvRegionHandle> {
public:
    explicit RegionInUse(const KvRegionHandle* handle) : PinOf(handle, HandleKind::RegionHandle) {}

    // The decodes of a PNG handle take turns, since its reader keeps its place in the image; the others run
    // side by side. False when the handle is recycled meanwhile.
    [[nodiscard]] bool takeTurnToDecode() { return *this && (get()->type != KORVO_IMAGE_PNG || takeTurn()); }
};

// Recycles a handle of the gallery, which holds the copy of the source bytes that the handle reads: the copy
// is freed once the handle is, and a second recycle is refused.
int recycleWithSourceCopy(KvRegionHandle* handle);

// Does not free the bytes of a memory source.
inline void releasePngIndex(PngTileIndex* index) {
    withdrawHandle(index);
    kpng_destroy_read_struct(&index->png, &index->info, nullptr);
    std::free(index);
}

}  // namespace korvo
