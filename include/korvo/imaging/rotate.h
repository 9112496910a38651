/* Rotation in place by quarter turns. */
#pragma once

#include <korvo/constants.h>

/* Turns the image clockwise by 90, 180 or 270 degrees; after 90 or 270 the buffer holds an image
 * `height` wide and `width` high. `format` is any 4-byte or RGB565 PixelFormat, I420, NV12 or
 * NV21. Needs one temporary image, and uses threads above 512 rows.
 *
 * Returns 1, or 0 with the buffer untouched: for a null buffer, an empty size or another angle,
 * and, with a line in the log, for another format or a lack of memory. */
KORVO_API int korvo_rotate(uint8_t* buf, int width, int height, int format, int degrees);

/* The same for a fixed angle. An empty image counts as rotated. */
KORVO_API int korvo_rotate_90(uint8_t* buf, int width, int height, int format);
KORVO_API int korvo_rotate_180(uint8_t* buf, int width, int height, int format);
KORVO_API int korvo_rotate_270(uint8_t* buf, int width, int height, int format);

/* The same on threads, whatever the height. */
KORVO_API int korvo_fast_rotate(uint8_t* buf, int width, int height, int format, int degrees);

/* The same for 4-byte pixels on the calling thread, without a result. */
KORVO_API void korvo_rotate_8888_neon(uint8_t* buf, int width, int height, int degrees);

/* Rows of `src`, with their chroma, to be put in their rotated places in `dst`. */
typedef struct RotateStrip {
    const uint8_t* src;
    uint8_t* dst;
    int32_t width; /* of the whole source */
    int32_t height;
    int32_t first_row;
    int32_t rows;
    int32_t format;
} RotateStrip;

/* A null strip does nothing. */
KORVO_API void _korvo_rotate_90(RotateStrip* strip);
KORVO_API void _korvo_rotate_180(RotateStrip* strip);
KORVO_API void _korvo_rotate_270(RotateStrip* strip);
