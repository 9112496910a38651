/*
 * BMP and WBMP decoding.
 *
 * A decode runs on the caller's thread and touches only its DecInfo, its source and its output, so
 * calls on different handles may run at the same time. No error cell is set.
 *
 * When the handle's sampleSize is 2 or more and a side of the shrunk image is the image's over it rounded
 * down, the samples are those of the side rounded to nearest: the picture is that one without its last
 * column or row. The front ends set it; otherwise the samples are spread over the output size.
 */
#pragma once

#include <korvo/dec_info.h>

/*
 * Decodes a Windows or OS/2 bitmap (1, 4, 8, 16, 24 or 32 bits, or 8-bit run lengths; other
 * compressions are refused, and bit fields unless they are of a kind named in the state below) from a
 * path, memory, stream or callback source into `out`, which holds width x height packed pixels of the
 * handle's format: RGB565, RGB888, ARGB8888, RGB565 with alpha, RGBA8888 or BGRA8888. Alpha is
 * always 0xFF.
 *
 * The image is rotated by the handle's options and shrunk to fit, or stretched if they say so. A box
 * of the image's own shape, its sides rounded either way, is filled, and no side shrinks below 1.
 * The image is centred, and the margins are left untouched; the fitted-size option packs it from the
 * first byte instead. The size before rotation is left in `outputWidth` and `outputHeight`.
 *
 * Returns 1, also when the pixel data end early (the rows read so far are written, and the rest are opaque
 * black), or 0.
 */
KORVO_API int ZIRUDERORI_DecodeBMP(DecInfo* info, void* out, int width, int height);

/*
 * Decodes a type 0 wireless bitmap from a path or memory source into `out`, which holds width x
 * height packed pixels of RGB565, RGB888, RGBA8888 or BGRA8888. The image is shrunk to fit, as BMP
 * is, or stretched when the options are exactly the stretch option; margins are left untouched. It is
 * centred with the odd pixel of a margin before it, where a BMP has it after: one column further right
 * and one row lower than a BMP on the same canvas. The fitted-size option is not read, so the image is
 * centred on the whole buffer then too. A turn is refused (0, nothing written), as GIF refuses it.
 * Returns 1 and sets `outputWidth` and `outputHeight`, or 0; a short file fails.
 */
KORVO_API int ZIRUDERORI_DecodeWBMP(DecInfo* info, void* out, int width, int height);

/* ---- The steps of a BMP decode ---- */

/* The state of one BMP decode. */
typedef struct BMPDecoderInfo {
    /* The file. */
    int32_t width;
    int32_t height; /* never negative: see topDown */
    uint16_t bitsPerPixel;
    uint32_t dataOffset;
    uint8_t* colorTable; /* 256 entries of blue, green, red, reserved; owned; null above 8 bits */
    uint16_t colorCount;
    uint32_t redMask, greenMask, blueMask;    /* the fields of a 16- or 32-bit pixel... */
    uint32_t redShift, greenShift, blueShift; /* ...shifted left to their RGB565 places at 16 bits, and
                                                 right to the lowest byte at 32 */

    /* The decoded image, before rotation. */
    int32_t outputWidth;
    int32_t outputHeight;
    uint32_t* accumulators; /* sample sums of an output row; owned; null unless scaled */
    int32_t oneToOne;

    /* Its place in the caller's buffer. Rotation makes steps negative. */
    int32_t rowStep;   /* bytes */
    int32_t pixelStep; /* bytes, but 16-bit units for RGB565 */
    int32_t topDown;
    uint8_t* outputStart; /* the top left pixel; null for a format that cannot be written */

    InputIO* source; /* not owned */
    PixelFormat outputFormat;
    int32_t firstOutputRow; /* always 0 */
    int32_t runLength;

    /* The cells the image is sampled in, of which the output shows the top left ones: the output size,
       but one more where a side is the image's over the handle's sampleSize rounded down. */
    int32_t gridWidth, gridHeight;
} BMPDecoderInfo;

/*
 * Parses the headers and lays out the output. Returns a new state, which is also left in the
 * handle's `formatState`, or null. Release it with DRAVI_BMP_DeleteDecInfo.
 */
KORVO_API BMPDecoderInfo* DRAVI_BMP_Initialize(DecInfo* info, int width, int height, void* out);

/* Frees a state and all it owns. Null is ignored. */
KORVO_API void DRAVI_BMP_DeleteDecInfo(BMPDecoderInfo* state);

/* Clears the handle's `formatState` without freeing it, when it holds a BMP's; another format's state stays.
 * Returns 1, or 0 for a null handle or one that a call uses (see dec_info.h). */
KORVO_API int ZIRUDERORI_AbortBMPIter(DecInfo* info);

/* Results of the row decoders. */
enum {
    KORVO_BMP_ROWS_FAILED = 0, /* no memory, or a state of another depth or of run-length data */
    KORVO_BMP_ROWS_DONE = 1,   /* every row was written; those past the end of the source opaque black */
    KORVO_BMP_ROWS_STALLED = 5 /* the same, but a file delivered nothing before its stated end */
};

/* Decode the rows of an uncompressed image. Pass the state's `outputStart` and `outputHeight`. */
KORVO_API int DRAVI_BMP_Decode1bitBMP(BMPDecoderInfo* state, void* out, int rows);
KORVO_API int DRAVI_BMP_Decode4bitBMP(BMPDecoderInfo* state, void* out, int rows);
KORVO_API int DRAVI_BMP_Decode8bitBMP(BMPDecoderInfo* state, void* out, int rows);
KORVO_API int DRAVI_BMP_Decode16bitBMP(BMPDecoderInfo* state, void* out, int rows);
KORVO_API int DRAVI_BMP_Decode24bitBMP(BMPDecoderInfo* state, void* out, int rows);
KORVO_API int DRAVI_BMP_Decode32bitBMP(BMPDecoderInfo* state, void* out, int rows);

/*
 * Write `count` stored pixels to `out`, `pixelStep` apart (in the units of BMPDecoderInfo); nothing
 * for a format that BMP does not offer. The first two return the byte after the last one read.
 */
KORVO_API const uint8_t* DRAVI_BMP_Write1bitOutput(const uint8_t* src, void* out, int count, int pixelStep,
                                                   const uint8_t* colorTable, int format);
KORVO_API const uint8_t* DRAVI_BMP_Write4bitOutput(const uint8_t* src, void* out, int count, int pixelStep,
                                                   const uint8_t* colorTable, int format);
KORVO_API void DRAVI_BMP_Write8bitOutput(const uint8_t* src, void* out, int count, int pixelStep,
                                         const uint8_t* colorTable, int format);
KORVO_API void DRAVI_BMP_Write16bitOutput(const uint8_t* src, void* out, int count, int pixelStep,
                                          uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                                          uint32_t redShift, uint32_t greenShift, uint32_t blueShift,
                                          int format);
KORVO_API void DRAVI_BMP_Write24bitOutput(const uint8_t* src, void* out, int count, int pixelStep,
                                          int format);
KORVO_API void DRAVI_BMP_Write32bitOutput(const uint8_t* src, void* out, int count, int pixelStep,
                                          int format);

/* The same from sums of four samples: blue, green and red in 10 bits each, blue lowest... */
KORVO_API void DRAVI_BMP_WriteResizedOutput(const uint32_t* sums, void* out, int count, int pixelStep,
                                            int format);
/* ...or sums of four quartered samples, in 8 bits each. */
KORVO_API void DRAVI_BMP_WriteResizedOutputWithAlpha(const uint32_t* sums, void* out, int count,
                                                     int pixelStep, int format);

/* Stores a colour table entry as pixel `pixelIndex` of a packed image. It writes the formats of
 * ZIRUDERORI_DecodeBMP except RGB565 with alpha. */
KORVO_API void putPixel(void* buffer, const uint8_t* colorTable, int pixelIndex, int paletteIndex,
                        int format);

/* ---- Number helpers ---- */

/* `base` to the power `exponent`, wrapping at 32 bits; 1 for an exponent below 1. */
KORVO_API int32_t drav_pow(int32_t base, int32_t exponent);
KORVO_API int32_t DRAVI_WBMPpow(int32_t base, int32_t exponent);

/*
 * Reads the multi-byte integer at data[*index], advancing `index` but never past `length`, and packs
 * its 7-bit groups into `packed` from the first bit. `count` receives the number of bytes read;
 * `packed` must hold as many.
 */
KORVO_API void DRAVI_WBMPdecodeMultibyte(const uint8_t* data, int length, int* index, int* count,
                                         uint8_t* packed);

/* The first `count` bytes of `packed` as a big-endian number, divided by 2 to the power `shift`.
 * With `shift` equal to `count` this is the value of an integer packed as above. */
KORVO_API int32_t DRAVI_WBMPgetMultibyte2Int(const uint8_t* packed, int count, int shift);
