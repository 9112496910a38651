/* Conversions from RGBA8888. Alpha is ignored, and an empty size writes nothing. */
#pragma once

#include <korvo/constants.h>

/* To RGB565 by dropping the low bits. Uses threads from 1200 rows. */
KORVO_API void rgba8888_to_rgb565(int width, int height, const uint8_t* src, uint16_t* dst);
KORVO_API void _rgba8888_to_rgb565_sg(int width, int height, const uint8_t* src, uint16_t* dst);
KORVO_API void _rgba8888_to_rgb565_tps(int width, int height, const uint8_t* src, uint16_t* dst);

typedef struct Rgb565Strip {
    int32_t width;
    int32_t rows;
    uint16_t* dst_row;
    const uint8_t* src_row;
} Rgb565Strip;

KORVO_API void _rgba8888_to_rgb565_tp(Rgb565Strip* strip);

/* To I420 by full-range BT.601, each chroma sample the average of 2 x 2 pixels, on the calling
 * thread. yuv420_to_rgba8888 expects studio range and so is not its inverse. */
KORVO_API void rgba8888_to_yuv420(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _rgba8888_to_yuv420_sg(int width, int height, const uint8_t* src, uint8_t* dst);

/* To NV12 and NV21 by studio-range BT.601, each chroma pair from the top left of 2 x 2 pixels. Use
 * threads from 1200 rows. */
KORVO_API void rgba8888_to_nv12(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _rgba8888_to_nv12_sg(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _rgba8888_to_nv12_tps(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void rgba8888_to_nv21(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _rgba8888_to_nv21_sg(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _rgba8888_to_nv21_tps(int width, int height, const uint8_t* src, uint8_t* dst);

/* A run of rows that starts on an even one. The task advances the three pointers. */
typedef struct RgbaToNvStrip {
    int32_t width;
    int32_t rows;
    const uint8_t* src_row;
    uint8_t* y_row;
    uint8_t* uv_row;
} RgbaToNvStrip;

KORVO_API void _rgba8888_to_nv12_tp(RgbaToNvStrip* strip);
KORVO_API void _rgba8888_to_nv21_tp(RgbaToNvStrip* strip);

/* One row in studio range: luma and the chroma of the even pixels, or luma alone. */
KORVO_API void rgba8888_to_nv12_row_neon(int width, const uint8_t* src, uint8_t* y, uint8_t* uv);
KORVO_API void rgba8888_to_nv21_row_neon(int width, const uint8_t* src, uint8_t* y, uint8_t* vu);
KORVO_API void rgba8888_to_y_row_neon(int width, const uint8_t* src, uint8_t* y);
KORVO_API void rgba8888_to_y_row_nv21_neon(int width, const uint8_t* src, uint8_t* y);

/* One row in full range: luma, and (width + 1) / 2 chroma averages of neighbouring pixels. */
KORVO_API void rgba8888_to_yuv420_row_neon(int width, const uint8_t* src, uint8_t* y, uint16_t* cb,
                                           uint16_t* cr);

/* Averages two such chroma rows into one. `width` is that of the image. */
KORVO_API void yuv420_chroma_average_neon(int width, const uint16_t* upper, const uint16_t* lower,
                                          uint8_t* out);
