/* Conversions from studio-range YUV 4:2:0 to RGB, by BT.601 or, with _709 in the name, BT.709.
 * Alpha is 255. They use threads from 1200 rows, and an empty size writes nothing.
 *
 * There are two ways of rounding, at most 1 apart. The row kernels round the luma and chroma terms
 * separately. The whole sum is truncated instead from NV12 and NV21 to BGRA8888, from those two to
 * RGBA8888 at odd widths, and by yuv420_to_bgra8888 when it runs on threads. */
#pragma once

#include <korvo/constants.h>

KORVO_API void nv12_to_rgba8888(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void nv12_to_rgba8888_709(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void nv12_to_bgra8888(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void nv12_to_rgb888(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void nv21_to_rgba8888(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void nv21_to_rgba8888_709(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void nv21_to_bgra8888(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void nv21_to_rgb888(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void yuv420_to_rgba8888(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void yuv420_to_rgba8888_709(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void yuv420_to_bgra8888(int width, int height, const uint8_t* src, uint8_t* dst);

/* With the Y plane and the chroma pairs in separate buffers. */
KORVO_API void y_uv_nv12_to_rgba8888(int width, int height, const uint8_t* y, const uint8_t* chroma,
                                     uint8_t* dst);
KORVO_API void _y_uv_nv12_to_rgba8888_sg(int width, int height, const uint8_t* y, const uint8_t* chroma,
                                         uint8_t* dst);
KORVO_API void _y_uv_nv12_to_rgba8888_tps(int width, int height, const uint8_t* y, const uint8_t* chroma,
                                          uint8_t* dst);
KORVO_API void y_uv_nv21_to_rgba8888(int width, int height, const uint8_t* y, const uint8_t* chroma,
                                     uint8_t* dst);
KORVO_API void _y_uv_nv21_to_rgba8888_sg(int width, int height, const uint8_t* y, const uint8_t* chroma,
                                         uint8_t* dst);
KORVO_API void _y_uv_nv21_to_rgba8888_tps(int width, int height, const uint8_t* y, const uint8_t* chroma,
                                          uint8_t* dst);

KORVO_API void _nv12_to_rgba8888_sg(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _nv12_to_rgba8888_709_sg(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _nv12_to_bgra8888_sg(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _nv12_to_rgb888_sg(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _nv21_to_rgba8888_sg(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _nv21_to_rgba8888_709_sg(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _nv21_to_bgra8888_sg(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _nv21_to_rgb888_sg(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _yuv420_to_rgba8888_sg(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _yuv420_to_rgba8888_709_sg(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _yuv420_to_bgra8888_sg(int width, int height, const uint8_t* src, uint8_t* dst);

KORVO_API void _nv12_to_rgba8888_tps(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _nv12_to_rgba8888_709_tps(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _nv12_to_bgra8888_tps(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _nv12_to_rgb888_tps(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _nv21_to_rgba8888_tps(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _nv21_to_rgba8888_709_tps(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _nv21_to_bgra8888_tps(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _nv21_to_rgb888_tps(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _yuv420_to_rgba8888_tps(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _yuv420_to_rgba8888_709_tps(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _yuv420_to_bgra8888_tps(int width, int height, const uint8_t* src, uint8_t* dst);

/* A plane-row table has four cells, each pointing to an array of row pointers. */
enum {
    KORVO_CELL_Y,       /* luma; of a pair of rows, the upper */
    KORVO_CELL_U,       /* U, or the chroma pairs */
    KORVO_CELL_V,       /* V; unused with chroma pairs */
    KORVO_CELL_LOWER_Y, /* luma of the lower row of a pair */
    KORVO_CELL_COUNT
};
typedef const uint8_t** KorvoPlaneRows[KORVO_CELL_COUNT];

/* A run of rows that starts on an even one. The task advances the output pointers and the first
 * entry of each cell. */
typedef struct YuvToRgbStrip {
    int32_t width;
    int32_t rows;
    uint8_t* out_even;
    uint8_t* out_odd;
    const uint8_t*** planes; /* a KorvoPlaneRows */
} YuvToRgbStrip;

KORVO_API void _nv12_to_rgba8888_tp(YuvToRgbStrip* strip);
KORVO_API void _nv12_to_rgba8888_709_tp(YuvToRgbStrip* strip);
KORVO_API void _nv12_to_bgra8888_tp(YuvToRgbStrip* strip);
KORVO_API void _nv12_to_rgb888_tp(YuvToRgbStrip* strip);
KORVO_API void _nv21_to_rgba8888_tp(YuvToRgbStrip* strip);
KORVO_API void _nv21_to_rgba8888_709_tp(YuvToRgbStrip* strip);
KORVO_API void _nv21_to_bgra8888_tp(YuvToRgbStrip* strip);
KORVO_API void _nv21_to_rgb888_tp(YuvToRgbStrip* strip);
KORVO_API void _yuv420_to_rgba8888_tp(YuvToRgbStrip* strip);
KORVO_API void _yuv420_to_rgba8888_709_tp(YuvToRgbStrip* strip);
KORVO_API void _yuv420_to_bgra8888_tp(YuvToRgbStrip* strip);

/* Convert the first entries of the cells into out[0] and, for two rows, out[1]. */
KORVO_API void nv12_to_rgb888_1row_neon(int width, const KorvoPlaneRows planes, uint8_t* const* out);
KORVO_API void nv12_to_rgb888_2row_neon(int width, const KorvoPlaneRows planes, uint8_t* const* out);
KORVO_API void nv12_to_rgba8888_1row_neon(int width, const KorvoPlaneRows planes, uint8_t* const* out);
KORVO_API void nv12_to_rgba8888_2row_neon(int width, const KorvoPlaneRows planes, uint8_t* const* out);
KORVO_API void nv12_to_rgba8888_709_1row_neon(int width, const KorvoPlaneRows planes, uint8_t* const* out);
KORVO_API void nv12_to_rgba8888_709_2row_neon(int width, const KorvoPlaneRows planes, uint8_t* const* out);
KORVO_API void nv21_to_rgb888_1row_neon(int width, const KorvoPlaneRows planes, uint8_t* const* out);
KORVO_API void nv21_to_rgb888_2row_neon(int width, const KorvoPlaneRows planes, uint8_t* const* out);
KORVO_API void nv21_to_rgba8888_1row_neon(int width, const KorvoPlaneRows planes, uint8_t* const* out);
KORVO_API void nv21_to_rgba8888_2row_neon(int width, const KorvoPlaneRows planes, uint8_t* const* out);
KORVO_API void nv21_to_rgba8888_709_1row_neon(int width, const KorvoPlaneRows planes, uint8_t* const* out);
KORVO_API void nv21_to_rgba8888_709_2row_neon(int width, const KorvoPlaneRows planes, uint8_t* const* out);

/* Convert entry `row + i` of the Y, U and V cells into out[i], for each i below `count`. */
KORVO_API void yuv420_to_rgba8888_row_neon(int width, const KorvoPlaneRows planes, int row,
                                           uint8_t* const* out, int count);
KORVO_API void yuv420_to_rgba8888_709_row_neon(int width, const KorvoPlaneRows planes, int row,
                                               uint8_t* const* out, int count);
KORVO_API void yuv420_to_bgra8888_row_neon(int width, const KorvoPlaneRows planes, int row,
                                           uint8_t* const* out, int count);
