// The entry points of korvo/jpeg_encode.h: argument checks, and the choice between one thread and several.
#include <korvo/jpeg_encode.h>

#include <algorithm>

#include "foundation/owning.h"
#include "jpeg/encoder/encoder.h"
#include "jpeg/encoder/parallel.h"
#include "jpeg/encoder/strips.h"

using namespace korvo;
using namespace korvo::encoder;

namespace {

constexpr int kMaxRawSide = 50000;

// Progressive images stay on one thread whatever their height.
bool isWorthThreads(const RawInfo& raw) { return raw.height >= kMinRowsForThreads && !raw.progressive; }

int clampQuality(int quality) { return std::clamp(quality, kMinQuality, kMaxQuality); }

}  // namespace

RawInfo* ZIRUDEROR_CreateRawInfo(int width, int height, int format) {
    if (width < 1 || height < 1) {
        setCodecError(KORVO_CODEC_ERROR_SIZE);
        return nullptr;
    }
    if (width > kMaxRawSide || height > kMaxRawSide) return nullptr;
    // An unknown format is reported but not refused: the image is made as RGB565, so a non-null
    // result does not mean that no error was set.
    if (!findInputFormat(format)) {
        setCodecError(KORVO_CODEC_ERROR_FORMAT);
        format = KORVO_PIXEL_RGB565;
    }

    MallocPtr<RawInfo> raw = allocateRecord<RawInfo>();
    if (!raw) {
        setCodecError(KORVO_CODEC_ERROR_NULL_ARGUMENT);
        return nullptr;
    }
    raw->width = width;
    raw->height = height;
    raw->format = format;
    raw->secondFormat = KORVO_PIXEL_I420;
    // The record still belongs to the MallocPtr here, so it is freed on return if the pixels
    // cannot be allocated. On success both blocks pass to the caller, to be freed by
    // ZIRUDEROR_DestroyRawInfo.
    raw->pixels = Buffer<uint8_t>::zeroed(imageSize(*findInputFormat(format), width, height)).release();
    return raw->pixels ? raw.release() : nullptr;
}

void ZIRUDEROR_DestroyRawInfo(RawInfo* raw) {
    // The pixels go first, because the pointer to them lives in the record. A null record is
    // accepted.
    if (raw) std::free(raw->pixels);
    std::free(raw);
}

int ZIRUDEROR_EncodeJpegToFile(RawInfo* raw, const char* path, int quality) {
    if (!raw || !path) return refuseArgument(__func__, 629);
    if (!hasPixels(*raw)) return refuseArgument(__func__, 640);
    return rav_enc_jpeg_to_file(raw, path, clampQuality(quality));
}

int ZIRUDEROR_EncodeJpegToBuffer(RawInfo* raw, uint8_t** buffer, int* size, int quality) {
    // Tested on its own because the next check reads *buffer. A null block is refused there, while
    // ZIRUDEROR_PEncodeJpegToBuffer checks only the pointer to it.
    if (!buffer) return refuseArgument(__func__, 1274);
    if (!raw || !*buffer) return refuseArgument(__func__, 1281);
    if (!hasPixels(*raw)) return refuseArgument(__func__, 1292);
    if (!size) return refuseArgument(__func__, 1301);
    return rav_enc_jpeg_to_buffer(raw, buffer, size, clampQuality(quality));
}

int ZIRUDEROR_PEncodeJpegToFile(RawInfo* raw, const char* path, int quality) {
    if (!raw || !path || !hasPixels(*raw)) return refuseArgument(__func__, 732);
    return isWorthThreads(*raw) ? encodeStripsToFile(*raw, path, quality)
                                : rav_enc_jpeg_to_file(raw, path, quality);
}

int ZIRUDEROR_PEncodeJpegToBuffer(RawInfo* raw, uint8_t** buffer, int* size, int quality) {
    if (!raw || !buffer || !size || !hasPixels(*raw)) return refuseArgument(__func__, 1350);
    if (isWorthThreads(*raw)) return encodeStripsToMemory(*raw, *buffer, *size, quality);
    // This writes to the caller's record, so partMode is still 0 after the call. The threaded path
    // returns before it.
    raw->partMode = 0;
    return rav_enc_jpeg_to_buffer(raw, buffer, size, quality);
}
