// Small conversions for camera code that prepares or previews what it encodes. The encoder does not use them.
// Rows are packed, and chroma planes round their sides up.
#pragma once

#include <korvo/api.h>

#include <array>

// Unpacks `count` words that hold Y, Cb and Cr in bits 22..29, 12..19 and 2..9. The chroma comes from every
// second word, and is left out if `cb` or `cr` is null, as on the odd rows of a 4:2:0 picture.
KORVO_API void __rav_jpeg_enc_write_yuv_to_yuv420(const uint32_t* words, int count, uint8_t* y, uint8_t* cb,
                                                  uint8_t* cr);

// Scales YUYV down to I420. A sample is the mean of the four source samples that lie one and three quarters
// of the way across and down it. Returns 0 for a null picture, an empty one, or an enlargement.
KORVO_API int __rav_jpeg_enc_down_scale_yuv422(const uint8_t* yuyv, int sourceWidth, int sourceHeight,
                                               uint8_t* i420, int width, int height);

// 4:2:0 to RGB565, from three planes or from Y and a plane of Cb, Cr pairs.
KORVO_API void rav_LumYUV420toRGB565(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint16_t* rgb565,
                                     int width, int height);
KORVO_API void rav_LumPYV0420toRGB565(const uint8_t* y, const uint8_t* chromaPairs, uint16_t* rgb565,
                                      int width, int height);

// Their tables, by the JFIF equations: the level of each luma sample (JFIF uses the full range, so it is the
// sample itself), and what each chroma sample adds to red, blue and green.
KORVO_API const std::array<int16_t, 256> rav_EnRangeTalbe;
KORVO_API const std::array<int16_t, 256> rav_EnCrrTab;
KORVO_API const std::array<int16_t, 256> rav_EnCbbTab;
KORVO_API const std::array<int16_t, 256> rav_EnCrgTab;
KORVO_API const std::array<int16_t, 256> rav_EnCbgTab;
