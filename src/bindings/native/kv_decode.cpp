// The Kv calls on whole images.
#include "bindings/native/kv_decode.h"

#include <korvo/convenience.h>
#include <korvo/kv.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "bindings/convenience/image_source.h"
#include "foundation/live_handles.h"
#include "foundation/pixel_format.h"

using namespace korvo;

// Callers built for 32-bit ARM allocate the block by its size there.
static_assert(sizeof(void*) != 4 || sizeof(KvDecodeParam) == 60);

namespace {

constexpr EntryPoint kDecodeImage = {"KvBitmapFactory", "KvDecodeImage"};

const char* asChars(const void* source) { return static_cast<const char*>(source); }

int decodeSource(const ImageSource& source, void* out, std::optional<Size> outSize, KvDecodeParam& param) {
    // Set before the failures are sorted, so the caller learns the type even when the decode is
    // refused.
    param.imageType = static_cast<int32_t>(source.type());
    switch (source.failure()) {
        case ImageSource::Failure::Allocation: return kDecodeImage.fail(135);
        case ImageSource::Failure::Reading: return 0;
        case ImageSource::Failure::Handle: return kDecodeImage.fail(162);
        case ImageSource::Failure::None: break;
    }
    std::optional<ActiveDecode> active;
    // An unknown type and PNG get no ActiveDecode, and decodeCancel answers 0 for PNG to match.
    // The optional is declared outside the branch so that it lives until the decode below has
    // returned.
    if (source.type() != KORVO_IMAGE_UNKNOWN && source.type() != KORVO_IMAGE_PNG) {
        active.emplace(param, source.type(), &source.info());
        if (!*active) return kDecodeImage.fail(225);
    }

    // A sample size of 0 or less counts as 1 here, without changing the caller's block. Without an
    // outSize the picture is the source reduced by it: 4000 by 3000 with 4 becomes 1000 by 750.
    const int32_t sampleSize = std::max(param.sampleSize, 1);
    const int result =
        source.decode(out, outSize.value_or(roundedSize(source.size(), sampleSize)), sampleSize);
    return result != 0 ? result : kDecodeImage.fail(225);
}

// Zeroed, because a truncated image may succeed with rows unwritten.
void* decodeToNewPicture(const void* source, int size, ImageTypeCode type, Size image, KvDecodeParam& param) {
    renewBlock(param, type);
    // The full size is stored before the test for a bounds-only request, so a null result can
    // still come with a useful width and height. A sample size of 0 ends the same way.
    param.width = image.width;
    param.height = image.height;
    if (param.sampleSize == 0 || param.boundsOnly) return nullptr;

    const Size outSize = roundedSize(image, param.sampleSize);
    const auto bytes = bytesToDecode(param.colorFormat, outSize);
    auto picture = bytes ? Buffer<uint8_t>::zeroed(*bytes) : Buffer<uint8_t>();
    // On success the caller owns the picture; otherwise the Buffer frees it.
    return picture && decodeImage(source, size, picture.data(), outSize, param.colorFormat, param)
               ? picture.release()
               : nullptr;
}

// The DNG decoder writes RGBA8888 or RGB565; BGRA8888 is the first with red and blue swapped. Any other
// code is refused before anything is written.
enum class DngLayout { Rgba, Bgra, Rgb565 };

std::optional<DngLayout> dngLayout(int format) {
    switch (format) {
        case KORVO_PIXEL_RGBA8888: return DngLayout::Rgba;
        case KORVO_PIXEL_BGRA8888: return DngLayout::Bgra;
        case KORVO_PIXEL_RGB565: return DngLayout::Rgb565;
        default: return std::nullopt;
    }
}

constexpr int kUnservedLayout = KORVO_DNG_ERROR_NOT_YET_IMPLEMENTED;

int rgbaFlagOf(DngLayout layout) { return layout == DngLayout::Rgb565 ? 0 : 1; }

// Turns the RGBA8888 picture that a decode with `param` has just written into BGRA8888.
void servedAs(DngLayout layout, void* picture, const KvDecodeParam& param) {
    if (layout != DngLayout::Bgra || !picture) return;
    // Relies on the width and height that the decode stored in param; reduced by the sample size,
    // they must give the size of the picture it wrote, with packed rows. A pixel 10, 20, 30, 255
    // becomes 30, 20, 10, 255.
    const Size size = roundedSize({param.width, param.height}, std::max(param.sampleSize, 1));
    auto* pixel = static_cast<uint8_t*>(picture);
    for (const uint8_t* end = pixel + size.area() * kRgbaBytes; pixel < end; pixel += kRgbaBytes)
        std::swap(pixel[0], pixel[2]);  // red and blue
}

template <class Decode>
void* newDngPicture(KvDecodeParam& param, Decode decode) {
    // The layout is settled before the decoder runs, so an unserved code makes no picture, and
    // dngResult tells why.
    const auto layout = dngLayout(param.colorFormat);
    if (!layout) {
        param.dngResult = kUnservedLayout;
        return nullptr;
    }
    void* picture = decode(rgbaFlagOf(*layout));
    servedAs(*layout, picture, param);
    return picture;
}

template <class Decode>
int dngIntoBuffer(int format, void* out, KvDecodeParam* param, Decode decode) {
    const auto layout = dngLayout(format);
    if (!layout) return kUnservedLayout;
    const int result = decode(rgbaFlagOf(*layout));
    if (result == KORVO_DNG_OK && param) servedAs(*layout, out, *param);
    return result;
}

}  // namespace

int korvo::decodeImage(const void* source, int size, void* out, std::optional<Size> outSize,
                       PixelFormat format, KvDecodeParam& param) {
    // Renewed first, so a refusal below does not leave the state of an earlier decode in the
    // block.
    renewBlock(param, KORVO_IMAGE_UNKNOWN);
    // The sign of size picks the source: a positive one counts the bytes, 0 makes source a path,
    // and a negative one is refused with 0. A file whose length does not come out above 0 is
    // refused the same way.
    if (size > 0) return decodeSource(ImageSource::ofBytes(source, size, format), out, outSize, param);
    const int length = size == 0 ? KorvoGetFileSize(asChars(source)) : 0;
    return length > 0
               ? decodeSource(ImageSource::ofFile(asChars(source), length, format), out, outSize, param)
               : 0;
}

int KvDecodeImage(const void* source, void* out, int size, int format, KvDecodeParam* param) {
    if (param) renewBlock(*param, KORVO_IMAGE_UNKNOWN);
    if (!source || !out || !param) return kDecodeImage.fail(106);
    // Without an outSize the picture's size follows from the image and param's sample size, so out
    // must have room for that reduced picture.
    return decodeImage(source, size, out, std::nullopt, format, *param);
}

void* decodeFile(const char* path, KvDecodeParam* param) {
    if (param) renewBlock(*param, KORVO_IMAGE_UNKNOWN);
    if (!path || !param) return nullptr;
    Size image{};
    const ImageTypeCode type = KorvoGetImageInfoFromFile(path, 0, 0, &image.width, &image.height);
    // An unknown type may still be DNG, so it goes to the DNG decoder, which has the last word.
    if (type == KORVO_IMAGE_UNKNOWN)
        return newDngPicture(*param, [&](int rgbaFlag) { return KDngDecodeFile(path, rgbaFlag, param); });
    // The size 0 marks the source as a path for decodeImage.
    return decodeToNewPicture(path, 0, type, image, *param);
}

void* decodeByteArray(const void* buffer, int length, KvDecodeParam* param) {
    if (param) renewBlock(*param, KORVO_IMAGE_UNKNOWN);
    if (!buffer || !param) return nullptr;
    Size image{};
    const ImageTypeCode type = KorvoGetImageInfoFromBuffer(buffer, 0, length, &image.width, &image.height);
    if (type == KORVO_IMAGE_UNKNOWN) {
        return newDngPicture(
            *param, [&](int rgbaFlag) { return KDngDecodeBuffer(asChars(buffer), length, rgbaFlag, param); });
    }
    return decodeToNewPicture(buffer, length, type, image, *param);
}

int KvDecodeDNGFile(const char* path, void* out, int unused, int format, KvDecodeParam* param) {
    return dngIntoBuffer(format, out, param, [&](int rgbaFlag) {
        return KDngDecodeFile2Buf(path, out, unused, rgbaFlag, param);
    });
}

int KvDecodeDNGByteArray(const void* buffer, int length, void* out, int unused, int format,
                         KvDecodeParam* param) {
    return dngIntoBuffer(format, out, param, [&](int rgbaFlag) {
        return KDngDecodeBuffer2Buf(asChars(buffer), length, out, unused, rgbaFlag, param);
    });
}

int KvDecodeCancel(DecInfo* info) {
    // The pointer is first looked up in the list, and followed only if found there, so a stale one
    // answers 0. The lock spans lookup and cancel, to keep the block listed between the two.
    // decodeCancel calls this with the lock already held, so the lock has to admit the same thread
    // twice.
    const auto lock = lockLiveHandles();
    DecInfo* live = findListed<DecInfo>(info, HandleKind::DecInfo);
    if (live) cancelDecInfo(*live);
    return live != nullptr;
}

// A block that leads to a DNG region decoder is not cancelled through: that is the region handle's call.
int decodeCancel(KvDecodeParam* param) {
    if (!param) return 0;
    const auto lock = lockLiveHandles();
    const Lead lead = leadOf(*param);
    switch (lead.type) {
        case KORVO_IMAGE_PNG: return 0;
        case KORVO_IMAGE_JPEG:
        case KORVO_IMAGE_BMP:
        case KORVO_IMAGE_GIF:
        case KORVO_IMAGE_WBMP:
        case KORVO_IMAGE_ANIMATED_GIF: return KvDecodeCancel(static_cast<DecInfo*>(lead.handle));
        default: {
            // Whatever is not named above is tried as a DNG request; a handle that is not listed
            // as one answers 0.
            auto* request = findListed<decInfo>(lead.handle, HandleKind::DngRequest);
            return request ? KDngCancelDecoding(request) : 0;
        }
    }
}

int KvParserImageCodec(const void* source, int length, int* width, int* height) {
    const bool isPath = length < 1;
    const int type = isPath ? KorvoGetImageInfoFromFile(asChars(source), 0, 0, width, height)
                            : KorvoGetImageInfoFromBuffer(source, 0, length, width, height);
    // The ordinary formats are tried first; only what they do not claim costs a DNG parse.
    if (type != KORVO_IMAGE_UNKNOWN) return type;

    // Zeroed, so that valid stays false if the parser writes nothing. The parser's own result is
    // not used.
    DngMetaDataSummary summary{};
    isPath ? KDngParseMetaData(asChars(source), &summary)
           : KDngParseMetaDataBA(asChars(source), length, &summary);
    if (!summary.valid) return KORVO_IMAGE_UNKNOWN;
    if (width) *width = summary.width;
    if (height) *height = summary.height;
    return KORVO_IMAGE_DNG;
}

int KvParseMetadata(const char* path, DngMetaDataSummary* summary) {
    // A file of a recognized ordinary format is refused without a DNG parse. KvParseMetadataBA has
    // no such test and parses at once.
    if (!path || !summary || KorvoGetImageInfoFromFile(path, 0, 0, nullptr, nullptr) != KORVO_IMAGE_UNKNOWN)
        return 0;
    return KDngParseMetaData(path, summary);
}

int KvParseMetadataBA(const void* buffer, int length, DngMetaDataSummary* summary) {
    return buffer && length != 0 && summary ? KDngParseMetaDataBA(asChars(buffer), length, summary) : 0;
}

int KvParseDNGPreview(const void* buffer, int length, int* width, int* height) {
    // The parser signals success by 0 or more; the comparison turns that into 1 or 0.
    return buffer && length > 0 && parseDNGPreviewImageBuffer2(asChars(buffer), length, width, height) >= 0;
}

int KvDecodeDNGPreview(const void* buffer, int length, void* out, int width, int height) {
    return buffer && length > 0 && out &&
           decodeDNGPreviewImageBuffer2(asChars(buffer), length, static_cast<uint8_t*>(out), width, height) >=
               0;
}

int compressToFile(const char* path, const void* pixels, int width, int height, int format, int quality) {
    return KjpgEncodeToFile(path, pixels, width, height, format, quality);
}

int compressToByte(uint8_t** buffer, int* size, const void* pixels, int width, int height, int format,
                   int quality) {
    return KjpgEncodeToBuffer(buffer, size, pixels, width, height, format, quality);
}
