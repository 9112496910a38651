/* The description of a scale-and-place job, and the one-call pipeline that runs it. */
#pragma once

#include <korvo/constants.h>

/* A source image, the size to scale it to, and where it goes on a larger canvas. The caller fills
 * every field. The canvas is cleared first (to 0, chroma to 128); whatever would fall right of it
 * or below it is left out. A negative position or size is refused and nothing is written, and so is
 * a `src_stride` between 0 and the width of the source that is read, or a negative one where it does
 * not stand for the width. */
typedef struct KvTransformDesc {
    /* The source. */
    const uint8_t* src;    /* pixels, or the Y plane */
    const uint8_t* src_uv; /* chroma pairs of NV12 or NV21; pitch: src_stride rounded up to even */
    const uint8_t* src_u;  /* U plane of I420; pitch: (src_stride + 1) / 2 */
    const uint8_t* src_v;  /* V plane of I420 */
    int32_t src_width;
    int32_t src_height;
    int32_t src_stride;       /* pixels from row to row; 0 reads every row as the first */
    int32_t src_plane_height; /* rows of the Y plane; no result depends on it */
    int32_t src_format;       /* a PixelFormat */

    /* The canvas, packed, and the scaled image on it. */
    uint8_t* dst;
    int32_t scaled_width;
    int32_t scaled_height;
    int32_t canvas_width;
    int32_t canvas_height;
    int32_t x;
    int32_t y;

    /* Read by korvo_image_transform only. */
    int32_t dst_format; /* a PixelFormat */
    int32_t rotation;   /* clockwise degrees: 0, 90, 180 or 270 */
    int32_t bt709;      /* non-zero: YUV becomes RGBA by BT.709 rather than BT.601 */
} KvTransformDesc;

/* Scales the source onto the canvas with kv_bilinear, converts the canvas to `dst_format` and
 * rotates it in place. From YUV to 4-byte pixels the picture is converted on its own and placed on
 * opaque black, so that the margin takes none of its colour and its pixels are the same at any
 * position.
 *
 * The source format is one that kv_bilinear scales. Conversions exist from RGBA8888 to I420, NV12
 * and NV21, from those three to RGBA8888, and from I420 to NV12 and NV21.
 *
 * Returns 0, with `dst` untouched, for a null record, an empty source or scaled size, a source
 * stride that its rows do not fit, an empty canvas of 4-byte pixels, a pair of formats that it
 * cannot draw or a lack of memory to draw; otherwise 1. The rotation reports nothing: for another
 * angle, or without memory for its temporary image, `dst` stays unrotated. */
KORVO_API uint32_t korvo_image_transform(KvTransformDesc* desc);
