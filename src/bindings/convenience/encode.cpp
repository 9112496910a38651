// The Kjpg encoders.
#include <korvo/convenience.h>

#include <initializer_list>

#include "bindings/convenience/front_end.h"

using namespace korvo;

namespace {

// Starts without a pixel pointer and fills the plane slots in the order of the list, so the
// caller's order decides which plane each slot holds. The list must not be longer than raw.planes,
// as the loop does not check.
RawInfo rawInfoForPlanes(std::initializer_list<const void*> planes, Size size, int format) {
    RawInfo raw = rawInfoFor(nullptr, size, format);
    uint8_t** slot = raw.planes;
    for (const void* plane : planes) *slot++ = static_cast<uint8_t*>(const_cast<void*>(plane));
    return raw;
}

// In these two formats both chroma components share one interleaved plane, so a luma and a chroma
// pointer describe the whole picture.
bool isSemiPlanar(int format) { return format == KORVO_PIXEL_NV21 || format == KORVO_PIXEL_NV12; }

}  // namespace

int KjpgEncodeToFile_Ex(const char* path, const void* pixels, int width, int height, int format, int quality,
                        int* error) {
    // This early return leaves *error untouched, so a caller that reads it must set it beforehand.
    if (!path || width == 0 || height == 0) return 0;
    RawInfo raw = rawInfoFor(pixels, {width, height}, format);
    const int result = ZIRUDEROR_PEncodeJpegToFile(&raw, path, quality);
    // The encoder leaves its error in the RawInfo, which is local, so it has to be copied out
    // before returning.
    if (error) *error = raw.error;
    return result;
}

int KjpgEncodeToFile(const char* path, const void* pixels, int width, int height, int format, int quality) {
    return KjpgEncodeToFile_Ex(path, pixels, width, height, format, quality, nullptr);
}

int KjpgEncodeToFile_YUV(const char* path, const void* y, const void* cb, const void* cr, int width,
                         int height, int format, int quality) {
    // Slots 0, 1 and 2 receive y, cb and cr.
    RawInfo raw = rawInfoForPlanes({y, cb, cr}, {width, height}, format);
    return ZIRUDEROR_PEncodeJpegToFile(&raw, path, quality);
}

int KjpgEncodeToFile_NV(const char* path, const void* luma, const void* chroma, int width, int height,
                        int format, int quality) {
    RawInfo raw = rawInfoForPlanes({luma, chroma}, {width, height}, format);
    // For any format but NV21 and NV12 this answers 0 without running the encoder, so no file is
    // written.
    return isSemiPlanar(format) ? ZIRUDEROR_EncodeJpegToFile(&raw, path, quality) : 0;
}

int KjpgEncodeToBuffer_Ex(uint8_t** buffer, int* size, const void* pixels, int width, int height, int format,
                          int quality, int* error) {
    // As in the file variant, *error is not written here; *buffer and *size also keep their
    // values.
    if (!pixels || width == 0 || height == 0) return 0;
    RawInfo raw = rawInfoFor(pixels, {width, height}, format);
    const int result = ZIRUDEROR_PEncodeJpegToBuffer(&raw, buffer, size, quality);
    if (error) *error = raw.error;
    return result;
}

int KjpgEncodeToBuffer(uint8_t** buffer, int* size, const void* pixels, int width, int height, int format,
                       int quality) {
    return KjpgEncodeToBuffer_Ex(buffer, size, pixels, width, height, format, quality, nullptr);
}

int KjpgEncodeToBuffer_YUV(uint8_t** buffer, int* size, const void* y, const void* cb, const void* cr,
                           int width, int height, int format, int quality) {
    RawInfo raw = rawInfoForPlanes({y, cb, cr}, {width, height}, format);
    // Only I420 is encoded. Another format gives 0 and leaves *buffer and *size as they were.
    return format == KORVO_PIXEL_I420 ? ZIRUDEROR_EncodeJpegToBuffer(&raw, buffer, size, quality) : 0;
}

int KjpgEncodeToBuffer_NV(uint8_t** buffer, int* size, const void* luma, const void* chroma, int width,
                          int height, int format, int quality) {
    RawInfo raw = rawInfoForPlanes({luma, chroma}, {width, height}, format);
    // The same format rule as in KjpgEncodeToFile_NV, with the output going to memory.
    return isSemiPlanar(format) ? ZIRUDEROR_PEncodeJpegToBuffer(&raw, buffer, size, quality) : 0;
}
