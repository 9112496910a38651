/* Develops DNG raw files (up to version 1.4): whole, scaled down, by region, or as their preview.
 *
 * Pictures have packed rows. They show the file's default crop in sRGB; Orientation and DefaultScale are left
 * to the caller. Raw data may be uncompressed, Deflate or lossy JPEG, but not lossless JPEG.
 *
 * Calls that share no record may run at the same time. Each one joins its worker threads before it returns.
 * A decode works on four of them at a time, started once for each of its six stages however many opcodes
 * the file holds.
 */
#pragma once

#include <korvo/api.h>
#include <korvo/kv_param.h>

#ifdef __cplusplus
/* Nested by hand, so that C++11 callers can include the headers. */
namespace korvo {
namespace dng {
class KorvoDngDecoder;
}
}  // namespace korvo
using korvo::dng::KorvoDngDecoder;
#else
typedef struct KorvoDngDecoder KorvoDngDecoder;
#endif

/* A result code is one of these or a DngErrorCode. */
enum {
    KORVO_DNG_OK = 1,
    KORVO_DNG_UNAVAILABLE = -1,   /* no such region, decoder or preview */
    KORVO_DNG_FILE_STOPPED = -6,  /* a decode from a file was cancelled, or met lossless JPEG data */
    KORVO_DNG_EMPTY_SOURCE = -7,  /* a region decoder was asked for over no bytes */
    KORVO_DNG_NOT_DECODABLE = -8, /* not a DNG; also KORVO_DNG_FILE_STOPPED for a decode from memory */
    KORVO_DNG_EMPTY = -9,         /* no bytes, or a picture without pixels */
    KORVO_DNG_NO_PIXEL_BUFFER = -10
};

typedef enum DngErrorCode {
    KORVO_DNG_ERROR_UNKNOWN = -10000,
    KORVO_DNG_ERROR_NOT_YET_IMPLEMENTED = -9999,
    KORVO_DNG_ERROR_SILENT = -9998,
    KORVO_DNG_ERROR_CANCELED = -9997,
    KORVO_DNG_ERROR_HOST_INSUFFICIENT = -9996,
    KORVO_DNG_ERROR_MEMORY = -9995,
    KORVO_DNG_ERROR_BAD_FORMAT = -9994,
    KORVO_DNG_ERROR_MATRIX_MATH = -9993,
    KORVO_DNG_ERROR_OPEN_FILE = -9992,
    KORVO_DNG_ERROR_READ_FILE = -9991,
    KORVO_DNG_ERROR_WRITE_FILE = -9990,
    KORVO_DNG_ERROR_END_OF_FILE = -9989,
    KORVO_DNG_ERROR_FILE_DAMAGED = -9988,
    KORVO_DNG_ERROR_TOO_BIG_FOR_DNG = -9987,
    KORVO_DNG_ERROR_TOO_BIG_FOR_TIFF = -9986,
    KORVO_DNG_ERROR_UNSUPPORTED_VERSION = -9985,
    KORVO_DNG_ERROR_OVERFLOW = -9984,
    KORVO_DNG_ERROR_REGION_HAS_WARP = -9983
} DngErrorCode;

enum {
    KORVO_DNG_TEXT_SIZE = 256,    /* of every text field, its NUL included; longer texts are cut */
    KORVO_DNG_BLACK_LEVELS = 256, /* by pattern row (8), pattern column (8) and sample (4) */
    KORVO_DNG_WHITE_LEVELS = 4    /* by sample */
};

/* One request to the decoder, and what the decoder found. Its creator zeroes it. */
typedef struct decInfo {
    KorvoDngDecoder* handle; /* the open region decoder */
    uint32_t width;          /* after a size query the raw image's size; in a decode the output's */
    uint32_t height;
    char make[KORVO_DNG_TEXT_SIZE];
    int32_t cropOriginX; /* the default crop */
    int32_t cropOriginY;
    int32_t cropWidth;
    int32_t cropHeight;
    uint32_t preferredSize; /* the longer side of a preview rendered from the raw image; 0 for full size */
    uint32_t previewWidth;
    uint32_t previewHeight;
    int32_t nrCount; /* rounds of noise reduction */
    int32_t cancel;  /* 1 stops the decode; set it with KDngCancelDecoding */

    /* The region, from the corner of the default crop, bottom and right exclusive; all 0 for the whole image.
     * A decode moves it to count from the corner of the active area. */
    int32_t rdTop;
    int32_t rdBottom;
    int32_t rdLeft;
    int32_t rdRight;

    /* The file's levels, filled by a size query. */
    uint32_t samplesPerPixel;
    uint32_t fileBlackRepeatRows;
    uint32_t fileBlackRepeatCols;
    double fileBlackLevel[KORVO_DNG_BLACK_LEVELS];
    double fileWhiteLevel[KORVO_DNG_WHITE_LEVELS];

    /* The caller's levels, which replace the file's when `useInfo` is 1 and both repeats are 1 to 8. */
    uint32_t userBlackRepeatRows;
    uint32_t userBlackRepeatCols;
    double userBlackLevel[KORVO_DNG_BLACK_LEVELS];
    double userWhiteLevel[KORVO_DNG_WHITE_LEVELS];
    int32_t useInfo;
} decInfo;

/* ---- Whole pictures ----
 *
 * `rgbaFlag` nonzero gives RGBA8888 with alpha 255, zero gives RGB565. Of `params`, the calls read the sample
 * size s (below 1 counts as 1) and the noise-reduction rounds. On success they write the size W x H of the
 * default crop; the picture has roundf(W / s) x roundf(H / s) pixels, each side at least 1. While a decode
 * runs, the active handle is its decInfo. */

/* Return a picture that the caller frees with free(), or null. The first stores its result code in `params`;
 * the second logs it. */
KORVO_API unsigned char* KDngDecodeBuffer(const char* buffer, int length, int rgbaFlag,
                                          KvDecodeParam* params);
KORVO_API unsigned char* KDngDecodeFile(const char* path, int rgbaFlag, KvDecodeParam* params);

/* Decode into `out`, which must hold the picture, and return a result code. `extra` is ignored. */
KORVO_API int KDngDecodeBuffer2Buf(const char* buffer, int length, void* out, int extra, int rgbaFlag,
                                   KvDecodeParam* params);
KORVO_API int KDngDecodeFile2Buf(const char* path, void* out, int extra, int rgbaFlag, KvDecodeParam* params);

/* Stops, from another thread, the running decode whose active handle is `request`. The record is gone once
 * that decode returns, and must not be cancelled afterwards. Returns 1, or 0 for null. */
KORVO_API int KDngCancelDecoding(decInfo* request);

/* ---- Regions ----
 *
 * A region decoder reads the raw image once and keeps it; each request develops only its rectangle. Files
 * with a warp opcode cannot be opened. */

enum { KORVO_DNG_SOURCE_MEMORY = 0, KORVO_DNG_SOURCE_FILE = 1 };

typedef struct DngInstance {
    const char* source; /* the caller's bytes, which must outlive the instance */
    char* path;         /* a copy, owned by the instance */
    int32_t kind;       /* KORVO_DNG_SOURCE_*: which of the two is set */
    int32_t length;
    uint32_t width; /* of the raw image */
    uint32_t height;
    char make[KORVO_DNG_TEXT_SIZE];
    int32_t cropOriginX;
    int32_t cropOriginY;
    int32_t cropWidth;
    int32_t cropHeight;
} DngInstance;

/* Return KORVO_DNG_OK and store in `params` the decoder (as the active handle), its instance and the raw
 * image's size. Release both with DngRdDestroy. A length below 1 is KORVO_DNG_EMPTY_SOURCE, and every other
 * failure KORVO_DNG_NOT_DECODABLE. */
KORVO_API int DngNewInstanceBuffer(const char* buffer, int length, KvDecodeParam* params);
KORVO_API int DngNewInstanceFile(const char* path, KvDecodeParam* params);

/* Decode a rectangle, given from the corner of the default crop, as RGBA8888 at full size; pixels beyond the
 * crop, where the whole picture ends, are 0, and a rectangle wholly beyond it succeeds all zeros, whether it
 * lies in the raw image's margin around the crop or beyond the raw image. An empty one, unless all four
 * edges are 0, is refused: null, or KORVO_DNG_UNAVAILABLE. Only the noise-reduction rounds of `params` are
 * read. The first
 * returns a picture that the caller frees with free(), or null; the second a result code. Once the decoder is
 * cancelled, every decode that starts fails: KORVO_DNG_FILE_STOPPED for an instance over a file,
 * KORVO_DNG_NOT_DECODABLE over memory. */
KORVO_API unsigned char* DngDecodeRegion(int top, int bottom, int left, int right,
                                         const KvDecodeParam* params, KorvoDngDecoder* decoder,
                                         const DngInstance* instance);
KORVO_API int DngDecodeRegion2Buf(int top, int bottom, int left, int right, const KvDecodeParam* params,
                                  KorvoDngDecoder* decoder, const DngInstance* instance, unsigned char* out);

/* Makes every region decode that starts from now on stop at once, for good. Any thread may call it. Returns
 * 1, or 0 for null. */
KORVO_API int CancleDngDecode(KorvoDngDecoder* decoder);

/* Either argument may be null. The decoder is destroyed once the region decodes that use it on other
 * threads have returned; those that start later fail. A decoder released already, or by another thread
 * meanwhile, is refused with its instance, and neither is touched. Returns 0. */
KORVO_API int DngRdDestroy(KorvoDngDecoder* decoder, DngInstance* instance);

/* The fields of an instance, which must not be null. */
KORVO_API int getDngWidth(const DngInstance* instance);
KORVO_API int getDngHeight(const DngInstance* instance);
KORVO_API int KDngGetCropOriginX(const DngInstance* instance);
KORVO_API int KDngGetCropOriginY(const DngInstance* instance);
KORVO_API int KDngGetCropSizeWidth(const DngInstance* instance);
KORVO_API int KDngGetCropSizeHeight(const DngInstance* instance);
KORVO_API char* KDngGetExifMake(DngInstance* instance);

/* The calls above in terms of a request; they return result codes. The first leaves a new decoder in the
 * request's handle, with the size, make, crop and levels. The second decodes the request's region with the
 * decoder in its handle, into `out` of width x height pixels, which must be the region's size; a handle that
 * is not a live region decoder is KORVO_DNG_UNAVAILABLE, and `out` is left as it was. */
KORVO_API int parseDNGImageFile_for_RD(const char* path, decInfo* request);
KORVO_API int decodeDNGImageFile_for_RD(const char* path, char* out, decInfo* request);

/* ---- Metadata and previews ---- */

typedef struct DngMetaDataSummary {
    int32_t valid;
    char make[KORVO_DNG_TEXT_SIZE];
    int32_t width; /* of the raw image */
    int32_t height;
    int32_t cropOriginX; /* the default crop, whose size is that of a whole decode */
    int32_t cropOriginY;
    int32_t cropWidth;
    int32_t cropHeight;
} DngMetaDataSummary;

/* Return 1 with the summary filled, 0 for a source that is not a DNG, or a DngErrorCode with the summary
 * untouched. */
KORVO_API int KDngParseMetaData(const char* path, DngMetaDataSummary* summary);
KORVO_API int KDngParseMetaDataBA(const char* buffer, int length, DngMetaDataSummary* summary);

/* The size of the file's first preview. Returns a result code; on failure the size is 0 x 0. */
KORVO_API int parseDNGPreviewImageBuffer2(const char* buffer, unsigned length, int* width, int* height);

/* Fills `out` with width x height RGBA8888 pixels and returns a result code. A JPEG preview is decoded and
 * cut to fit; in place of any other preview the raw image is developed and scaled to fit. */
KORVO_API int decodeDNGPreviewImageBuffer2(const char* buffer, unsigned length, unsigned char* out, int width,
                                           int height);

#ifdef __cplusplus
/* The memory forms of the request calls, and CancleDngDecode for a request's handle. The C names belong to
 * the functions behind the Java class, which answer with other codes. */
namespace korvo {
namespace dng {
[[gnu::visibility("default")]] int parseDNGImageBuffer_for_RD(const char* buffer, unsigned length,
                                                              decInfo* request);
[[gnu::visibility("default")]] int decodeDNGImageBuffer_for_RD(const char* buffer, unsigned length, char* out,
                                                               decInfo* request);
[[gnu::visibility("default")]] int cancelDecoding_for_RD(decInfo* request);
}  // namespace dng
}  // namespace korvo
#endif
