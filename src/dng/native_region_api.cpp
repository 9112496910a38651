// The exported calls of the region decoder.

#include <korvo/dng.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "dng/base/error.h"
#include "dng/crop.h"
#include "dng/decoder.h"
#include "dng/native_support.h"
#include "dng/rgba_picture.h"
#include "foundation/live_handles.h"
#include "foundation/regular_file.h"

namespace korvo::dng {
namespace {

int openRegionDecoder(const Source& source, decInfo* request) {
    if (!request) return KORVO_DNG_NOT_DECODABLE;
    return resultOrErrorCode([&]() -> int {
        std::unique_ptr<KorvoDngDecoder> decoder = source.open();
        if (!decoder->parseSize_for_RD(request) || decoder->haveWarpOpcode()) return KORVO_DNG_NOT_DECODABLE;
        decoder->finalizeRegionHandle();  // each decode reads the source through a stream of its own
        if (!enlistHandle(decoder.get(), HandleKind::DngDecoder)) return KORVO_DNG_ERROR_MEMORY;
        request->handle = decoder.release();
        return KORVO_DNG_OK;
    });
}

// A decoder that reads the file that the region decoder was made of, through a stream of its own, whatever
// has become of its name since; there is none when the file has been written in place, which the kept raw
// image no longer matches. Memory stays the caller's to keep.
std::unique_ptr<KorvoDngDecoder> openFor(const Source& source, const KorvoDngDecoder& regionDecoder) {
    std::FILE* kept = source.path && regionDecoder.mStream ? regionDecoder.mStream->file() : nullptr;
    if (!kept) return source.open();
    return std::make_unique<KorvoDngDecoder>(std::make_unique<KorvoDngStream>(reopenKeptFile(kept)));
}

// The handle must be a live region decoder, which stays alive until the decode returns.
int decodeRegion(const Source& source, void* out, decInfo* request) {
    if (!out || !request || !request->handle) return KORVO_DNG_UNAVAILABLE;
    const PinOf<KorvoDngDecoder> regionDecoder(request->handle, HandleKind::DngDecoder);
    if (!regionDecoder) return KORVO_DNG_UNAVAILABLE;
    return resultOrErrorCode([&] {
        const std::unique_ptr<KorvoDngDecoder> decoder = openFor(source, *regionDecoder);
        decoder->borrowRawImage(*regionDecoder);
        // A region without pixels leaves the picture blank, and that counts as success. A cancelled one
        // stops as a whole decode does: a blank or half-drawn tile must not pass for the picture.
        const bool drew = decoder->decode_for_RD(static_cast<uint8_t*>(out), request);
        if (decoder->isCancelled()) return source.path ? KORVO_DNG_FILE_STOPPED : KORVO_DNG_NOT_DECODABLE;
        return drew || decoder->isValidDng() ? KORVO_DNG_OK : KORVO_DNG_NOT_DECODABLE;
    });
}

int newInstance(const Source& source, KvDecodeParam* params) {
    decInfo request{};
    if (!params) return KORVO_DNG_NOT_DECODABLE;
    (void)leadTo(*params, KORVO_IMAGE_UNKNOWN, nullptr);  // nowhere, until the instance is made
    if (openRegionDecoder(source, &request) != KORVO_DNG_OK) return KORVO_DNG_NOT_DECODABLE;
    auto* instance = new (std::nothrow) DngInstance{};
    if (instance && source.path) instance->path = strdup(source.path);
    if (!instance || (source.path && !instance->path)) {
        DngRdDestroy(request.handle, instance);
        return KORVO_DNG_NOT_DECODABLE;
    }
    instance->kind = source.path ? KORVO_DNG_SOURCE_FILE : KORVO_DNG_SOURCE_MEMORY;
    instance->source = source.buffer;
    instance->length = static_cast<int32_t>(source.length);
    instance->width = request.width;
    instance->height = request.height;
    std::ranges::copy(request.make, instance->make);
    const DefaultCrop crop = {request.cropOriginX, request.cropOriginY, request.cropWidth,
                              request.cropHeight};
    crop.storeIn(*instance);

    if (!leadTo(*params, KORVO_IMAGE_UNKNOWN, request.handle)) {
        DngRdDestroy(request.handle, instance);
        return KORVO_DNG_ERROR_MEMORY;
    }
    params->dngInstance = instance;
    params->width = getDngWidth(instance);
    params->height = getDngHeight(instance);
    return KORVO_DNG_OK;
}

// Decodes into `picture`, or into new memory if that is empty. A rectangle of four zeros is allowed, and has
// no pixels.
int decodeRectangle(const KorvoDngRect& rect, const KvDecodeParam* params, KorvoDngDecoder* decoder,
                    const DngInstance* instance, Pixels& picture) {
    if (!decoder || !instance || (rect.isEmpty() && rect != KorvoDngRect{})) return KORVO_DNG_UNAVAILABLE;
    decInfo request{};
    request.handle = decoder;
    request.width = rect.width();
    request.height = rect.height();
    request.nrCount = params ? params->noiseReductionRounds : 0;
    setRegion(request, rect);
    const Source source = instance->kind == KORVO_DNG_SOURCE_FILE
                              ? Source::file(instance->path)
                              : Source::memory(instance->source, instance->length);
    return resultOrErrorCode([&] {
        if (!picture.data())
            picture = Pixels::allocate(request.width, request.height, RgbaPicture::kBytesPerPixel);
        return decodeRegion(source, picture.data(), &request);
    });
}

}  // namespace

int parseDNGImageBuffer_for_RD(const char* buffer, unsigned length, decInfo* request) {
    return openRegionDecoder(Source::memory(buffer, length), request);
}

int decodeDNGImageBuffer_for_RD(const char* buffer, unsigned length, char* out, decInfo* request) {
    return decodeRegion(Source::memory(buffer, length), out, request);
}

int cancelDecoding_for_RD(decInfo* request) { return CancleDngDecode(request ? request->handle : nullptr); }

void destroyRegionDecoder(KorvoDngDecoder* decoder, DngInstance* instance) {
    delete decoder;
    if (instance) std::free(instance->path);
    delete instance;
}

}  // namespace korvo::dng

using namespace korvo::dng;

int parseDNGImageFile_for_RD(const char* path, decInfo* request) {
    return openRegionDecoder(Source::file(path), request);
}

int decodeDNGImageFile_for_RD(const char* path, char* out, decInfo* request) {
    return decodeRegion(Source::file(path), out, request);
}

int DngNewInstanceBuffer(const char* buffer, int length, KvDecodeParam* params) {
    return length < 1 ? KORVO_DNG_EMPTY_SOURCE : newInstance(Source::memory(buffer, length), params);
}

int DngNewInstanceFile(const char* path, KvDecodeParam* params) {
    return newInstance(Source::file(path), params);
}

unsigned char* DngDecodeRegion(int top, int bottom, int left, int right, const KvDecodeParam* params,
                               KorvoDngDecoder* decoder, const DngInstance* instance) {
    Pixels picture;
    const int result = decodeRectangle({top, left, bottom, right}, params, decoder, instance, picture);
    return result == KORVO_DNG_OK ? picture.release() : nullptr;
}

int DngDecodeRegion2Buf(int top, int bottom, int left, int right, const KvDecodeParam* params,
                        KorvoDngDecoder* decoder, const DngInstance* instance, unsigned char* out) {
    Pixels picture(out);
    return out ? decodeRectangle({top, left, bottom, right}, params, decoder, instance, picture)
               : KORVO_DNG_UNAVAILABLE;
}

int CancleDngDecode(KorvoDngDecoder* decoder) {
    const auto lock = korvo::lockLiveHandles();
    auto* live = korvo::findListed<KorvoDngDecoder>(decoder, korvo::HandleKind::DngDecoder);
    if (live) live->cancel();
    return live ? 1 : 0;
}

// A decoder that is not listed is released already, or being released by another thread: touching it, or its
// instance, would free them twice.
int DngRdDestroy(KorvoDngDecoder* decoder, DngInstance* instance) {
    if (decoder && !korvo::withdrawListed(decoder, korvo::HandleKind::DngDecoder)) return 0;
    destroyRegionDecoder(decoder, instance);
    return 0;
}

int getDngWidth(const DngInstance* instance) { return static_cast<int>(instance->width); }
int getDngHeight(const DngInstance* instance) { return static_cast<int>(instance->height); }
int KDngGetCropOriginX(const DngInstance* instance) { return instance->cropOriginX; }
int KDngGetCropOriginY(const DngInstance* instance) { return instance->cropOriginY; }
int KDngGetCropSizeWidth(const DngInstance* instance) { return instance->cropWidth; }
int KDngGetCropSizeHeight(const DngInstance* instance) { return instance->cropHeight; }
char* KDngGetExifMake(DngInstance* instance) { return instance->make; }
