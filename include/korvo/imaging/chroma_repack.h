/* Conversions between the YUV 4:2:0 layouts. They use threads above 2048 x 2048 pixels, and an
 * empty size writes nothing. */
#pragma once

#include <korvo/constants.h>

/* NV12 to NV21, and NV21 to NV12. */
KORVO_API void yuv_nv_reverse(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _yuv_nv_reverse_sg(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _yuv_nv_reverse_tps(int width, int height, const uint8_t* src, uint8_t* dst);

/* I420 to NV12 and to NV21. */
KORVO_API void yuv420_to_nv12(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _yuv420_to_nv12_sg(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _yuv420_to_nv12_tps(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void yuv420_to_nv21(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _yuv420_to_nv21_sg(int width, int height, const uint8_t* src, uint8_t* dst);
KORVO_API void _yuv420_to_nv21_tps(int width, int height, const uint8_t* src, uint8_t* dst);

typedef struct ChromaSwapStrip {
    int32_t pairs;
    uint8_t* dest;
    const uint8_t* source;
} ChromaSwapStrip;

/* Copies the pairs with their two bytes exchanged. */
KORVO_API void _swap_uv(ChromaSwapStrip* strip);

typedef struct ChromaInterleaveStrip {
    int32_t samples; /* from each plane */
    uint8_t* dest;
    const uint8_t* first;
    const uint8_t* second;
} ChromaInterleaveStrip;

/* Makes pairs of a byte of `first` and a byte of `second`. */
KORVO_API void _interleave_uv(ChromaInterleaveStrip* strip);
