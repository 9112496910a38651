/* Probing, decoding and encoding in one call each. The Kjpg functions serve JPEG; the Korvo functions also
 * BMP, PNG, GIF and WBMP. None keeps any state, so any number may run at once. Parameters named `unused` are
 * not read. */
#pragma once

#include <korvo/constants.h>

/* ---- Probes ---- */

/* In bytes; 0 for a file that cannot be opened, is empty, or has 2 GiB or more. */
KORVO_API int KjpgGetFileSize(const char* path);
KORVO_API int KorvoGetFileSize(const char* path);

/* These store the size that the header gives, and answer 1 for a JPEG, else 0... */
KORVO_API int KjpgGetImageInfoFromBuffer(const void* base, int offset, int size, int* width, int* height);
KORVO_API int KjpgGetImageInfoFromFile(const char* path, int unused1, int unused2, int* width, int* height);
/* ...or the ImageTypeCode. The buffer forms of both read the `size` bytes that start at `base + offset`. */
KORVO_API int KorvoGetImageInfoFromBuffer(const void* base, int offset, int size, int* width, int* height);
KORVO_API int KorvoGetImageInfoFromFile(const char* path, int unused1, int unused2, int* width, int* height);

/* ---- Decoding ----
 *
 * `out` holds (width / sampleSize) x (height / sampleSize) pixels of `format`, both rounded down but at least
 * 1; a sample size below 1 counts as 1. Every type can give RGBA8888, BGRA8888 and RGB565. Nonzero means
 * success. */

/* KORVO_OPTION_EXIF_ORIENTATION in `options` turns a JPEG of orientation 3, 6 or 8 upright in the RGB
 * formats, GRAY8, I444, I420, NV12 and NV21, whose chroma then covers pixels of the upright picture by the
 * rule of constants.h; in I422, I440 and YUYV the call fails. */
typedef struct KjpgDecodeOpt {
    uint32_t options; /* in: KORVO_OPTION_EXIF_ORIENTATION turns the picture upright */
    int32_t width;    /* out: the size of the picture in `out` */
    int32_t height;
} KjpgDecodeOpt;

KORVO_API int KjpgDecodeFile(const char* path, void* out, int unused, int format, int sampleSize);
KORVO_API int KjpgDecodeFileOpt(const char* path, void* out, int unused, int format, int sampleSize,
                                KjpgDecodeOpt* opt);
KORVO_API int KjpgDecodeBuffer(const void* buffer, void* out, int size, int format, int sampleSize);
KORVO_API int KjpgDecodeBufferOpt(const void* buffer, void* out, int size, int format, int sampleSize,
                                  KjpgDecodeOpt* opt);

KORVO_API int KorvoDecodeFile(const char* path, void* out, int unused, int format, int sampleSize);
KORVO_API int KorvoDecodeFileOpt(const char* path, void* out, int unused, int format, int sampleSize,
                                 KjpgDecodeOpt* opt);
KORVO_API int KorvoDecodeBuffer(const void* buffer, void* out, int size, int format, int sampleSize);
KORVO_API int KorvoDecodeBufferOpt(const void* buffer, void* out, int size, int format, int sampleSize,
                                   KjpgDecodeOpt* opt);

/* ---- Encoding ----
 *
 * All answer 1 or 0. Layouts, and the malloc block behind `buffer` and `size`, are as in jpeg_encode.h. The
 * _Ex forms store RawInfo.error, unless they refuse their arguments. The _YUV forms take the planes of I420,
 * and the _NV forms those of NV21 or NV12. A file is replaced only by a complete JPEG, as jpeg_encode.h says:
 * a refused or failed encode leaves what the path held. The quality is that of the encoder beneath: the
 * single-threaded one for KjpgEncodeToFile_NV and KjpgEncodeToBuffer_YUV, which clamps it to 1..100, and the
 * parallel one for the rest, where a negative quality means 100. */

KORVO_API int KjpgEncodeToFile(const char* path, const void* pixels, int width, int height, int format,
                               int quality);
KORVO_API int KjpgEncodeToFile_Ex(const char* path, const void* pixels, int width, int height, int format,
                                  int quality, int* error);
KORVO_API int KjpgEncodeToFile_YUV(const char* path, const void* y, const void* cb, const void* cr, int width,
                                   int height, int format, int quality);
KORVO_API int KjpgEncodeToFile_NV(const char* path, const void* luma, const void* chroma, int width,
                                  int height, int format, int quality);

KORVO_API int KjpgEncodeToBuffer(uint8_t** buffer, int* size, const void* pixels, int width, int height,
                                 int format, int quality);
KORVO_API int KjpgEncodeToBuffer_Ex(uint8_t** buffer, int* size, const void* pixels, int width, int height,
                                    int format, int quality, int* error);
KORVO_API int KjpgEncodeToBuffer_YUV(uint8_t** buffer, int* size, const void* y, const void* cb,
                                     const void* cr, int width, int height, int format, int quality);
KORVO_API int KjpgEncodeToBuffer_NV(uint8_t** buffer, int* size, const void* luma, const void* chroma,
                                    int width, int height, int format, int quality);
