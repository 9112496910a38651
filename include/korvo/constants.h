/* The codes that all API families share: pixel formats, options, image types and errors. */
#pragma once

#include <korvo/api.h>

/* Pixel formats. Each operation accepts its own subset. Rows are packed, without padding, and subsampled
 * chroma planes round their sides up. A JPEG decoded into a format with half-width chroma gives each sample
 * the mean, rounded down, of the chroma of the two pixels it covers, wherever the source has chroma for
 * each pixel; a sample of half-height chroma is that of the first of its two rows. */
typedef uint32_t PixelFormat;
enum {
    KORVO_PIXEL_RGB565 = 0,       /* 16-bit words, red in the top five bits */
    KORVO_PIXEL_RGB888 = 1,       /* bytes R, G, B */
    KORVO_PIXEL_I420 = 2,         /* planes Y, Cb, Cr; chroma at half width and half height */
    KORVO_PIXEL_I422 = 3,         /* planes Y, Cb, Cr; chroma at half width */
    KORVO_PIXEL_GRAY8 = 4,        /* one byte of luminance */
    KORVO_PIXEL_ARGB8888 = 5,     /* four bytes, alpha first */
    KORVO_PIXEL_RGB565_ALPHA = 6, /* an RGB565 word, then 0xFF; only BMP is decoded to it */
    KORVO_PIXEL_RGBA8888 = 7,     /* bytes R, G, B, A */
    KORVO_PIXEL_BGRA8888 = 8,     /* bytes B, G, R, A */
    KORVO_PIXEL_RGB565_ALT = 9,   /* a second code for RGB565 */
    KORVO_PIXEL_INDEX8 = 13,      /* one byte of palette index */
    KORVO_PIXEL_I440 = 14,        /* planes Y, Cb, Cr; chroma at half height */
    KORVO_PIXEL_I444 = 15,        /* planes Y, Cb, Cr at full size */
    KORVO_PIXEL_YUYV = 17,        /* bytes Y0, Cb, Y1, Cr for each two pixels */
    KORVO_PIXEL_NV21 = 18,        /* plane Y, then Cr, Cb pairs at half width and half height */
    KORVO_PIXEL_NV12 = 19         /* plane Y, then Cb, Cr pairs at half width and half height */
};

/* Option flags of a DecInfo. */
enum {
    KORVO_OPTION_STRIPS = 0x1, /* set by the strip decoder itself */
    /* The strip decoder reads the embedded thumbnail. Reduced to between half and its full size with a side
     * of 100 or more, it is sampled by nearest pixel: 27 to 28 dB from a bilinear reduction in our measure,
     * where a whole decode of it gives 31 to 35. At its size, its half, its quarter and so on, or with both
     * sides below 100, it is that whole decode. */
    KORVO_OPTION_STRIP_THUMBNAIL = 0x2,
    KORVO_OPTION_STRIP_MASK = 0x3,

    KORVO_OPTION_ROTATE_90 = 0x4, /* clockwise; 90 and 270 exchange the output's width and height */
    KORVO_OPTION_ROTATE_180 = 0x8,
    KORVO_OPTION_ROTATE_270 = 0xC,
    KORVO_OPTION_ROTATE_MASK = 0xC,

    /* Only STRETCH enlarges: the others leave a smaller image at its own size */
    KORVO_OPTION_FIT_CENTERED = 0x000, /* fit inside the requested size, in its centre */
    KORVO_OPTION_FIT_TIGHT = 0x100,    /* fit inside it, and make the output the fitted size */
    KORVO_OPTION_FIT_TOP_LEFT = 0x200, /* fit inside it, in its top-left corner */
    KORVO_OPTION_FILL = 0x300,         /* fill it, keeping the centre of the image */
    KORVO_OPTION_STRETCH = 0x700,      /* fill it, whatever the aspect ratio */
    KORVO_OPTION_SIZING_MASK = 0x700,

    /* Turn orientations 3, 6 and 8 upright, and then by the rotation asked for. A JPEG decode adds that turn
     * to the rotation bits of the handle and clears this flag, so that later decodes give the same picture.
     */
    KORVO_OPTION_EXIF_ORIENTATION = 0x1000,
    KORVO_OPTION_LIMIT_CHROMA = 0x2000,     /* compress every JPEG component but the first to 23..233 */
    KORVO_OPTION_SKIP_TABLES = 0x4000,      /* build the AC skip tables for every scan */
    KORVO_OPTION_KEEP_DECODER = 0x10000,    /* keep the parsed JPEG decoder for region decoding */
    KORVO_OPTION_ALTERNATIVE_IDCT = 0x20000 /* other inverse transforms for sequential JPEG at 1/2 scale */
};

typedef uint32_t ImageTypeCode;
enum {
    KORVO_IMAGE_UNKNOWN = 0,
    KORVO_IMAGE_JPEG = 1,
    KORVO_IMAGE_BMP = 2,
    KORVO_IMAGE_PNG = 3,
    KORVO_IMAGE_GIF = 4,
    KORVO_IMAGE_WBMP = 5,
    KORVO_IMAGE_ANIMATED_GIF = 6,
    KORVO_IMAGE_DNG = 7 /* reported by the gallery interfaces, never by the probes */
};

/* The largest image that the probes accept. */
enum { KORVO_MAX_SIDE = 30000, KORVO_MAX_PIXELS = 225000000 };

/* The last error of the decoder API; its entry points reset it when they begin. All threads share the cell,
 * so it means something only while one thread at a time uses the library. */
KORVO_API int32_t gZIRUDEROR_Error;
enum {
    KORVO_ERROR_NONE = 0,
    KORVO_ERROR_NULL_ARGUMENT = 1,
    KORVO_ERROR_DECODE_FAILED = 2,
    KORVO_ERROR_OUT_OF_MEMORY = 4,
    KORVO_ERROR_NOT_RECOGNIZED = 5,
    KORVO_ERROR_SOURCE_TYPE = 11,
    KORVO_ERROR_SOURCE_SIZE = 12,
    KORVO_ERROR_CANNOT_OPEN = 13
};

/* The last argument error of the encoder and of blending. Shared like gZIRUDEROR_Error, but never reset. */
KORVO_API int32_t debug_DravCodecError;
enum {
    KORVO_CODEC_ERROR_FORMAT = 7,
    KORVO_CODEC_ERROR_BLEND_DESTINATION = 9,
    KORVO_CODEC_ERROR_SIZE = 12,
    KORVO_CODEC_ERROR_NULL_ARGUMENT = 15 /* also a failed allocation */
};
