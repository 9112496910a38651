/* The parameter block that the Kv decoding calls, the region decoders and the DNG interface share. */
#pragma once

#include <korvo/api.h>

struct DngInstance;

/* The caller zeroes the block and sets the request fields; the callee fills in what it finds. The block owns
 * nothing. */
typedef struct KvDecodeParam {
    /* What a cancel call reaches: the record of the decode that is running (a DecInfo, or a decInfo for
     * DNG; null again once the decode returns), or the decoder of a region instance that was just created.
     * Written for the caller, who may clear it; cancel calls do not read it. */
    void* activeHandle;
    struct DngInstance* dngInstance; /* out: the record of a DNG region instance */
    int32_t width;                   /* out: the size before any scaling */
    int32_t height;
    int32_t sampleSize;  /* in: the divisor of both sides */
    int32_t colorFormat; /* in: KORVO_PIXEL_RGBA8888 or KORVO_PIXEL_RGB565 */
    int32_t boundsOnly;  /* in: nonzero reports the size and decodes nothing */
    int32_t imageType;   /* out: an ImageTypeCode; 0 for DNG */
    void* wholeImage;    /* out: a BMP, GIF or WBMP region instance's whole image, width x height in
                          * RGBA8888 and nothing more: a WBMP's or a transparent GIF's own RGB565 (see
                          * kv.h) is not kept in it. */
    int32_t reserved[4];
    int32_t noiseReductionRounds; /* in: DNG only */
    int32_t dngResult;            /* out: the result code of KDngDecodeBuffer */
} KvDecodeParam;
