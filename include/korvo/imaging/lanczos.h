/* Lanczos-3 resampling of packed images in which every byte of a pixel is a channel.
 *
 * The window is 7 x 7 source pixels at every scale, edges are replicated, and output pixel (0, 0)
 * is centred on source pixel (0, 0). Empty sizes and a lack of memory write nothing. */
#pragma once

#include <korvo/constants.h>

typedef struct KvImage {
    int32_t width;
    int32_t height;
    int32_t stride; /* bytes from row to row */
    int32_t bytes_per_pixel;
    uint8_t* data;
} KvImage;

/* Uses threads when the output is high enough for two strips. */
KORVO_API void korvo_resize_lanczos(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH,
                                    int bytesPerPixel);

/* The same on the calling thread. Note the order of the arguments. */
KORVO_API void resizeLanczos(const uint8_t* src, int srcW, int srcH, uint8_t* dst, int dstW, int dstH,
                             int bytesPerPixel);

/* The same between records, which must pass checkKvImage and agree in `bytes_per_pixel`. */
KORVO_API void KvTransformLanczos(const KvImage* src, KvImage* dst);

/* Returns 1 if `image` and its data are not null, all its numbers are positive and a row of
 * `width` pixels fits in `stride` bytes, else 0; also 0 when `stride` x `height` bytes would be
 * no object's size. */
KORVO_API int checkKvImage(const KvImage* image);

enum { KORVO_LANCZOS_TABLE_SIZE = 16000 };

/* Returns the kernel sampled from 0 in steps of 1/4000, or null. Release it with free(). */
KORVO_API float* create_lanczos_lookup(void);

/* For an output coordinate at source position p, the weights of samples floor(p) - 3 onwards. */
typedef struct LanczosWeights {
    double w[7];
} LanczosWeights;

/* A run of output rows. */
typedef struct LanczosStrip {
    int32_t src_width;
    int32_t src_height;
    int32_t dst_width;
    int32_t dst_height;
    const uint8_t* src;
    uint8_t* dst; /* the strip's first row */
    int32_t bytes_per_pixel;
    int32_t first_row;
    int32_t rows;
    const float* table;
    const LanczosWeights* column_weights; /* one for each output column */
    const LanczosWeights* row_weights;    /* one for each row of the whole output */
} LanczosStrip;

KORVO_API void _resize_lanczos_tp(LanczosStrip* strip);
