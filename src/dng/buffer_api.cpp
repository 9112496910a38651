/*
 * Runs decoder operations on a file held in memory and turns their outcome into an int. The calls
 * for metadata, XMP and whole images go through withDecoder, whose decoder lives for that one
 * call. Region and preview calls forward to other functions instead. A region decoder stays in the
 * request's handle between calls, so the region parse comes before the region decode, and
 * finalizeHandle ends the sequence.
 */
#include "dng/buffer_api.h"

#include <utility>

#include "dng/base/error.h"
#include "dng/decoder.h"

namespace dng = korvo::dng;

namespace {

template <class Operation>
int withDecoder(const char* buffer, unsigned length, Operation operation) {
    // The decoder is built inside the lambda so that a failure in its constructor becomes a result
    // code just like one in the operation. The temporary is deleted once the operation has
    // returned its int.
    return dng::resultOrErrorCode(
        [&]() -> int { return operation(*std::make_unique<KorvoDngDecoder>(buffer, length)); });
}

// Folds the "not decodable" answer into KORVO_DNG_UNAVAILABLE, since region callers are promised
// no such value; other results, error codes included, pass unchanged.
int regionResult(int result) { return result == KORVO_DNG_NOT_DECODABLE ? KORVO_DNG_UNAVAILABLE : result; }

}  // namespace

int parseMetadata(const char* buffer, unsigned length, CPKorvoDngMetadata* metadata, CPKorvoDngExif* exif,
                  CPKorvoDngExif* exif2) {
    return withDecoder(buffer, length, [&](KorvoDngDecoder& decoder) {
        return decoder.parseMetadata(metadata, exif, exif2);
    });
}

int parseExifInfo(const char* buffer, unsigned length, CPKorvoDngExif* exif) {
    return withDecoder(buffer, length, [&](KorvoDngDecoder& decoder) { return decoder.parseExifInfo(exif); });
}

int parseXMPBuffer(const char* buffer, unsigned length, long long* offset, int* size, CPKorvoDngExif* exif) {
    return withDecoder(buffer, length,
                       [&](KorvoDngDecoder& decoder) { return decoder.parseXMPInfo(offset, size, exif); });
}

int parseDNGImageBuffer(const char* buffer, unsigned length, decInfo* request) {
    return withDecoder(buffer, length, [&](KorvoDngDecoder& decoder) { return decoder.parseSize(request); });
}

int decodeDNGImageBuffer(const char* buffer, unsigned length, uint8_t* out, decInfo* request) {
    return withDecoder(buffer, length, [&](KorvoDngDecoder& decoder) {
        return decoder.decode(out, request) ? KORVO_DNG_OK : KORVO_DNG_UNAVAILABLE;
    });
}

int parseDNGImageBuffer_for_RD(const char* buffer, unsigned length, decInfo* request) {
    return regionResult(dng::parseDNGImageBuffer_for_RD(buffer, length, request));
}

int decodeDNGImageBuffer_for_RD(const char* buffer, unsigned length, uint8_t* out, decInfo* request) {
    return regionResult(
        dng::decodeDNGImageBuffer_for_RD(buffer, length, reinterpret_cast<char*>(out), request));
}

int parseDNGPreviewImageBuffer(const char* buffer, unsigned length, int* width, int* height) {
    return parseDNGPreviewImageBuffer2(buffer, length, width, height);
}

int decodeDNGPreviewImageBuffer(const char* buffer, unsigned length, uint8_t* out, int width, int height) {
    return decodeDNGPreviewImageBuffer2(buffer, length, out, width, height);
}

int cancelDecoding_for_RD(decInfo* request) {
    dng::cancelDecoding_for_RD(request);
    return 0;
}

int finalizeHandle(decInfo* request) {
    // The handle is cleared before the decoder goes to KDNG_recycle, so a second call passes null
    // instead of a pointer already deleted.
    return request ? KDNG_recycle(std::exchange(request->handle, nullptr)) : 0;
}

int KDNG_recycle(KorvoDngDecoder* decoder) { return DngRdDestroy(decoder, nullptr); }
