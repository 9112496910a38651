// The exported calls that decode a whole picture, a preview or the metadata summary.

#include <korvo/dng.h>
#include <korvo/imaging.h>

#include <algorithm>
#include <memory>

#include "dng/base/error.h"
#include "dng/base/rounding.h"
#include "dng/crop.h"
#include "dng/decoder.h"
#include "dng/metadata/flat_records.h"
#include "dng/native_support.h"
#include "dng/rgba_picture.h"
#include "formats/common/fit.h"
#include "foundation/live_handles.h"
#include "foundation/log.h"
#include "foundation/pixel_format.h"

namespace korvo::dng {
namespace {

// Develops the request's picture into `out`, or else into new memory. No pixels mean that the decode stopped.
Pixels develop(const Source& source, decInfo& request, uint8_t* out) {
    // This is a fresh decoder; the one that decodeWhole used to parse the size is already gone.
    const std::unique_ptr<KorvoDngDecoder> decoder = source.open();
    if (out) return decoder->decode(out, &request) ? Pixels(out) : Pixels();
    // Until the raw image has been read, the size is only what the file claims.
    if (!decoder->decode(&request)) return {};
    Pixels pixels = Pixels::allocate(request.width, request.height, RgbaPicture::kBytesPerPixel);
    return decoder->writePicture(pixels.data(), &request) ? std::move(pixels) : Pixels();
}

// The last step that the picture needs writes into the output if there is one; the result is left in
// `picture`.
int decodeWhole(const Source& source, const Output& output, bool wantsRgba, KvDecodeParam& params,
                Pixels& picture) {
    // Null when the caller wants new memory.
    auto* const out = static_cast<uint8_t*>(output.pixels);
    decInfo request{};
    request.nrCount = params.noiseReductionRounds;
    if (!source.open()->parseSize(&request)) return KORVO_DNG_NOT_DECODABLE;
    // A negative crop side means that no crop is given, and the parsed size stays.
    if (request.cropWidth >= 0) request.width = static_cast<uint32_t>(request.cropWidth);
    if (request.cropHeight >= 0) request.height = static_cast<uint32_t>(request.cropHeight);
    // The point takes the vertical side first, hence height before width.
    const KorvoDngPoint full = {saturateToInt32(request.height), saturateToInt32(request.width)};
    const bool scales = params.sampleSize > 1;
    const Size scaledSize =
        formats::sampledSize({full.h, full.v}, params.sampleSize, formats::SideRounding::Nearest);
    if (scaledSize.empty()) return KORVO_DNG_EMPTY;
    // Only a caller that states its buffer's size gets this check. It compares the size after
    // scaling, not the full one.
    if (output.size && *output.size != scaledSize) return KORVO_DNG_NOT_DECODABLE;
    const auto width = static_cast<uint32_t>(scaledSize.width);
    const auto height = static_cast<uint32_t>(scaledSize.height);

    // Declared after `request`, so it is destroyed first and never outlives the object it points
    // to.
    const ActiveDecode active(params, &request, HandleKind::DngRequest);
    if (!active) return KORVO_DNG_ERROR_MEMORY;
    // Developing is the last step only for unscaled RGBA. With sampleSize 2 and no RGBA, for
    // example, developing and resizing both get new memory, and only the packing to RGB565 writes
    // to `out`.
    picture = develop(source, request, wantsRgba && !scales ? out : nullptr);
    // The same stop has a different code for a file than for a buffer.
    if (!picture.data()) return source.path ? KORVO_DNG_FILE_STOPPED : KORVO_DNG_NOT_DECODABLE;

    const auto next = [&](uint8_t* given, size_t bytesPerPixel) {
        return given ? Pixels(given) : Pixels::allocate(width, height, bytesPerPixel);
    };
    if (scales) {
        // If RGB565 is still to come, `out` must not be used yet: it need only have room for the
        // smaller pixels.
        Pixels scaled = next(wantsRgba ? out : nullptr, RgbaPicture::kBytesPerPixel);
        korvo_resize_rgba8888(picture.data(), scaled.data(), full.h, full.v, static_cast<int>(width),
                              static_cast<int>(height));
        // The resizer drops the low bits of every channel.
        RgbaPicture{scaled.data(), width, height}.makeOpaque();
        // The full-size picture has to live until the resizer has read it, so both are in memory
        // up to here.
        picture = std::move(scaled);
    }
    if (!wantsRgba) {
        Pixels packed = next(out, kRgb565Bytes);
        rgba8888_to_rgb565(static_cast<int>(width), static_cast<int>(height), picture.data(),
                           reinterpret_cast<uint16_t*>(packed.data()));
        picture = std::move(packed);
    }
    // Reports the full size even when the picture was scaled: 6000 by 4000 with sampleSize 4 still
    // gives 6000 by 4000. A decode that fails earlier does not get here.
    params.width = full.h;
    params.height = full.v;
    return KORVO_DNG_OK;
}

int guardedDecode(const Source& source, const Output& output, int rgbaFlag, KvDecodeParam* params,
                  Pixels& picture) {
    // Must come first, since the next statement already dereferences `params`.
    if (!params) return KORVO_DNG_NOT_DECODABLE;
    (void)leadTo(*params, KORVO_IMAGE_UNKNOWN, nullptr);
    if (source.isEmpty()) return KORVO_DNG_EMPTY;
    return resultOrErrorCode([&] { return decodeWhole(source, output, rgbaFlag != 0, *params, picture); });
}

// The flat records of one metadata query, too large for the stack of an app's thread.
struct FlatMetadata {
    CPKorvoDngMetadata metadata;
    CPKorvoDngExif defaults;
    CPKorvoDngExif exif;
};

using MetadataParser = bool (KorvoDngDecoder::*)(CPKorvoDngMetadata*, CPKorvoDngExif*, CPKorvoDngExif*);

// Returns 1 on success, and 0 when there is no summary, no input or the parser reports failure.
// `parser` selects which of the decoder's metadata readers runs.
int summarize(const Source& source, MetadataParser parser, DngMetaDataSummary* summary) {
    if (!summary || source.isEmpty()) return 0;
    return resultOrErrorCode([&] {
        // make_unique zeroes the records. The block sizes must start at 0, or the release below
        // could free a pointer that was never set.
        const auto flat = std::make_unique<FlatMetadata>();
        // Releases the blocks on every way out, including a failed parse. Being declared after
        // `flat`, it does so while the record still exists.
        const Owned<CPKorvoDngMetadata, freeCPKorvoDngMetadata> metadata(&flat->metadata);
        // The decoder is a temporary that dies at the end of this statement, so later lines may
        // use only the flat records. After a failed parse, `valid` is the only summary field
        // written here.
        summary->valid = (*source.open().*parser)(metadata.get(), &flat->defaults, &flat->exif);
        if (!summary->valid) return 0;
        std::ranges::copy(flat->exif.Make, summary->make);
        summary->width = saturateToInt32(metadata->ImageWidth);
        summary->height = saturateToInt32(metadata->ImageHeight);
        // Callers size their bitmaps by this crop, so it must be the one that a decode uses.
        const DefaultCrop crop = {metadata->CropOriginX, metadata->CropOriginY, metadata->CropWidth,
                                  metadata->CropHeight};
        crop.clippedTo(metadata->ImageWidth, metadata->ImageHeight).storeIn(*summary);
        // A crop side that is still negative stands for the whole side, and callers get the real
        // number instead.
        if (summary->cropWidth < 0) summary->cropWidth = summary->width;
        if (summary->cropHeight < 0) summary->cropHeight = summary->height;
        return 1;
    });
}

}  // namespace

// Parses the size without developing pixels, so true does not promise that a full decode will
// succeed.
bool isDecodable(const Source& source) {
    decInfo request{};
    return !source.isEmpty() && resultOrErrorCode([&] {
                                    return source.open()->parseSize(&request) ? KORVO_DNG_OK : 0;
                                }) == KORVO_DNG_OK;
}

// A null buffer is refused up front because decodeWhole would take it as a wish for new memory,
// and that picture would be lost on return.
int decodeInto(const Source& source, const Output& output, int rgbaFlag, KvDecodeParam* params) {
    Pixels picture;
    return output.pixels ? guardedDecode(source, output, rgbaFlag, params, picture)
                         : KORVO_DNG_NO_PIXEL_BUFFER;
}

}  // namespace korvo::dng

using namespace korvo::dng;

// Returns newly allocated pixels that the caller then owns, or null. The reason for a failure is
// left in params->dngResult.
unsigned char* KDngDecodeBuffer(const char* buffer, int length, int rgbaFlag, KvDecodeParam* params) {
    Pixels picture;
    const int result = guardedDecode(Source::memory(buffer, length), {}, rgbaFlag, params, picture);
    if (params) params->dngResult = result;
    return result == KORVO_DNG_OK ? picture.release() : nullptr;
}

// Unlike the buffer call, this one does not store its result in `params`; a failure code goes only
// to the log.
unsigned char* KDngDecodeFile(const char* path, int rgbaFlag, KvDecodeParam* params) {
    Pixels picture;
    const int result = guardedDecode(Source::file(path), {}, rgbaFlag, params, picture);
    if (result == KORVO_DNG_OK) return picture.release();
    KORVO_LOG_ERROR(kLogTag, "Return : %d \n", result);
    return nullptr;
}

// No size is passed on, so `out` must have room for the scaled picture in the chosen pixel format.
int KDngDecodeBuffer2Buf(const char* buffer, int length, void* out, int /*extra*/, int rgbaFlag,
                         KvDecodeParam* params) {
    return decodeInto(Source::memory(buffer, length), {.pixels = out}, rgbaFlag, params);
}

int KDngDecodeFile2Buf(const char* path, void* out, int /*extra*/, int rgbaFlag, KvDecodeParam* params) {
    return decodeInto(Source::file(path), {.pixels = out}, rgbaFlag, params);
}

// The 1 says only that a request was given, not that its decode has stopped.
int KDngCancelDecoding(decInfo* request) {
    if (request) raiseFlag(request->cancel);
    return request ? 1 : 0;
}

int KDngParseMetaData(const char* path, DngMetaDataSummary* summary) {
    return summarize(Source::file(path), &KorvoDngDecoder::parseMetadata, summary);
}

// Uses a different reader from the one for files, parseMetadata_FAST, but fills the summary in the
// same way.
int KDngParseMetaDataBA(const char* buffer, int length, DngMetaDataSummary* summary) {
    return summarize(Source::memory(buffer, length), &KorvoDngDecoder::parseMetadata_FAST, summary);
}

int parseDNGPreviewImageBuffer2(const char* buffer, unsigned length, int* width, int* height) {
    if (!width || !height) return KORVO_DNG_UNAVAILABLE;
    *width = *height = 0;
    // Both results are already 0 here, so a failed parse leaves 0 by 0 rather than old values.
    return resultOrErrorCode([&] {
        uint32_t size[2];
        KorvoDngDecoder(buffer, length).parsePreviewSize(size);
        if (size[0] == 0 || size[1] == 0) return KORVO_DNG_UNAVAILABLE;
        *width = saturateToInt32(size[0]);
        *height = saturateToInt32(size[1]);
        return KORVO_DNG_OK;
    });
}

int decodeDNGPreviewImageBuffer2(const char* buffer, unsigned length, unsigned char* out, int width,
                                 int height) {
    // The sides are cast to unsigned below, where -1 would become 4294967295.
    if (!out || width < 1 || height < 1) return KORVO_DNG_UNAVAILABLE;
    return resultOrErrorCode([&] {
        KorvoDngDecoder decoder(buffer, length);
        const bool drew =
            decoder.decodePreviewImage(out, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        return drew ? KORVO_DNG_OK : KORVO_DNG_UNAVAILABLE;
    });
}
