/* Four-point resizing (see row_walk.h) of 4-byte and 3-byte pixels, in any channel order. */
#pragma once

#include <korvo/constants.h>
#include <korvo/imaging/row_walk.h>
#include <korvo/imaging/transform.h>

/* Uses threads from 1024 source rows. An empty source gives an output of zeros. */
KORVO_API void korvo_resize_rgba8888(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW,
                                     int dstH);
KORVO_API void korvo_resize_rgba8888_sg(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW,
                                        int dstH);
KORVO_API void korvo_resize_rgba8888_tps(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW,
                                         int dstH);

/* Resizes onto the canvas of `desc`. Writes nothing if `desc` is null, `x` exceeds the canvas
 * width, or `scaled_height` is 0 or exceeds the canvas height.
 *
 * A picture that overhangs the canvas is cut: the canvas shows the part of the whole picture that
 * falls on it, and the cut sizes are written back into `scaled_width` and `scaled_height`, with
 * `src_width` and `src_height` reduced in proportion. Only on threads does a `src_stride` below 1
 * stand for the source width. */
KORVO_API void korvo_resize_rgba8888_keep_ratio(const uint8_t* src, int srcW, int srcH,
                                                KvTransformDesc* desc);
KORVO_API void korvo_resize_rgba_keep_ratio_sg(const uint8_t* src, int srcW, int srcH, KvTransformDesc* desc);
KORVO_API void korvo_resize_rgba_keep_ratio_tps(const uint8_t* src, int srcW, int srcH,
                                                KvTransformDesc* desc);

/* 3-byte pixels, always on the calling thread. */
KORVO_API void korvo_resize_rgb888(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH);

/* Point sampling. Along an axis that shrinks by a whole factor k (rounded down) of 2 or more, it
 * takes every k-th pixel from (k + 1) / 2 on; with k = 1 the leading pixels; and when enlarging,
 * pixel i * source / output. Null pointers and empty sizes write nothing. */
KORVO_API void korvo_resize_nearest_rgba8888(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW,
                                             int dstH);

/* A run of source rows, to be added into a destination that was cleared beforehand. Neighbouring
 * strips may add into the same row and must not run at the same time. */
typedef struct ResizeStrip {
    KorvoRowWalk walk;
    int32_t src_width;
    int32_t src_height;
    int32_t src_pitch; /* pixels */
    int32_t dst_width;
    int32_t dst_height;
    int32_t x;   /* placed form: canvas pixels left of the picture */
    int32_t gap; /* placed form: canvas pixels right of it */
    int32_t strip_height;
    int64_t src_offset; /* bytes from `src` to the strip's first row */
    const uint8_t* src;
    uint8_t* dst; /* the start of the destination row that holds the picture's first row */
    int32_t rows;
    int32_t done; /* set to 1, with release ordering, when the strip is finished */
} ResizeStrip;

/* Return 1. */
KORVO_API int _resize_rgba8888_tp(ResizeStrip* strip);
KORVO_API int _resize_rgba8888_keep_ratio_tp(ResizeStrip* strip);

/* Move a copy of a strip's record on to the next strip. `rows` receives the rows passed over, or 0
 * if they lead beyond the source. */
KORVO_API void korvo_resize_rgba8888_get_pos(int srcW, int srcH, int dstW, int dstH, ResizeStrip* next);
KORVO_API void korvo_resize_rgba8888_get_pos_keep_ratio(int srcW, int srcH, int dstW, int dstH,
                                                        ResizeStrip* next);
