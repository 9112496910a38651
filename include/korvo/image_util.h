/* The camera's interface: JPEG to and from YUV or RGB buffers, with rotation, scaling and background jobs.
 *
 * `type` is KORVO_PIXEL_I420, _NV21, _NV12, _YUYV, _RGBA8888 or _BGRA8888. Unless they say otherwise the
 * calls answer 1 or 0, and any number may run at once. The malloc block behind `buffer` and `size` is as in
 * jpeg_encode.h, and so is what becomes of a file: a refused or failed encode leaves what the path held. */
#pragma once

#include <korvo/dec_info.h>
#include <korvo/threadpool.h>

/* Fits the JPEG into width x height pixels, centred, on opaque black (Y 0, chroma 128 in the YUV types); a
 * smaller one is not enlarged. In YUYV, whose pictures begin on the first pixel of a pair, one centred from
 * an odd column lies a column further right. The source is a path when size is 0. */
KORVO_API int decodeJPEG(const void* source, int size, void* out, int width, int height, int type);

/* A handle with its headers read, for DRAVJ_CreatExifInfo; or null. A buffer must outlive it. */
KORVO_API DecInfo* getExif(const void* source, int size);
/* Releases it as ZIRUDEROR_DestroyDecInfo does. */
KORVO_API int destroyExif(DecInfo* handle);

/* The Opt forms differ only in what they log. Every encode here, of any type, size or turn, takes the quality
 * as ZIRUDEROR_PEncodeJpegToFile does: 0 means 1, and a negative one or one above 100 means 100; only the
 * background encode below refuses a quality below 1. */
KORVO_API int encodeJPEGToFile(const void* pixels, int width, int height, int type, const char* path,
                               int quality);
KORVO_API int encodeJPEGToFileOpt(const void* pixels, int width, int height, int type, const char* path,
                                  int quality);
KORVO_API int encodeJPEGToBuffer(const void* pixels, int width, int height, int type, uint8_t** buffer,
                                 int* size, int quality);
KORVO_API int encodeJPEGToBufferOpt(const void* pixels, int width, int height, int type, uint8_t** buffer,
                                    int* size, int quality);

/* A copy turned clockwise by 90, 180 or 270 degrees; any other angle means none. YUYV cannot be turned. */
KORVO_API int encodeJPEGToFile2(const void* pixels, int width, int height, int type, const char* path,
                                int quality, int rotation);
KORVO_API int encodeJPEGToBuffer2(const void* pixels, int width, int height, int type, uint8_t** buffer,
                                  int* size, int quality, int rotation);

/* A resized copy, of I420 or NV21 only. */
KORVO_API int encodeScaledJPEGToFile(const void* pixels, int width, int height, int outWidth, int outHeight,
                                     int type, const char* path, int quality);
KORVO_API int encodeScaledJPEGToBuffer(const void* pixels, int width, int height, int outWidth, int outHeight,
                                       int type, uint8_t** buffer, int* size, int quality);

/* ---- Background encoding ---- */

/* A pool with that many workers, or null. */
KORVO_API korvo_threadpool* initTask(int workers);
/* Posts an encode from any thread, and answers as korvo_threadpool_add_task. The pixels and the two results
 * are the job's until waitTask returns; *size is then 0 if it failed. Unlike encodeJPEGToBuffer, a job with a
 * quality below 1 is not encoded, and fails so. */
KORVO_API int encodeJPEGToBufferAsync(const void* pixels, int width, int height, int type, uint8_t** buffer,
                                      int* size, int quality, korvo_threadpool* pool);
/* Finishes every job and frees the pool, as korvo_threadpool_free with `wait` does: from one of the pool's
 * jobs it does nothing, and a second waitTask while one runs returns once that one has freed the pool. */
KORVO_API void waitTask(korvo_threadpool* pool);
/* Reserved: always 0. */
KORVO_API int encodeJPEGToFileAsync(void);

typedef struct KvEncodeJob {
    const void* pixels;
    uint8_t** buffer; /* must be set for a file too */
    char* path;       /* a malloc block; null encodes to the buffer */
    int* size;
    int32_t type;
    int32_t width, height;
    int32_t quality;
} KvEncodeJob;

/* The pool task: runs a malloc'ed KvEncodeJob, and frees it with its path. */
KORVO_API void encodeAsync(void* job);
