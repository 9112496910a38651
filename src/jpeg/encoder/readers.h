// Each reader fills the components' sample rows with the next iMCU row of input, repeats the last column and
// row out to whole blocks, and advances the input position. It returns 0 if the encoder has no input, no row
// left, or other sampling factors than the reader gives.
#pragma once

#include <korvo/jpeg_encode_advanced.h>

// Planes of any sampling, and gray.
KORVO_API int __rav_jpeg_enc_get_raw_data(JEInfo* encoder);

// NV21 and NV12.
KORVO_API int __rav_jpeg_enc_get_raw_yuv420_nv21_data(JEInfo* encoder);

KORVO_API int __rav_jpeg_enc_get_raw_rgb565_data(JEInfo* encoder);
KORVO_API int __rav_jpeg_enc_get_raw_rgb888_data(JEInfo* encoder);
KORVO_API int __rav_jpeg_enc_get_raw_rgba8888_data(JEInfo* encoder);
KORVO_API int __rav_jpeg_enc_get_raw_bgra8888_data(JEInfo* encoder);

// YUYV groups. The first two give 4:2:2; the last gives 4:2:0, from the chroma of the even rows.
KORVO_API int __rav_jpeg_enc_get_raw_yuyv_data(JEInfo* encoder);
KORVO_API int __rav_jpeg_enc_get_raw_lumaview422_data_for_yuv422(JEInfo* encoder);
KORVO_API int __rav_jpeg_enc_get_raw_lumaview422_data(JEInfo* encoder);
