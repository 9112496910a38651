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
 * Returns 1, or 0 with `dst` untouched and `debug_DravCodecError` set: to 15 for a null pointer, 9
 * for an unknown mode, 12 for an overlay that does not lie wholly inside the destination. */
KORVO_API int ZIRUDEROR_CODEC_Blend(const uint8_t* overlay, uint8_t* dst, int ovW, int ovH, int dstW,
                                    int dstH, int x, int y, int mode);
