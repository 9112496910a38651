// The exported names of the four-point YUV resizer.
#include <korvo/imaging/resize_yuv.h>
#include <korvo/imaging/yuv_to_rgb.h>

#include "foundation/owning.h"
#include "imaging/conversion.h"
#include "imaging/four_point.h"
#include "imaging/resize_yuv.h"

namespace korvo::imaging {
namespace {

// The chroma pointers are those that packedYuv finds for tightly packed rows, which agrees with
// resizeYuv taking the width as the pitch.
YuvSource packed(const uint8_t* image, Size size, ChromaLayout layout) {
    const ConstYuvPlanes planes = packedYuv(image, size, layout);
    return {layout, image, planes.chroma[0].data, planes.chroma[1].data, size};
}

YuvSource planar(const uint8_t* y, const uint8_t* u, const uint8_t* v, Size size) {
    return {kPlanarChroma, y, u, v, size};
}

// Both chroma pointers hold the pairs; addImage takes src_uv from `u`, so that one must not be
// left out.
YuvSource paired(const uint8_t* y, const uint8_t* uv, Size size) { return {kPairedChroma, y, uv, uv, size}; }

// A descriptor wins over `dst` and `output`, which are then ignored. The result is dropped, so a
// caller of the exported functions gets no sign of a refused job except that the pixels are
// unchanged.
void resizeOrPlace(const YuvSource& source, uint8_t* dst, Size output, const KvTransformDesc* desc,
                   Threads threads) {
    if (desc != nullptr) {
        placeYuv(source, desc->dst, *desc, threads);
    } else {
        resizeYuv(source, dst, output, threads);
    }
}

// Scales in YUV and converts the result, so `convert` must read the chroma layout of `source`.
// After a failed allocation, an empty output or a refused resize it is not called, and `dst` stays
// untouched.
void resizeAndConvert(const YuvSource& source, uint8_t* dst, Size output, Converter convert) {
    const Buffer<uint8_t> yuv = Buffer<uint8_t>::uninitialized(yuvBytes(output));
    if (yuv && resizeYuv(source, yuv.data(), output, fourPointThreads(source.size.height))) {
        convert(output.width, output.height, yuv.data(), dst);
    }
}

// The picture is converted on its own and then placed, so that the margin shares no chroma with it and
// the picture's colours do not depend on the parity of its position.
void placeAndConvert(const YuvSource& source, const KvTransformDesc* desc, Converter convert) {
    if (desc == nullptr) return;
    const Placement place = Placement::of(*desc);
    // Checked before the buffers are sized. They hold the whole picture, including what falls
    // outside the canvas: 320 by 240 needs 115200 bytes of YUV and 307200 of pixels.
    if (!placesOnCanvas(place) || place.picture.empty()) return;
    const Size picture = place.picture;
    const Buffer<uint8_t> yuv = Buffer<uint8_t>::uninitialized(yuvBytes(picture));
    const Buffer<uint8_t> pixels = Buffer<uint8_t>::uninitialized(picture.area(), kRgbaBytes);
    if (!yuv || !pixels ||
        !scaleForPlacing(source, yuv.data(), *desc, fourPointThreads(source.size.height))) {
        // Whatever fails up to here leaves the canvas as it was.
        return;
    }
    convert(picture.width, picture.height, yuv.data(), pixels.data());
    // The whole canvas is blackened first and the picture pasted over it; the other way round
    // would wipe the picture.
    fillOpaqueBlack(desc->dst, place.canvas);
    // The pixel rows lie picture.width apart even where only part of them is visible.
    pastePixels(pixels.data(), picture.width, place.visible(), place, desc->dst);
}

}  // namespace

// Picks threads by the source height, not the output height, and unlike the exported functions
// built on it reports whether `dst` was written.
bool resizePackedYuv(const uint8_t* src, Size source, ChromaLayout layout, uint8_t* dst, Size output) {
    return resizeYuv(packed(src, source, layout), dst, output, fourPointThreads(source.height));
}

}  // namespace korvo::imaging

using namespace korvo::imaging;

void korvo_resize_yuv420(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH) {
    resizePackedYuv(src, {srcW, srcH}, kPlanarChroma, dst, {dstW, dstH});
}

// Does the work on the calling thread whatever the height.
void korvo_resize_yuv420_sg(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH) {
    resizeYuv(packed(src, {srcW, srcH}, kPlanarChroma), dst, {dstW, dstH}, Threads::No);
}

// Tries strips for any height; addImage falls back to the calling thread if they cannot be run.
void korvo_resize_yuv420_tps(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH) {
    resizeYuv(packed(src, {srcW, srcH}, kPlanarChroma), dst, {dstW, dstH}, Threads::Yes);
}

void korvo_resize_nv21(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH) {
    resizePackedYuv(src, {srcW, srcH}, kPairedChroma, dst, {dstW, dstH});
}

void korvo_resize_nv21_sg(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH) {
    resizeYuv(packed(src, {srcW, srcH}, kPairedChroma), dst, {dstW, dstH}, Threads::No);
}

void korvo_resize_nv21_tps(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH) {
    resizeYuv(packed(src, {srcW, srcH}, kPairedChroma), dst, {dstW, dstH}, Threads::Yes);
}

// The planes may lie apart, but their rows must be packed: luma rows are srcW bytes apart, and the
// output is one packed image of dstW by dstH.
void korvo_resize_y_u_v(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int srcW,
                        int srcH, int dstW, int dstH) {
    resizeYuv(planar(y, u, v, {srcW, srcH}), dst, {dstW, dstH}, fourPointThreads(srcH));
}

void korvo_resize_y_nv21(const uint8_t* y, const uint8_t* uv, uint8_t* dst, int srcW, int srcH, int dstW,
                         int dstH) {
    resizeYuv(paired(y, uv, {srcW, srcH}), dst, {dstW, dstH}, fourPointThreads(srcH));
}

// Draws to desc->dst, with desc->src_stride as the luma pitch. Without a descriptor, the empty
// output size makes resizeYuv return before it touches the null `dst`.
void korvo_resize_y_u_v_keep_ratio(const uint8_t* y, const uint8_t* u, const uint8_t* v, int srcW, int srcH,
                                   KvTransformDesc* desc) {
    resizeOrPlace(planar(y, u, v, {srcW, srcH}), nullptr, {}, desc, fourPointThreads(srcH));
}

void korvo_resize_y_nv21_keep_ratio(const uint8_t* y, const uint8_t* uv, int srcW, int srcH,
                                    KvTransformDesc* desc) {
    resizeOrPlace(paired(y, uv, {srcW, srcH}), nullptr, {}, desc, fourPointThreads(srcH));
}

// With a descriptor, dst, dstW and dstH are ignored. As no threads are used, lumaPitch takes
// src_stride as it stands, also below 1.
void korvo_resize_y_u_v_sg(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int srcW,
                           int srcH, int dstW, int dstH, KvTransformDesc* desc) {
    resizeOrPlace(planar(y, u, v, {srcW, srcH}), dst, {dstW, dstH}, desc, Threads::No);
}

void korvo_resize_y_nv_sg(const uint8_t* y, const uint8_t* uv, uint8_t* dst, int srcW, int srcH, int dstW,
                          int dstH, KvTransformDesc* desc) {
    resizeOrPlace(paired(y, uv, {srcW, srcH}), dst, {dstW, dstH}, desc, Threads::No);
}

// Unlike the other threaded forms, these two keep a short source on the calling thread.
void korvo_resize_y_u_v_tps(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int srcW,
                            int srcH, int dstW, int dstH, KvTransformDesc* desc) {
    resizeOrPlace(planar(y, u, v, {srcW, srcH}), dst, {dstW, dstH}, desc, fourPointThreads(srcH));
}

void korvo_resize_y_nv_tps(const uint8_t* y, const uint8_t* uv, uint8_t* dst, int srcW, int srcH, int dstW,
                           int dstH, KvTransformDesc* desc) {
    resizeOrPlace(paired(y, uv, {srcW, srcH}), dst, {dstW, dstH}, desc, fourPointThreads(srcH));
}

// The scaler treats a pair as two samples whatever their order, so the NV21 and NV12 forms differ
// only in the converter they pass.
void korvo_resize_y_nv21_to_rgba(const uint8_t* y, const uint8_t* uv, uint8_t* dst, int srcW, int srcH,
                                 int dstW, int dstH) {
    resizeAndConvert(paired(y, uv, {srcW, srcH}), dst, {dstW, dstH}, nv21_to_rgba8888);
}

void korvo_resize_y_nv12_to_rgba(const uint8_t* y, const uint8_t* uv, uint8_t* dst, int srcW, int srcH,
                                 int dstW, int dstH) {
    resizeAndConvert(paired(y, uv, {srcW, srcH}), dst, {dstW, dstH}, nv12_to_rgba8888);
}

// Planar chroma stays planar through the scaling, hence the yuv420 converter; one for pairs would
// misread the U plane.
void korvo_resize_y_u_v_to_rgba(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int srcW,
                                int srcH, int dstW, int dstH) {
    resizeAndConvert(planar(y, u, v, {srcW, srcH}), dst, {dstW, dstH}, yuv420_to_rgba8888);
}

void korvo_resize_y_nv21_to_bgra(const uint8_t* y, const uint8_t* uv, uint8_t* dst, int srcW, int srcH,
                                 int dstW, int dstH) {
    resizeAndConvert(paired(y, uv, {srcW, srcH}), dst, {dstW, dstH}, nv21_to_bgra8888);
}

void korvo_resize_y_nv12_to_bgra(const uint8_t* y, const uint8_t* uv, uint8_t* dst, int srcW, int srcH,
                                 int dstW, int dstH) {
    resizeAndConvert(paired(y, uv, {srcW, srcH}), dst, {dstW, dstH}, nv12_to_bgra8888);
}

void korvo_resize_y_u_v_to_bgra(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst, int srcW,
                                int srcH, int dstW, int dstH) {
    resizeAndConvert(planar(y, u, v, {srcW, srcH}), dst, {dstW, dstH}, yuv420_to_bgra8888);
}

// Size and position come from the descriptor, and a null one does nothing. The output goes to
// desc->dst, where the margin around the picture turns opaque black.
void korvo_resize_y_nv21_to_rgba_keep_ratio(const uint8_t* y, const uint8_t* uv, int srcW, int srcH,
                                            KvTransformDesc* desc) {
    placeAndConvert(paired(y, uv, {srcW, srcH}), desc, nv21_to_rgba8888);
}

void korvo_resize_y_nv12_to_rgba_keep_ratio(const uint8_t* y, const uint8_t* uv, int srcW, int srcH,
                                            KvTransformDesc* desc) {
    placeAndConvert(paired(y, uv, {srcW, srcH}), desc, nv12_to_rgba8888);
}

void korvo_resize_y_u_v_to_rgba_keep_ratio(const uint8_t* y, const uint8_t* u, const uint8_t* v, int srcW,
                                           int srcH, KvTransformDesc* desc) {
    placeAndConvert(planar(y, u, v, {srcW, srcH}), desc, yuv420_to_rgba8888);
}

// Differs from the RGBA form only in the converter: opaque black has the same bytes in both
// channel orders, so the margin needs no change.
void korvo_resize_y_nv21_to_bgra_keep_ratio(const uint8_t* y, const uint8_t* uv, int srcW, int srcH,
                                            KvTransformDesc* desc) {
    placeAndConvert(paired(y, uv, {srcW, srcH}), desc, nv21_to_bgra8888);
}

void korvo_resize_y_nv12_to_bgra_keep_ratio(const uint8_t* y, const uint8_t* uv, int srcW, int srcH,
                                            KvTransformDesc* desc) {
    placeAndConvert(paired(y, uv, {srcW, srcH}), desc, nv12_to_bgra8888);
}

void korvo_resize_y_u_v_to_bgra_keep_ratio(const uint8_t* y, const uint8_t* u, const uint8_t* v, int srcW,
                                           int srcH, KvTransformDesc* desc) {
    placeAndConvert(planar(y, u, v, {srcW, srcH}), desc, yuv420_to_bgra8888);
}
