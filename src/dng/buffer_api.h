// The exported calls behind the Java class KorvoDngBitmap: each runs one operation of a decoder over a file
// in memory. Beside the results named here they answer the DngErrorCode of whatever went wrong.
#pragma once

#include <korvo/dng.h>
#include <korvo/dng_metadata.h>

// 1, or 0 for a file that the operation does not take; see the decoder's operations of the same purpose.
KORVO_API int parseMetadata(const char* buffer, unsigned length, CPKorvoDngMetadata* metadata,
                            CPKorvoDngExif* exif, CPKorvoDngExif* exif2);
KORVO_API int parseExifInfo(const char* buffer, unsigned length, CPKorvoDngExif* exif);
KORVO_API int parseXMPBuffer(const char* buffer, unsigned length, long long* offset, int* size,
                             CPKorvoDngExif* exif);
KORVO_API int parseDNGImageBuffer(const char* buffer, unsigned length, decInfo* request);

// The rest answer KORVO_DNG_OK or KORVO_DNG_UNAVAILABLE. `out` is RGBA8888, and must hold the request's size
// and its region's.
KORVO_API int decodeDNGImageBuffer(const char* buffer, unsigned length, uint8_t* out, decInfo* request);

// The first leaves a region decoder in the request's handle. A cancelled one succeeds with a blank picture.
KORVO_API int parseDNGImageBuffer_for_RD(const char* buffer, unsigned length, decInfo* request);
KORVO_API int decodeDNGImageBuffer_for_RD(const char* buffer, unsigned length, uint8_t* out,
                                          decInfo* request);

KORVO_API int parseDNGPreviewImageBuffer(const char* buffer, unsigned length, int* width, int* height);
KORVO_API int decodeDNGPreviewImageBuffer(const char* buffer, unsigned length, uint8_t* out, int width,
                                          int height);

// These cancel and delete a region decoder, if there is one, and answer 0.
KORVO_API int cancelDecoding_for_RD(decInfo* request);
KORVO_API int finalizeHandle(decInfo* request);
KORVO_API int KDNG_recycle(KorvoDngDecoder* decoder);
