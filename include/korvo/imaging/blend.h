/* Alpha blending of an overlay into an image. */
#pragma once

#include <korvo/constants.h>

/* Blend modes. These are not PixelFormat codes. */
enum {
    KORVO_BLEND_RGBA8888_OVER_RGB888 = 5, /* three colour bytes and alpha, over three colour bytes */
    KORVO_BLEND_RGBA5658_OVER_RGB565 = 6  /* little-endian RGB565 and alpha, over RGB565 */
};

/* Blends `overlay` into `dst` with its top left pixel at (x, y). Alpha 0 keeps the destination and
 * 255 replaces it.
 *
 * Returns 1, or 0 with `dst` untouched and a KORVO_CODEC_ERROR_ code in debug_DravCodecError: NULL_ARGUMENT,
 * BLEND_DESTINATION for an unknown mode, or SIZE for an overlay that is not wholly inside `dst`. */
KORVO_API int ZIRUDEROR_CODEC_Blend(const uint8_t* overlay, uint8_t* dst, int ovW, int ovH, int dstW,
                                    int dstH, int x, int y, int mode);
