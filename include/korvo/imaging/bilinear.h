/* Bilinear scaling of I420, NV12, NV21, RGBA8888 and BGRA8888 images.
 *
 * Weights have 12 bits and results are truncated. Output pixel (0, 0) is source pixel (0, 0), and
 * from the last source column (row) but one onwards there is no interpolation along that axis.
 * Another format, an empty size and a lack of memory write nothing. */
#pragma once

#include <korvo/constants.h>
#include <korvo/imaging/transform.h>

/* With a `desc`, the source size, pitch, format and chroma planes come from it, and `dst` is its
 * canvas, the chroma placed at x / 2, y / 2: every chroma sample that covers a pixel of the picture is
 * written, at an odd position also the one it shares with the margin. Uses threads from 1024 output
 * rows. */
KORVO_API void kv_bilinear(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH,
                           int format, KvTransformDesc* desc);
KORVO_API void kv_bilinear_sg(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH,
                              int format, KvTransformDesc* desc);

/* Reaches a reduction of 4:1 or more by way of repeated halving. */
KORVO_API void kv_bilinear_ex(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH,
                              int format);

/* A run of output rows. */
typedef struct BilinearStrip {
    const KvTransformDesc* desc; /* or null */
    int32_t src_width;
    int32_t src_height;
    int32_t visible_width;
    int32_t visible_height;
    const uint8_t* src;
    uint8_t* dst; /* the whole canvas */
    int32_t format;
    const int32_t* xpos;  /* for each output column, its source column */
    const int32_t* xfrac; /* and the weight of the next one, in 4096ths */
    const int32_t* ypos;
    const int32_t* yfrac;
    int32_t first_row;
    int32_t end_row;
    int32_t canvas_width;
    int64_t src_pitch; /* bytes */
    int32_t bytes_per_pixel;
    int32_t trailing_column; /* the first output column that is not interpolated sideways */
    int32_t trailing_row;
    int32_t picture_width; /* the whole scaled picture, of which the canvas may show only a part */
    int32_t picture_height;
} BilinearStrip;

KORVO_API void _kv_bilinear_tp(BilinearStrip* strip);
