/* The gallery's interface: any supported image, DNG included, decoded whole or tile by tile, with
 * cancellation. Options go in, and findings come out, through a KvDecodeParam that the caller zeroes first.
 * Calls with different blocks and handles may run at the same time. */
#pragma once

#include <korvo/dec_info.h>
#include <korvo/dng.h>
#include <korvo/kv_param.h>

/* ---- Whole images ----
 *
 * The picture has roundf(width / sampleSize) x roundf(height / sampleSize) packed pixels, each side at least
 * 1. */

/* A new picture in param->colorFormat, which the caller frees with free(); or null. They store the image's
 * type and size in `param`. For every type but DNG, boundsOnly or a sample size of 0 stops there. A DNG is
 * given as RGBA8888, BGRA8888 or RGB565; any other code is refused, with KORVO_DNG_ERROR_NOT_YET_IMPLEMENTED
 * in param->dngResult. */
KORVO_API void* decodeFile(const char* path, KvDecodeParam* param);
KORVO_API void* decodeByteArray(const void* buffer, int length, KvDecodeParam* param);

/* Decodes any type but DNG into `out`. The source is a path when size is 0. Nonzero means success. */
KORVO_API int KvDecodeImage(const void* source, void* out, int size, int format, KvDecodeParam* param);
/* KDngDecodeFile2Buf and KDngDecodeBuffer2Buf, but in `format`: RGBA8888, BGRA8888 or RGB565. Any other
 * code answers KORVO_DNG_ERROR_NOT_YET_IMPLEMENTED and writes nothing. */
KORVO_API int KvDecodeDNGFile(const char* path, void* out, int unused, int format, KvDecodeParam* param);
KORVO_API int KvDecodeDNGByteArray(const void* buffer, int length, void* out, int unused, int format,
                                   KvDecodeParam* param);

/* From another thread: stops the decode that is running with `param`, and answers 1; or 0 when there is none
 * to reach. Sequential JPEG and DNG decodes then fail; progressive JPEG decodes and the others run to their
 * end. A block that opened a region handle, or decoded a rectangle of one, leads to that handle instead,
 * until the handle is recycled or the block is used again; after any other use it leads nowhere. One that
 * opened a PNG or DNG handle leads nowhere either, and answers 0 (decodeRegionCancel reaches a DNG one).
 * The block is only compared by its address, never read, so a cancel may come at any time, even while the
 * caller clears its activeHandle, and never reaches a handle that has been released. */
KORVO_API int decodeCancel(KvDecodeParam* param);
/* The same for a handle and the handles that work for it: 1, or 0 for null or a handle that has been
 * destroyed. The cancel stays in the handle: an indexed JPEG handle (one with KORVO_OPTION_KEEP_DECODER)
 * that it reaches, even after its last region has finished, fails every later region decode, as a region
 * handle does after decodeRegionCancel. */
KORVO_API int KvDecodeCancel(DecInfo* info);

/* ---- Metadata and previews ---- */

/* The ImageTypeCode, KORVO_IMAGE_DNG included, and the size (of a DNG, before its crop). The source is a path
 * when length is below 1. */
KORVO_API int KvParserImageCodec(const void* source, int length, int* width, int* height);
/* As KDngParseMetaData and KDngParseMetaDataBA; 0 for an image of another type. */
KORVO_API int KvParseMetadata(const char* path, DngMetaDataSummary* summary);
KORVO_API int KvParseMetadataBA(const void* buffer, int length, DngMetaDataSummary* summary);
/* The size of a DNG's preview, and the preview as RGBA8888: 1 or 0. */
KORVO_API int KvParseDNGPreview(const void* buffer, int length, int* width, int* height);
KORVO_API int KvDecodeDNGPreview(const void* buffer, int length, void* out, int width, int height);

/* KjpgEncodeToFile and KjpgEncodeToBuffer, quality included: a negative one means 100. */
KORVO_API int compressToFile(const char* path, const void* pixels, int width, int height, int format,
                             int quality);
KORVO_API int compressToByte(uint8_t** buffer, int* size, const void* pixels, int width, int height,
                             int format, int quality);

/* ---- Regions ----
 *
 * Open an image once, decode any number of rectangles, then recycle it. Opening builds an index for JPEG and
 * PNG, reads the raw data of a DNG, and decodes the other types whole.
 *
 * A handle may be shared by threads. Any number may decode rectangles of it at once; those of a PNG handle
 * take turns, since its index reads on from where the last rectangle left it. A recycle on another thread
 * waits until every call that is using the handle has returned (its source may be freed once the recycle
 * has), and every call that begins after it refuses the handle. A recycle from within a call on the same
 * handle, as from a callback, is refused, and the handle stays open. */

typedef struct KvRegionHandle {
    void* decoder; /* a DecInfo, a PngTileIndex or a KorvoDngDecoder, by type */
    DngInstance* dngInstance;
    int32_t type;     /* an ImageTypeCode */
    void* sourceCopy; /* free for the caller's use; the Java binding keeps its copy of the bytes here */
    void* wholeImage; /* for BMP, GIF and WBMP: the whole image in RGBA8888 alone, as param->wholeImage */
} KvRegionHandle;

/* A new handle, or null. They store the image's size in `param`. A JPEG with a sampling factor of 4 across or
 * down (4:1:1, 4:1:0) is refused here, though it decodes whole. */
KORVO_API KvRegionHandle* newInstanceFile(const char* path, KvDecodeParam* param);
/* `buffer` must be a malloc block: it is FREED when the image cannot be opened. Otherwise it stays the
 * caller's, and must outlive the handle. */
KORVO_API KvRegionHandle* newInstanceByteArray(void* buffer, int length, KvDecodeParam* param);
/* The step beneath those two, for the type in param->imageType; it leaves the handle's fields in `param`.
 * The source is a path when size is 0. Answers 1 or 0. */
KORVO_API int KvNewInstance(const void* source, int size, KvDecodeParam* param);

/* Releases the handle and answers 1, once the calls that use it have returned. A DNG handle is released too
 * but answers 0, as a bad one does. */
KORVO_API int recycle(KvRegionHandle* handle);

KORVO_API int getWidth(KvRegionHandle* handle);
KORVO_API int getHeight(KvRegionHandle* handle);
/* Of a DNG; 0 or null for the other types. The text belongs to the handle. */
KORVO_API int getCropOriginX(KvRegionHandle* handle);
KORVO_API int getCropOriginY(KvRegionHandle* handle);
KORVO_API int getCropSizeWidth(KvRegionHandle* handle);
KORVO_API int getCropSizeHeight(KvRegionHandle* handle);
KORVO_API char* getExifMake(KvRegionHandle* handle);

/* A rectangle is given in pixels of the full image (for DNG, of its default crop), and may overhang it.
 * param->sampleSize is 1, 2, 4, or 8 and more; param->colorFormat is RGBA8888 or RGB565, and any other code
 * is refused: 0 (null), with `out` left as it was.
 * At a sample size s the picture is the crop of the whole picture at s, in either pixel format: output pixel
 * (i, j) is pixel (floor(left / s) + i, floor(top / s) + j) of it. That whole picture has the image's sides
 * over s rounded to nearest, as decodeByteArray gives it; a side rounded down gives the same pixels but its
 * last. Its RGB565 is the format's own, not always the conversion of its RGBA8888: a WBMP's white is 0xFFDF
 * at full size, and the screen around a transparent GIF image has the transparent entry's colour where its
 * transparent pixels are 0; a transparent GIF handle reads its source again for that the first time that
 * an RGB565 region is asked, and refuses the region if the image read there has other opaque pixels than the
 * one it holds. A BMP whose data end early is opaque black from the row where they end, and so is each
 * reduced row that takes a sample there. Pixels beyond the whole picture are left as they were, for every
 * type. */

/* Decodes into `out`, of outWidth x outHeight pixels: the rectangle's sides over the sample size, rounded
 * down. Answers 1 or 0, or a negative DNG result code. A rectangle with no output pixel inside the reduced
 * picture answers 0 and leaves `out` as it was (decodeRegion gives null); a DNG's answers 1 with its output
 * all zeros, as DngDecodeRegion2Buf and DngDecodeRegion do for a rectangle outside the default crop, whether
 * in the raw image's margin around it or beyond the raw image. An output with no pixel at all (a side of the
 * rectangle below the sample size) answers 0 for every type but DNG, which answers as DngDecodeRegion2Buf
 * does for the rectangle cut to whole cells of the sample size: KORVO_DNG_UNAVAILABLE, or 1 where all four
 * of its edges are 0; and 0 where an edge lies before the one facing it. Nothing is written. */
KORVO_API int decodeRegion2(KvRegionHandle* handle, void* out, int outWidth, int outHeight, int left,
                            int right, int top, int bottom, KvDecodeParam* param);
/* The same as a new picture, which the caller frees with free(); or null. Only JPEG gives RGB565 here. */
KORVO_API void* decodeRegion(KvRegionHandle* handle, int left, int right, int top, int bottom,
                             KvDecodeParam* param);

/* From any thread, even while the handle is recycled: makes a JPEG or DNG handle that newInstanceFile or
 * newInstanceByteArray made decode nothing ever again, and answers 1; else 0, also when the handle no longer
 * exists. Later decodes of either fail, and so does a sequential JPEG one that is running; a DNG one that is
 * running finishes. */
KORVO_API int decodeRegionCancel(KvRegionHandle* handle);

/* The steps beneath decodeRegion2, which answer 1 or 0. Pixels outside the image are left as they are, but
 * become black in the YUV layouts, which only JPEG offers. There the chroma is that of the whole reduced
 * picture from (x / 2, y / 2) on, rounded toward zero, as for ZIRUDEROR_DecodeRegion. */
enum { KORVO_REGION_RGBA8888 = 0, KORVO_REGION_RGB565 = 1, KORVO_REGION_I420 = 2, KORVO_REGION_NV12 = 19 };

struct PngTileIndex;

/* The rectangle is in pixels of the reduced image, whose sides are the image's over the sample size rounded
 * to nearest, as a whole picture's are. A handle that turns its picture in an RGB format writes the
 * rectangle turned, margins included, as ZIRUDEROR_DecodeRegion does: height x width pixels for a quarter
 * turn... */
KORVO_API int KvDoDecodeRegionEx(DecInfo* info, void* out, int x, int y, int width, int height, int selector,
                                 int sampleSize);
/* ...or of the full one, placed as decodeRegion2 places it, on the whole picture at the sample size: the cell
 * of s x s pixels that the image ends in is part of it only where the side rounds up, and pixels beyond the
 * whole picture are left as they were. */
KORVO_API int KvDoDecodeRegionPNGEx(struct PngTileIndex* index, void* out, int x, int y, int width,
                                    int height, int selector, int sampleSize);
/* A plain crop of an RGBA8888 picture; sampleSize is not read. */
KORVO_API int KvDoDecodeRegionStdEx(const void* image, void* out, int imageWidth, int imageHeight, int x,
                                    int y, int width, int height, int selector, int sampleSize);
