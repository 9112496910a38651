// Scale, place, convert and rotate in one call.
#include <korvo/imaging.h>

#include "foundation/owning.h"
#include "imaging/bilinear.h"
#include "imaging/conversion.h"
#include "imaging/placement.h"

namespace korvo::imaging {
namespace {

struct Conversion {
    int from;
    int to;
    Converter bt601;
    Converter bt709 = bt601;
};

constexpr Conversion kConversions[] = {
    {KORVO_PIXEL_RGBA8888, KORVO_PIXEL_I420, rgba8888_to_yuv420},
    {KORVO_PIXEL_RGBA8888, KORVO_PIXEL_NV21, rgba8888_to_nv21},
    {KORVO_PIXEL_RGBA8888, KORVO_PIXEL_NV12, rgba8888_to_nv12},
    {KORVO_PIXEL_I420, KORVO_PIXEL_RGBA8888, yuv420_to_rgba8888, yuv420_to_rgba8888_709},
    {KORVO_PIXEL_NV21, KORVO_PIXEL_RGBA8888, nv21_to_rgba8888, nv21_to_rgba8888_709},
    {KORVO_PIXEL_NV12, KORVO_PIXEL_RGBA8888, nv12_to_rgba8888, nv12_to_rgba8888_709},
    {KORVO_PIXEL_I420, KORVO_PIXEL_NV21, yuv420_to_nv21},
    {KORVO_PIXEL_I420, KORVO_PIXEL_NV12, yuv420_to_nv12},
};

// Null if there is none.
Converter converterFor(const KvTransformDesc& desc) {
    for (const Conversion& conversion : kConversions) {
        if (conversion.from == desc.src_format && conversion.to == desc.dst_format) {
            return desc.bt709 != 0 ? conversion.bt709 : conversion.bt601;
        }
    }
    return nullptr;
}

bool scaleOnto(uint8_t* canvas, const KvTransformDesc& desc) {
    return scaleBilinear(desc.src, canvas, {desc.src_width, desc.src_height},
                         {desc.scaled_width, desc.scaled_height}, desc.src_format, &desc);
}

// A pair of formats that the scaler and the converters cannot draw would leave the caller's canvas as it
// was, so it is refused rather than answered as drawn.
bool canDraw(const KvTransformDesc& desc) {
    if (desc.src_format == desc.dst_format) return isBilinearFormat(desc.src_format);
    return converterFor(desc) != nullptr;
}

// The picture of a YUV source is converted to 4-byte pixels on its own and then placed, so that the margin
// shares no chroma with it and its colours depend neither on its position nor on a cut. Only the rows
// that show are scaled and converted, at the picture's whole width, as the rounding of a conversion
// depends on its width. The margin is opaque black, which is also what the cleared canvas converts to.
bool drawPixelsFromYuv(const KvTransformDesc& desc, Converter convert) {
    const Placement place = Placement::of(desc);
    const Size visible = place.visible();
    if (visible.empty()) {
        fillOpaqueBlack(desc.dst, place.canvas);
        return true;
    }
    const Size rows{place.picture.width, visible.height};
    KvTransformDesc alone = desc;
    alone.canvas_width = rows.width;
    alone.canvas_height = rows.height;
    alone.x = alone.y = 0;
    const Buffer<uint8_t> yuv = Buffer<uint8_t>::uninitialized(yuvBytes(rows));
    const Buffer<uint8_t> pixels = Buffer<uint8_t>::uninitialized(rows.area(), kRgbaBytes);
    if (!yuv || !pixels || !scaleOnto(yuv.data(), alone)) return false;
    convert(rows.width, rows.height, yuv.data(), pixels.data());
    fillOpaqueBlack(desc.dst, place.canvas);
    pastePixels(pixels.data(), rows.width, visible, place, desc.dst);
    return true;
}

// Fails only for lack of memory.
bool draw(const KvTransformDesc& desc, Size canvas, uint64_t canvasBytes) {
    if (desc.src_format == desc.dst_format) return scaleOnto(desc.dst, desc);
    const Converter convert = converterFor(desc);
    if (chromaLayoutOf(desc.src_format) && !chromaLayoutOf(desc.dst_format)) {
        return drawPixelsFromYuv(desc, convert);
    }
    const Buffer<uint8_t> scaled = Buffer<uint8_t>::uninitialized(canvasBytes);
    if (!scaled || !scaleOnto(scaled.data(), desc)) return false;
    convert(canvas.width, canvas.height, scaled.data(), desc.dst);
    return true;
}

bool transform(const KvTransformDesc& desc) {
    const Placement place = Placement::of(desc);
    const Size canvas = place.canvas;
    const bool yuvSource = chromaLayoutOf(desc.src_format).has_value();
    if (!place.valid() || place.picture.empty() || Size{desc.src_width, desc.src_height}.empty() ||
        (canvas.empty() && !yuvSource) || !canDraw(desc)) {
        return false;
    }
    if (!draw(desc, canvas, yuvSource ? yuvBytes(canvas) : canvas.area() * kRgbaBytes)) return false;
    if (desc.rotation != 0) {
        korvo_rotate(desc.dst, canvas.width, canvas.height, desc.dst_format, desc.rotation);
    }
    return true;
}

}  // namespace
}  // namespace korvo::imaging

uint32_t korvo_image_transform(KvTransformDesc* desc) {
    return desc != nullptr && korvo::imaging::transform(*desc);
}
