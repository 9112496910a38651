/*
 * GIF decoding: a still image in one call, an animation frame by frame, or either in steps for a
 * graphics library's decoder adapter.
 *
 * Everything runs on the caller's thread. A DecInfo and its GIF state serve one thread at a time;
 * different handles are independent. No error cell is set and nothing is logged.
 *
 * In 32-bit output the lowest bit of each pixel's first byte is always clear, which keeps one value
 * free to mark unpainted parts of an animation's canvas.
 */
#pragma once

#include <korvo/dec_info.h>

/*
 * Decodes the first image into `out`, which holds width x height packed pixels of the handle's
 * format: RGBA8888, BGRA8888, RGB565, RGB888 or palette indices. The logical screen is shrunk to fit
 * as a BMP is, on the same grid for a sample size (see bmp.h), or stretched if the options say so, and
 * centred; all other pixels take the background, as do the rows that a file cut short does not finish.
 * Rotation is refused. Sets `outputWidth`, `outputHeight` and `gifTransparent`.
 *
 * A state left by ZIRUDERORI_ParseGIFHeader_SKIA is used, with its own size and no centring, and
 * released. One that ZIRUDERORI_DecodeAGIF has begun playing has no first image left: the call answers 0,
 * writes nothing and leaves the state as it is, for further frames or ZIRUDERORI_DeleteGIFInfo.
 *
 * Returns 1, also when the file is cut off inside the image, or 0.
 */
KORVO_API int ZIRUDERORI_DecodeGIF(DecInfo* info, void* out, int width, int height);

/* ---- Animations ---- */

enum { KORVO_GIF_FAILED = 0, KORVO_GIF_MORE_FRAMES = 1, KORVO_GIF_LAST_FRAME = 3 };

/*
 * Composes the next frame and writes the whole picture to `out`, packed at the fitted size, as
 * RGBA8888 or BGRA8888. The first call fits the screen to width x height and leaves a state on the
 * handle, which only ZIRUDERORI_DeleteGIFInfo releases. `gifDuration` receives the delay of the
 * frame that the next call will decode, in milliseconds. Calls after the last frame, or after a
 * failed one, fail.
 */
KORVO_API int ZIRUDERORI_DecodeAGIF(DecInfo* info, void* out, int width, int height);

/* Releases the handle's GIF state, if any, leaving another format's; call it before destroying the handle.
 * Returns 1, or 0 from inside a call on the handle (see dec_info.h). */
KORVO_API int ZIRUDERORI_DeleteGIFInfo(DecInfo* info);

/* Reserved: these do nothing and return 0. */
KORVO_API int ZIRUDERORI_AborAGIF(void);
KORVO_API int ZIRUDERORI_DecodeAGIFIter(void);
KORVO_API int ZIRUDERORI_AbortGIFIter(void);

/* ---- The decoder's state ---- */

enum {
    KORVO_GIF_WINDOW_SIZE = 4096, /* bytes of the input window */
    KORVO_GIF_CODE_COUNT = 4096,  /* entries of each translation table */
    KORVO_GIF_COLOR_COUNT = 256   /* entries of each colour table */
};

/* A window over the source. */
typedef struct GIFInputBuffer {
    int32_t unread;
    uint8_t* next;
    uint8_t* buffer;     /* owned */
    InputIO* source;     /* not owned */
    int32_t inImageData; /* `next` is the size byte of a sub-block of image data */
} GIFInputBuffer;

/* The LZW strings, by code. Each table is owned. */
typedef struct GIFTranslationTable {
    uint32_t* prefix; /* the code of the string without its last byte */
    uint8_t* suffix;  /* that last byte */
    uint32_t* length;
} GIFTranslationTable;

typedef struct GIFDecoderInfo {
    /* The logical screen. */
    int32_t screenWidth, screenHeight;
    int32_t backgroundIndex;
    uint32_t* globalColors; /* owned */
    int32_t globalColorCount;

    /* The current image. */
    int32_t imageLeft, imageTop, imageWidth, imageHeight;
    int32_t interlacePass; /* 1 to 4, or 0 for rows in order */
    int32_t interlaced;
    uint32_t* localColors; /* owned */
    int32_t minimumCodeSize;

    /* The last graphic control extension. */
    int32_t disposal;
    int32_t transparent;
    int32_t transparentIndex; /* -1 for none */
    int32_t delay;            /* milliseconds */

    uint32_t* activeColors; /* the local or the global table */
    int32_t activeColorCount;
    GIFTranslationTable* translation; /* owned */
    PixelFormat outputFormat;
    uint8_t* lineBuffer;   /* owned: screenWidth + KORVO_GIF_CODE_COUNT colour indices */
    GIFInputBuffer* input; /* owned */

    /* The output. */
    int32_t fittedWidth, fittedHeight;
    int32_t oneToOne;
    int32_t rowStride, pixelStep; /* bytes, but pixels for RGB565; 0 when there is no layout */
    int32_t currentRow;           /* of the screen */
    uint8_t* outputStart;         /* not owned */

    uint32_t* canvas; /* owned: what the next frame is composed over, at the fitted size */
    int32_t animated;
    int32_t paletteRowOrigin; /* the row at outputStart when indices are written */
    int32_t imagePending;     /* an image was found and is not decoded yet */

    /* The cells the screen is sampled in, of which the output shows the top left ones: the fitted size,
       but one more where a side is the screen's over a sample size rounded down. */
    int32_t gridWidth, gridHeight;
} GIFDecoderInfo;

/* ---- For a graphics library's adapter ---- */

/*
 * Reads the header from the source's current position, finds the first image and leaves a state on
 * the handle, sized to the screen divided by `sampleSize`. Sets the handle's image and output sizes.
 * Returns 1 or 0; in either case ZIRUDERORI_DeleteGIFInfo releases what is left on the handle.
 */
KORVO_API int ZIRUDERORI_ParseGIFHeader_SKIA(InputIO* source, DecInfo* info, int sampleSize, int animated);

/* Give a state another output size, larger or smaller; an animation's canvas starts afresh. The
 * handle's output size stays as it was. Return 1 or 0. */
KORVO_API int ZIRUDERORI_SetGIF_SKIA(DecInfo* info, int width, int height);
KORVO_API int DRAVI_InitializeGIF_SKIA(GIFDecoderInfo* state, int width, int height);

/* Describes the image that will be decoded next. `colorCount` and `delay` may be null. Returns 1, or
 * 0 without a state. */
KORVO_API int ZIRUDERORI_GetColorInfo(DecInfo* info, int* colorCount, int* transparentIndex, int* delay);

/* The decoder's own active colour table, or null. With BGRA8888 output every call swaps red and blue
 * in place, which also changes the pixels decoded afterwards. */
KORVO_API uint32_t* ZIRUDERORI_GetColorMap(DecInfo* info);

/* A new table of `count` (at most 4) null pointers, or null. The first two arguments are unused. */
KORVO_API void** ZIRUDERORI_SetDecodeAGIFBuffer(void* unused1, void* unused2, int count);

/* Frees the blocks in the first `count` slots of such a table, and the table. Null is ignored. */
KORVO_API void ZIRUDERORI_DeleteGIFInfo_SKIA(void** table, int count);

/* ---- The steps of a decode; unless noted they return 1 for success and 0 for failure ---- */

/* A new state with the header parsed and the output laid out, or null. The caller owns it. */
KORVO_API GIFDecoderInfo* DRAVI_InitializeGIF(DecInfo* info, int width, int height, int animated, void* out);

/* Allocates the window and the tables of a zeroed state. */
KORVO_API int DRAVI_CreateGIFDecoderInfo(GIFDecoderInfo* state);

/* Frees a state and all it owns. Null is ignored. */
KORVO_API void DRAVI_DelGIFDecoderInfo(GIFDecoderInfo* state);

/* Rewinds the source, then reads the header and the global colour table. */
KORVO_API int DRAVI_ParseGIFHeader(void* unused, GIFDecoderInfo* state);

/* Reads on to the data of the next image. */
KORVO_API int DRAVI_SeekImageData(void* unused, GIFDecoderInfo* state);

/* Tops up a window until it holds `count` unread bytes. */
KORVO_API int DRAVI_CheckBuffer(int count, InputIO* source, uint8_t* buffer, int32_t* unread, uint8_t** next);

/* Build `count` colour table entries from red, green, blue triples: as pixels, or as three 10-bit
 * fields with red on top. */
KORVO_API void DRAVI_MakeColorTable_RGBA(const uint8_t* triples, int count, uint32_t* table);
KORVO_API void DRAVI_MakeColorTable_BGRA(const uint8_t* triples, int count, uint32_t* table);
KORVO_API void DRAVI_MakeColorTable(const uint8_t* triples, int count, uint32_t* table);

/* Decodes the image that DRAVI_SeekImageData found, from the state's current row on. */
KORVO_API int DRAVI_DecodeGIFImage(InputIO* source, GIFDecoderInfo* state, void* out);

/* Writes the current row with one of the next four functions and steps to the next row. */
KORVO_API int DRAVI_WriteTheLine(GIFDecoderInfo* state, void* out);

/* Write the line buffer as the current row of a still image whose output starts at `out`. */
KORVO_API int DRAVI_WriteGIFOneToOneRow(GIFDecoderInfo* state, void* out);
KORVO_API int DRAVI_DownsizeGIFRow(GIFDecoderInfo* state, void* out);

/* Copy row `currentRow` of the canvas to the same row of the output that starts at `out`. */
KORVO_API int DRAVI_WriteAGIFOneToOneRow(GIFDecoderInfo* state, void* out);
KORVO_API int DRAVI_DownsizeAGIFRow(GIFDecoderInfo* state, void* out);

/* Composes the line buffer over the canvas into the state's output and steps to the next row. It writes
 * only the rows that the frame covers: before each frame of an animation, draw every other row of the
 * canvas into the output with DRAVI_WriteAGIFOneToOneRow, as ZIRUDERORI_DecodeAGIF does, since the disposal
 * of the frame before may have changed the canvas there. */
KORVO_API int DRAVI_MakeFrameLineBuffer(GIFDecoderInfo* state);

/* Resets the tables to the one-byte strings; fails for a minimum code size above 11. */
KORVO_API int DRAVI_InitializeTransTBL(int minimumCodeSize, GIFTranslationTable* table);

/* Writes the string of `code` at line[position] and returns its first byte. Returns 0 and sets
 * `error` to -1 when it would not end within `limit` bytes or has a broken link. */
KORVO_API int DRAVI_TranslateCode(uint32_t code, GIFTranslationTable* table, int position, uint8_t* line,
                                  int* error, int limit);

/* Defines `code` as the string of `prefix` followed by `suffix`. Returns its length, or 0 when either
 * code lies outside the tables. */
KORVO_API int DRAVI_AddToTranslationTable(uint32_t prefix, uint8_t suffix, uint32_t code,
                                          GIFTranslationTable* table);

/* Stores `byte` at line[position]. */
KORVO_API void DRAVI_WriteCharacter(uint8_t byte, int position, uint8_t* line);
