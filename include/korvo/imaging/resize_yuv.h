/* Four-point resizing (see row_walk.h) of YUV 4:2:0 images, on threads from 1024 source rows.
 *
 * Each chroma plane is scaled by the same rule to its own size, half the output's rounded up, so
 * that it stays in register with the luma. Every placement needs a temporary image of the picture;
 * if there is no memory for it, nothing is written. */
#pragma once

#include <korvo/constants.h>
#include <korvo/imaging/row_walk.h>
#include <korvo/imaging/transform.h>

/* One buffer to one buffer. The NV21 functions serve NV12 just as well. */
KORVO_API void korvo_resize_yuv420(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH);
KORVO_API void korvo_resize_yuv420_sg(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW,
                                      int dstH);
KORVO_API void korvo_resize_yuv420_tps(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW,
                                       int dstH);
KORVO_API void korvo_resize_nv21(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH);
KORVO_API void korvo_resize_nv21_sg(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH);
KORVO_API void korvo_resize_nv21_tps(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW,
                                     int dstH);

/* Separate planes to one buffer: I420 from three planes, semi-planar from two. */
KORVO_API void korvo_resize_y_u_v(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                                  int srcW, int srcH, int dstW, int dstH);
KORVO_API void korvo_resize_y_nv21(const uint8_t* y, const uint8_t* uv, uint8_t* dst, int srcW, int srcH,
                                   int dstW, int dstH);

/* Separate planes onto the canvas of `desc`, the chroma at x / 2, y / 2: every chroma sample that
 * covers a pixel of the picture is written, at an odd position also the one it shares with the
 * margin. Write nothing if `desc` is null, `x` or `y` exceeds the canvas size, or `scaled_height` is
 * 0. Only on threads does a `src_stride` below 1 stand for the source width. */
KORVO_API void korvo_resize_y_u_v_keep_ratio(const uint8_t* y, const uint8_t* u, const uint8_t* v, int srcW,
                                             int srcH, KvTransformDesc* desc);
KORVO_API void korvo_resize_y_nv21_keep_ratio(const uint8_t* y, const uint8_t* uv, int srcW, int srcH,
                                              KvTransformDesc* desc);

/* The forms behind the last four. With a `desc` they ignore `dst`, `dstW` and `dstH`. */
KORVO_API void korvo_resize_y_u_v_sg(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                                     int srcW, int srcH, int dstW, int dstH, KvTransformDesc* desc);
KORVO_API void korvo_resize_y_u_v_tps(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                                      int srcW, int srcH, int dstW, int dstH, KvTransformDesc* desc);
KORVO_API void korvo_resize_y_nv_sg(const uint8_t* y, const uint8_t* uv, uint8_t* dst, int srcW, int srcH,
                                    int dstW, int dstH, KvTransformDesc* desc);
KORVO_API void korvo_resize_y_nv_tps(const uint8_t* y, const uint8_t* uv, uint8_t* dst, int srcW, int srcH,
                                     int dstW, int dstH, KvTransformDesc* desc);

/* Resize, then convert to 4-byte pixels by BT.601. */
KORVO_API void korvo_resize_y_nv21_to_rgba(const uint8_t* y, const uint8_t* uv, uint8_t* dst, int srcW,
                                           int srcH, int dstW, int dstH);
KORVO_API void korvo_resize_y_nv12_to_rgba(const uint8_t* y, const uint8_t* uv, uint8_t* dst, int srcW,
                                           int srcH, int dstW, int dstH);
KORVO_API void korvo_resize_y_u_v_to_rgba(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                                          int srcW, int srcH, int dstW, int dstH);
KORVO_API void korvo_resize_y_nv21_to_bgra(const uint8_t* y, const uint8_t* uv, uint8_t* dst, int srcW,
                                           int srcH, int dstW, int dstH);
KORVO_API void korvo_resize_y_nv12_to_bgra(const uint8_t* y, const uint8_t* uv, uint8_t* dst, int srcW,
                                           int srcH, int dstW, int dstH);
KORVO_API void korvo_resize_y_u_v_to_bgra(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* dst,
                                          int srcW, int srcH, int dstW, int dstH);

/* The same onto a canvas of 4-byte pixels, opaque black around the picture. The picture is converted
 * on its own, so its pixels are the same at any position, and a canvas that cuts it off shows its crop. */
KORVO_API void korvo_resize_y_nv21_to_rgba_keep_ratio(const uint8_t* y, const uint8_t* uv, int srcW, int srcH,
                                                      KvTransformDesc* desc);
KORVO_API void korvo_resize_y_nv12_to_rgba_keep_ratio(const uint8_t* y, const uint8_t* uv, int srcW, int srcH,
                                                      KvTransformDesc* desc);
KORVO_API void korvo_resize_y_u_v_to_rgba_keep_ratio(const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                                     int srcW, int srcH, KvTransformDesc* desc);
KORVO_API void korvo_resize_y_nv21_to_bgra_keep_ratio(const uint8_t* y, const uint8_t* uv, int srcW, int srcH,
                                                      KvTransformDesc* desc);
KORVO_API void korvo_resize_y_nv12_to_bgra_keep_ratio(const uint8_t* y, const uint8_t* uv, int srcW, int srcH,
                                                      KvTransformDesc* desc);
KORVO_API void korvo_resize_y_u_v_to_bgra_keep_ratio(const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                                     int srcW, int srcH, KvTransformDesc* desc);

/* A run of luma rows and a run of chroma rows, to be added into a target that was cleared
 * beforehand. Neighbouring strips may add into the same row and must not run at the same time. */
typedef struct YuvResizeStrip {
    KorvoRowWalk luma;
    KorvoRowWalk chroma;
    int32_t src_width;
    int32_t src_height;
    int32_t src_pitch; /* of the Y plane */
    int32_t src_plane_height;
    int32_t dst_width;
    int32_t dst_height;
    int32_t strip_height;
    int64_t luma_offset;   /* bytes from the start of the Y plane to the strip's first row */
    int64_t chroma_offset; /* likewise in each chroma plane */
    const uint8_t* src;    /* the Y plane, or the whole image for the one-buffer tasks */
    uint8_t* dst;
    const uint8_t* src_u;
    const uint8_t* src_v;
    const uint8_t* src_uv;
    uint8_t* working; /* the target, a packed image of the output's size; null to use `dst` */
    int32_t luma_rows;
    int32_t chroma_rows;
    int32_t done; /* set to 1, with release ordering, when the strip is finished */
} YuvResizeStrip;

/* Return 1. */
KORVO_API int _resize_yuv420_tp(YuvResizeStrip* strip);
KORVO_API int _resize_y_u_v_tp(YuvResizeStrip* strip);
KORVO_API int _resize_nv21_tp(YuvResizeStrip* strip);
KORVO_API int _resize_y_nv21_tp(YuvResizeStrip* strip);

/* Move a copy of a strip's record on to the next strip. `luma_rows` and `chroma_rows` receive the
 * rows passed over. */
KORVO_API void korvo_resize_yuv420_get_pos(int srcW, int srcH, int dstW, int dstH, YuvResizeStrip* next);
KORVO_API void korvo_resize_nv21_get_pos(int srcW, int srcH, int dstW, int dstH, YuvResizeStrip* next);
