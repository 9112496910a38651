/* JPEG decoding: whole, scaled, by region, by strip and on several threads.
 *
 * Every call works on a DecInfo, whose outputFormat and options say what to produce. Sequential and
 * progressive Huffman-coded images of 8-bit gray, YCbCr, RGB, CMYK or YCCK samples are read. They are written
 * as RGB565, ARGB8888, RGBA8888, BGRA8888 or any of the YUV formats, and gray images also as GRAY8; only the
 * RGB formats are rotated. Output rows are packed. A call that fails may have written some of them.
 *
 * Data that ends within the last 15 output rows, counted in the scaled picture, is tolerated: the rest of the
 * picture comes out flat. */
#pragma once

#include <korvo/dec_info.h>

/* Whole images */

/* Decodes onto a canvas of width x height pixels, sized, placed and rotated as the options say; margins that
 * the picture does not cover are left unwritten. A YUYV picture begins on the first pixel of a pair: where
 * the placement puts its left edge on an odd column, it lies one column further right than in the other
 * layouts. With regionFlag set in the handle, `output` receives that rectangle of the picture, given in
 * pixels of the picture as it is stored: regionWidth x regionHeight of them, turned as the options say, so
 * regionHeight x regionWidth for a quarter turn. With KORVO_OPTION_KEEP_DECODER the first decode builds the
 * index too, as ZIRUDEROR_ScanHuffmanInfo does; the index serves rectangles alone, and a whole picture is the
 * same as without the option, also where no index can be built. Answers 1 or 0. */
KORVO_API int ZIRUDEROR_DecodeJPEG(DecInfo* info, void* output, int32_t width, int32_t height);

/* The same bytes, from several threads where that pays: for large sequential images in a file or in memory,
 * unrotated, at full size or an exact power-of-two reduction. The threads have ended when it returns.
 * sampleSize is the reduction that the caller had in mind; the requested size decides. */
KORVO_API int ZIRUDEROR_PDecodeJPEG(DecInfo* info, void* output, int32_t width, int32_t height,
                                    int32_t sampleSize);
/* Two of its strategies, for a probed handle: a thread for each quarter of an image with restart markers, and
 * the top 60 % on the calling thread with the rest on another. */
KORVO_API int ZIRUDEROR_PDecodeJPEG_RST(DecInfo* info, void* output, int32_t width, int32_t height,
                                        int32_t sampleSize);
KORVO_API int ZIRUDEROR_PDecodeJPEG_No_RST(DecInfo* info, void* output, int32_t width, int32_t height,
                                           int32_t sampleSize);

/* Decoding in two phases, for a caller that allocates in between. The first reads the header and stores the
 * image size, and as the output size that size divided by sampleSize and rounded, with its sides exchanged
 * when the options turn an RGB format by a quarter, in the handle: 1 or 0. The EXIF orientation is not
 * applied. The second decodes the whole picture into exactly that many pixels, whatever region the handle
 * carries: 1 (also when the data fails after half the rows, whose rest then comes out flat), 0, or
 * KORVO_STATUS_CANCELLED, though a cancelled progressive image may run to its end instead. It answers 0
 * without writing when its sampleSize or the handle's rotation would change the size that the first
 * published, or the handle's outputFormat has changed; either way the handle's decoder is released. Without
 * the second phase, call ZIRUDEROR_DestroyJpegInfo. Only here does decodeMode count, and only for images of
 * at least 1024 x 1024: mode 1 takes the nearest sample in mild reductions, and modes 2 to 4 decode smaller
 * than asked and enlarge, which loses detail and need not save time. */
KORVO_API int ZIRUDEROR_SkiaInitializeJPEG(DecInfo* info, int32_t sampleSize);
KORVO_API int ZIRUDEROR_SkiaDecodeJPEG(DecInfo* info, void* output, int32_t sampleSize);

/* Regions. A rectangle is given in pixels of the image reduced by sampleSize, a power of two or any size past
 * 8, where the picture is resampled from 1/8 as the whole picture at that size is; width and
 * height are those of the whole reduced image: the image's sides over sampleSize, rounded down, or to
 * nearest as the Kv calls give them. `output` holds regionWidth x regionHeight pixels, of which those that
 * lie outside that size are left unwritten, even where the image has part of a further row or column; with
 * the sides rounded to nearest, the rectangle reaches that row and column too. In a YUV layout the chroma of
 * a region is the whole picture's from (x / 2, y / 2) on, with the subsampled sides, whatever the parity of x
 * and y: a sample may be that of a pair of pixels of which one lies just outside the rectangle. All of these
 * answer 1 or 0.
 *
 * A handle that turns its picture, by its options or, with KORVO_OPTION_EXIF_ORIENTATION, by its EXIF
 * orientation (the RGB formats alone), still takes the rectangle in pixels of the stored image, and writes
 * it turned: `output` then holds the crop of the turned whole picture, regionHeight x regionWidth pixels for
 * a quarter turn, with the margins outside the image turned as well. Its width and height may then name the
 * whole reduced image either way up. Any other width and height are a canvas, on which the picture is sized
 * and placed as ZIRUDEROR_DecodeJPEG places it and the rectangle is one of that picture; on a handle that
 * turns by a quarter such a size is refused, with the error set.
 *
 * An image sampled by 4 across or down (4:1:1, 4:1:0) cannot be indexed: ZIRUDEROR_ScanHuffmanInfo answers
 * 0, and its regions are each decoded from the top of the image, exact but at the cost of a whole decode. */

/* Builds the index of a handle that has KORVO_OPTION_KEEP_DECODER, once. With it a region costs little more
 * than its own area. ZIRUDEROR_DestroyJpegInfo releases it. A cancel that reaches the handle stays in it,
 * though it comes after the last region has finished: every later region decode of it fails. The other
 * options mean what they mean without the index, KORVO_OPTION_EXIF_ORIENTATION included. The index of a
 * path's file keeps that file: another renamed over the path, as a save does, or the path's removal changes
 * nothing for its regions, while a write in place, which the index no longer describes, makes every later
 * region decode of it fail. */
KORVO_API int ZIRUDEROR_ScanHuffmanInfo(DecInfo* info);

/* Several threads may decode regions of one indexed handle at once if its source is a path or memory. A stdio
 * source is refused. ZIRUDEROR_DestroyJpegInfo, ZIRUDEROR_AbortJPEGIter and ZIRUDEROR_DestroyDecInfo of the
 * handle on another thread wait until these three calls, the two below on its region instances, and
 * KvDoDecodeRegionEx, have returned; from inside one of them they are refused (see dec_info.h). */
KORVO_API int ZIRUDEROR_DecodeRegion(DecInfo* info, void* output, int32_t width, int32_t height, int32_t x,
                                     int32_t y, int32_t regionWidth, int32_t regionHeight,
                                     int32_t sampleSize);
/* The same as two halves on two threads, and as strips that two threads take in turn. */
KORVO_API int ZIRUDEROR_PDecodeRegion(DecInfo* info, void* output, int32_t width, int32_t height, int32_t x,
                                      int32_t y, int32_t regionWidth, int32_t regionHeight,
                                      int32_t sampleSize);
KORVO_API int ZIRUDEROR_P2DecodeRegion(DecInfo* info, void* output, int32_t width, int32_t height, int32_t x,
                                       int32_t y, int32_t regionWidth, int32_t regionHeight,
                                       int32_t sampleSize);

/* A handle for one region, or null. It shares the index of `info` until one of the two calls below has
 * decoded it. Destroy it with ZIRUDEROR_DestroyDecInfo alone, before `info`. */
KORVO_API DecInfo* ZIRUDEROR_CreateRegionDecoderInstance(DecInfo* info, int32_t x, int32_t y,
                                                         int32_t regionWidth, int32_t regionHeight,
                                                         int32_t sampleSize);
KORVO_API int ZIRUDEROR_DecodeRegionBase(DecInfo* instance, void* output, int32_t width, int32_t height);
KORVO_API int ZIRUDEROR_PDecodeRegionBase(DecInfo* instance, void* output, int32_t width, int32_t height,
                                          int32_t x, int32_t y, int32_t regionWidth, int32_t regionHeight,
                                          int32_t sampleSize);

/* Strips. Prepare, decode while the answer is KORVO_STRIP_MORE, then abort to release what is left. The
 * strips keep their place in the handle's source, so until then start no other decode on the handle itself.
 */

enum {
    KORVO_STRIP_FAILED = 0,
    KORVO_STRIP_FINISHED = 1,
    KORVO_STRIP_NOTHING = 3, /* there was nothing to abort */
    KORVO_STRIP_MORE = 4,
    KORVO_STRIP_CANCELLED = KORVO_STATUS_CANCELLED
};

enum {
    KORVO_STRIP_FLAG_STRIP_BUFFER = 0x1, /* `output` holds one strip, not the whole picture */
    KORVO_STRIP_FLAG_BUILD_INDEX = 0x2   /* leave a region index in the handle */
};

/* The state from which a strip decode can start part-way down a sequential image. With midpointCount set, a
 * whole decode saves that many in the handle. The bytes mean the same on every machine, and may be stored. */
enum { KORVO_MIDPOINT_SIZE = 68 };
struct MidPoint {
    uint8_t bytes[KORVO_MIDPOINT_SIZE];
};

/* Sets a strip decode up for an output of width x height. For a progressive image it answers KORVO_STRIP_MORE
 * first before any scan is known, so that decoding then gives the complete picture, and after that whenever
 * enough scans are known for a preview; call it again to go on. An image sampled by 4 across or down (4:1:1,
 * 4:1:0) is refused in every layout, with KORVO_ERROR_DECODE_FAILED: decode it whole, or by regions. */
KORVO_API int ZIRUDEROR_PrepareJPEGIter(DecInfo* info, uint32_t width, uint32_t height);
/* The first step of that, which honours KORVO_OPTION_STRIP_THUMBNAIL: 1 or 0. */
KORVO_API int ZIRUDEROR_InitJPEGIter(DecInfo* info, void* output, uint32_t width, uint32_t height);

/* The decoding calls answer KORVO_STRIP_MORE, _FINISHED after the last row, _FAILED or _CANCELLED. A call
 * that cannot be served fails, and ends the decode. Only a buffer for the whole picture can be rotated. */

/* Decodes the next `rows` rows of the picture, an even number, into a buffer of width x height pixels: in
 * their place on the canvas, or at its top with KORVO_STRIP_FLAG_STRIP_BUFFER. On a canvas larger than the
 * fitted picture, a strip buffer holds the picture's own rows from column 0, as wide as the picture and not
 * placed as a whole decode places it, and the rest of each row is not written. */
KORVO_API int ZIRUDEROR_DecodeJPEGIter(DecInfo* info, void* output, uint32_t width, uint32_t height,
                                       uint32_t flags, uint32_t rows);
/* Decodes the next strip of stripHeight rows between margins that hold the neighbouring rows: one above and
 * below, or two of luma and one of chroma in the 4:2:0 formats. `output` is a picture `width` wide of strip
 * and margins together, in an RGB or 4:2:0 format or GRAY8. stripHeight should be even. Needs
 * KORVO_STRIP_FLAG_STRIP_BUFFER. In the last strip the rows below the picture's margin are 0, and its
 * chroma 128. */
KORVO_API int ZIRUDEROR_DecodeJPEGIter4PXN(DecInfo* info, void* output, uint32_t width, uint32_t height,
                                           uint32_t flags, uint32_t stripHeight);
/* The same from the top for index 1, and from midpoints[index - 2] for a higher index: the first strip then
 * begins at the first multiple of stripHeight from that midpoint on, and repeats its own first row if its top
 * margin lies before the midpoint. Midpoints need a path or memory source; the first four count. */
KORVO_API int ZIRUDEROR_DecodeJPEGMidpIter4PXN(DecInfo* info, void* output, uint32_t width, uint32_t height,
                                               uint32_t flags, uint32_t index, uint32_t stripHeight);

/* The first image row of the strip decoder that ZIRUDEROR_PrepareJPEGIter set up from midpoints[index - 1],
 * divided by `divisor` with the sign (a negative divisor gives a negative row, and the quotient is truncated
 * toward zero). An index of 0 is taken as 1. 0 before that preparation and after the strips are aborted, for
 * an index past the prepared midpoints or a blank one, and for a divisor of 0: the midpoints that a whole
 * decode saves in the handle answer only once a strip decode has been prepared from them. */
KORVO_API int32_t ZIRUDEROR_GetJPEGMidPoint(DecInfo* info, int32_t divisor, uint32_t index);
/* The rows decoded so far. */
KORVO_API uint32_t ZIRUDEROR_GetCurOutputRow(DecInfo* info);
/* Releases the strip decoders and any index: KORVO_STRIP_FINISHED when that index was complete, else
 * KORVO_STRIP_MORE or KORVO_STRIP_NOTHING; KORVO_STRIP_FAILED, with both kept, from inside a call on the
 * handle. */
KORVO_API int ZIRUDEROR_AbortJPEGIter(DecInfo* info);

/* The decoder's version, four numbers with dots between them. The text is shared, and never changes. */
KORVO_API const char* DRAVJ_GetVersion(void);

/* The size of the segments into which the last decode at 1/8 cut its file, in blocks of the stream beyond the
 * first two. Each such decode chooses anew. A null handle is ignored, and has 0. */
KORVO_API uint32_t kjpeg_get_multiscan_interval(const DecInfo* info);
KORVO_API void kjpeg_set_multiscan_interval(DecInfo* info, uint32_t interval);
