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

// A BMP, GIF or WBMP handle keeps its whole image in RGBA8888 only. Its RGB565 is the conversion of that,
// except in two formats whose decoders give their own.
enum class OwnRgb565 {
    None,
    // A WBMP's white is 0xFFDF at its own size, five bits of green like the others.
    FiveBitWhite,
    // The screen around a transparent GIF image shows the transparent entry's colour where its transparent
    // pixels are 0. Only the decoder knows which is which, so the handle decodes the image in RGB565 when a
    // region first asks for it.
    Decoded,
};

inline OwnRgb565 ownRgb565Of(int32_t imageType, const DecInfo& info) {
    const bool isGif = imageType == KORVO_IMAGE_GIF || imageType == KORVO_IMAGE_ANIMATED_GIF;
    if (imageType == KORVO_IMAGE_WBMP) return OwnRgb565::FiveBitWhite;
    return isGif && info.gifTransparent != 0 ? OwnRgb565::Decoded : OwnRgb565::None;
}

// The whole image of a handle whose RGB565 is Decoded, as its decoder gives it in RGB565: made by the first
// call, on whichever thread, and kept until the handle is recycled. Null when it cannot be made, or when the
// image read from the source has other opaque pixels than the handle's RGBA8888 one.
const uint16_t* decodedRgb565Of(const KvRegionHandle& handle);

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
