/* JPEG encoding of a whole image, to a file or to memory, on one thread or several.
 *
 * Every function returns 1 for success and 0 for failure unless it says otherwise. A refused
 * argument is reported in debug_DravCodecError and a failed encode in RawInfo.error; neither is
 * cleared on success. Calls on different RawInfo records may run at the same time. */
#pragma once

#include <korvo/constants.h>
#include <korvo/exif.h>

/* Values of RawInfo.error. */
enum {
    KORVO_ENCODE_NEGATIVE_CAPACITY = 1,
    KORVO_ENCODE_OUT_OF_MEMORY = 4,  /* also: output above INT_MAX bytes, EXIF texts above 64 KiB */
    KORVO_ENCODE_BAD_PARAMETERS = 7, /* components, sampling factors or tables that JPEG cannot use */
    KORVO_ENCODE_FILE_ERROR = 13,    /* the file cannot be opened, written or closed */
    KORVO_ENCODE_BAD_SIZE = 14,
    KORVO_ENCODE_BAD_FORMAT = 26,
};

/* The longest side that can be encoded. */
enum { KORVO_ENCODE_MAX_SIDE = 49999 };

/* The image to encode. Zero it, then set at least the size, the format and the pixels.
 *
 * Rows follow each other without padding, and planes follow each other in the order Y, Cb, Cr:
 *
 *   format                       chroma in the input      chroma in the JPEG
 *   RGB565 (little-endian)       -                        4:2:0
 *   RGB888, RGBA8888, BGRA8888   - (alpha is ignored)     4:2:0
 *   I420, NV21, NV12             ceil(w/2) x ceil(h/2)    4:2:0
 *   planar 4:2:2, YUYV           ceil(w/2) x h            4:2:2 (YUYV rows hold whole groups)
 *   planar 4:4:0                 w x ceil(h/2)            4:4:0
 *   planar 4:4:4                 w x h                    4:4:4
 *   gray                         -                        none
 *
 * To make 4:2:0 chroma, RGB565, RGBA8888 and BGRA8888 inputs average each 2 x 2 block of pixels; RGB888 input
 * takes the chroma of the block's top-left pixel alone, so that its colours are a little less exact. */
typedef struct RawInfo {
    int32_t width;
    int32_t height;  /* of the strip, in part mode */
    uint8_t* pixels; /* may be null for I420, NV21 and NV12 if `planes` is set */

    /* One strip of a larger image. Only the parallel encoders set these; leave them 0. */
    int32_t partMode;
    int32_t notFirstPart;
    int32_t notLastPart;
    int32_t fullHeight;
    int32_t firstRow;

    int32_t format;       /* a KORVO_PIXEL_* code */
    int32_t secondFormat; /* not read by the encoder */
    ExifInfo* exif;       /* embedded in baseline output; a thumbnail that does not fit is left out */
    uint8_t* planes[3];   /* Y, Cb and Cr for I420; Y and the chroma pairs for NV21 and NV12 */
    int32_t progressive;  /* progressive output: one thread, optimal tables, no EXIF */
    int32_t optimise;     /* reads the image twice, to fit the baseline Huffman tables to it */
    int32_t error;        /* written when an encode fails */
} RawInfo;

/* Returns a record with a zeroed pixel buffer of the right size, or null if a side is outside
 * 1..50000 or memory is short. An unknown format sets debug_DravCodecError and becomes RGB565. */
KORVO_API RawInfo* ZIRUDEROR_CreateRawInfo(int width, int height, int format);

/* Frees the record and its `pixels`, but neither `planes` nor `exif`. Null is ignored. */
KORVO_API void ZIRUDEROR_DestroyRawInfo(RawInfo* raw);

/* Encodes on the calling thread. `quality` is clamped to 1..100, so that a negative one means 1.
 *
 * Every file encoder here and in the other headers checks the image before it touches the path, so a
 * refused image leaves it as it was. The JPEG is then written to a new file in the same folder, which
 * takes the path, with the owner and permissions of the file it replaces, only once it is complete: an
 * encode that fails midway (a full disk, say) leaves the old file whole, or a free path free, and removes
 * only its own new file, though a process killed midway leaves that under a hidden name, ".korvo-" and six
 * characters. Two encodes of one such path at the same time each write a file of their own, each answers
 * what became of it, and the path ends as the whole file of the last one to finish. A path that is a
 * symbolic link, a file with other hard links, a device or a FIFO, a file of another user (unless the
 * process is privileged), or a file in a folder where no new file may be made, is written in place instead:
 * a failure midway then leaves it partial, and two encodes of it at the same time may mix their bytes while
 * both answer 1. */
KORVO_API int ZIRUDEROR_EncodeJpegToFile(RawInfo* raw, const char* path, int quality);

/* Encodes on the calling thread into `*buffer`, a block of `*size` bytes from malloc,
 * which is reallocated as needed. On success `*size` is the length of the JPEG. If the encode itself
 * fails, the block is freed and both become 0. Whatever `*buffer` holds on return is the caller's
 * to free. */
KORVO_API int ZIRUDEROR_EncodeJpegToBuffer(RawInfo* raw, uint8_t** buffer, int* size, int quality);

/* The same two, with a baseline image of 512 rows or more cut into strips that are encoded on six
 * threads, all joined before the call returns. The bytes equal those of the single-threaded
 * functions, except that
 *   - a negative quality means 100 (0 still means 1, and above 100 means 100), at any height;
 *   - NV21 and NV12 strips keep the standard Huffman tables whatever `optimise` says.
 * The error of a failed strip does not reach `raw`; a buffer then holds the strips before it, while a
 * file is left as it was, since every strip is coded before the file is touched.
 * `*buffer` may be null on entry, and is the caller's to free whatever the result. */
KORVO_API int ZIRUDEROR_PEncodeJpegToFile(RawInfo* raw, const char* path, int quality);
KORVO_API int ZIRUDEROR_PEncodeJpegToBuffer(RawInfo* raw, uint8_t** buffer, int* size, int quality);
