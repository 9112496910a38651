// The methods of the gallery's KorvoCodecInterface: whole images, DNG previews and DNG metadata.
#include <korvo/convenience.h>
#include <korvo/kv.h>
#include <korvo/os.h>

#include <optional>

#include "bindings/convenience/image_source.h"
#include "bindings/jni/gallery/bitmap_request.h"
#include "dng/native_support.h"
#include "foundation/input_source.h"

#define CODEC_METHOD(name) Java_com_tav_halvern_gallery_decoder_KorvoCodecInterface_##name

using namespace korvo;
using namespace korvo::jni;

namespace {

constexpr Log kCodecLog = {ANDROID_LOG_ERROR, "KvBitampFactory"};
constexpr Log kResizeLog = {ANDROID_LOG_INFO, "KRESIZE"};

struct Probe {
    bool isDng;
    Size size;
};

// Both parsers answer 0 for failure, and the callers here rely on that. A path is preferred, so
// the bytes are looked at only for input without one.
int summarize(const Input& input, DngMetaDataSummary& summary) {
    return input.path() ? KvParseMetadata(input.path(), &summary)
                        : KvParseMetadataBA(input.pathOrBytes(), input.size(), &summary);
}

// The general reader is asked first, and the DNG parser gets only what that reader does not know.
// An empty result means that neither of them could read the input.
std::optional<Probe> probe(const Input& input) {
    Size size{};
    const int type = input.path() ? KorvoGetImageInfoFromFile(input.path(), 0, 0, &size.width, &size.height)
                                  : KorvoGetImageInfoFromBuffer(input.pathOrBytes(), 0, input.size(),
                                                                &size.width, &size.height);
    if (type != KORVO_IMAGE_UNKNOWN) return Probe{false, size};

    DngMetaDataSummary summary{};
    if (summarize(input, summary) == 0) return {};
    // Each side falls back on its own: a crop of 4000 by 0 in a raw image of 4032 by 3024 gives
    // 4000 by 3024.
    return Probe{true,
                 {summary.cropWidth > 0 ? summary.cropWidth : summary.width,
                  summary.cropHeight > 0 ? summary.cropHeight : summary.height}};
}

// A negative sample size gives a negative size, except for a DNG in memory, where it counts as 1.
Size outputSize(const Input& input, Probe image, int32_t sampleSize) {
    if (sampleSize >= 0 || (image.isDng && !input.path())) return roundedSize(image.size, sampleSize);
    // INT32_MIN has no positive counterpart in 32 bits, so the clamp must come before the
    // negation: -4 is rounded as 4, and INT32_MIN as 2147483647.
    const Size size = roundedSize(image.size, -std::max(sampleSize, -INT32_MAX));
    return {-size.width, -size.height};
}

dng::Source dngSource(const Input& input) {
    return input.path() ? dng::Source::file(input.path())
                        : dng::Source::memory(input.pathOrBytes(), input.size());
}

// The two decoders report success differently, non-zero for decodeImage and KORVO_DNG_OK for the
// DNG decoder; the bool hides that from the fill in decodeBitmap.
bool decodeInto(const Input& input, bool isDng, void* out, Size size, KvDecodeParam& param) {
    const int format = param.colorFormat;
    if (!isDng) return decodeImage(input.pathOrBytes(), input.size(), out, size, format, param) != 0;
    return dng::decodeInto(dngSource(input), {out, size}, format, &param) == KORVO_DNG_OK;
}

// The cheap refusals come first and the bitmap is made last, for input that has passed them all.
// The size stays reported even when the decoding fails later.
jobject decodeBitmap(JNIEnv* env, const Input& input, jobject optionObject) {
    const JavaObject options(env, optionObject);
    const BitmapRequest request(env, options, kCodecLog, kResizeLog);
    const auto image = request && input ? probe(input) : std::nullopt;
    if (!image) return nullptr;
    reportOutSize(options, image->size);
    // The size has been reported by now, so null is the normal answer to a caller who wants only
    // the bounds.
    if (options.getBoolean("inJustDecodeBounds") || !options) return nullptr;

    // The metadata of a DNG may be whole where its raw image is not, and a bitmap of its size would be made
    // for nothing.
    if (image->isDng && !dng::isDecodable(dngSource(input))) return nullptr;

    KvDecodeParam param = request.param();
    const Size size = outputSize(input, *image, param.sampleSize);
    if (size.empty())
        return kCodecLog.fail<jobject>("not supported decoding size - width : %d, height : %d", size.width,
                                       size.height);
    return request.fill(size, [&](void* out) { return decodeInto(input, image->isDng, out, size, param); });
}

// Every failure ends in the same empty buffer: a file that does not open, cannot be measured, is
// empty or cannot be read. The open file only serves the measuring, as readFileInto gets the path.
Buffer<uint8_t> readWholeFile(const char* path) {
    const FilePtr file(ZIRUDEROR_OsFopen(path, "rb"));
    auto contents = Buffer<uint8_t>::uninitialized(file ? measureFile(file.get()).value_or(0) : 0);
    return contents.size() != 0 && readFileInto(path, contents.span()) ? std::move(contents)
                                                                       : Buffer<uint8_t>();
}

jobject decodePreview(JNIEnv* env, const uint8_t* file, int length) {
    Size size{};
    if (KorvoGetImageInfoFromBuffer(file, 0, length, nullptr, nullptr) != KORVO_IMAGE_UNKNOWN ||
        !KvParseDNGPreview(file, length, &size.width, &size.height)) {
        return nullptr;
    }
    const jobject bitmap = createBitmap(env, size.width, size.height, kConfigArgb8888);
    if (!bitmap)
        return kCodecLog.fail<jobject>("createBitmap fail - width : %d, height : %d", size.width,
                                       size.height);
    return keepIfFilled(env, {Target::Bitmap, bitmap, kGalleryLockFailed, kCodecLog}, [&](const Pixels& out) {
        // The decoder gets just an address and a size, no stride or capacity, so the bitmap has to
        // be checked before it writes.
        return out.holds(KORVO_PIXEL_RGBA8888, size) &&
               KvDecodeDNGPreview(file, length, out.data(), size.width, size.height);
    });
}

jint parseMetadataInto(JNIEnv* env, const Input& input, jobject metadata) {
    // Zeroed so that a number the parser does not set reaches Java as 0 and not as stray memory.
    DngMetaDataSummary summary{};
    const int result = summarize(input, summary);
    if (result == 0) return 0;
    const JavaObject fields(env, metadata);
    fields.setString("make", summary.make);
    fields.setInt("imageWidth", summary.width);
    fields.setInt("imageHeight", summary.height);
    // The crop goes out as parsed, without the fall-back to the full size that probe makes, so 0
    // can reach Java.
    fields.setInt("cropOriginX", summary.cropOriginX);
    fields.setInt("cropOriginY", summary.cropOriginY);
    fields.setInt("cropSizeWidth", summary.cropWidth);
    fields.setInt("cropSizeHeight", summary.cropHeight);
    return result;
}

}  // namespace

KORVO_API jobject CODEC_METHOD(nativeDecodeFile)(JNIEnv* env, jclass, jstring path, jobject options) {
    if (!path || !options) return kCodecLog.fail<jobject>("error path or options is null");
    return decodeBitmap(env, {env, path}, options);
}

KORVO_API jobject CODEC_METHOD(nativeDecodeByteArray)(JNIEnv* env, jclass, jbyteArray data, jint offset,
                                                      jint length, jobject options) {
    if (!data || !options) return kCodecLog.fail<jobject>("error inputbuf or options is null");
    return decodeBitmap(env, {env, data, offset, length}, options);
}

KORVO_API jobject CODEC_METHOD(nativeDecodePreview)(JNIEnv* env, jclass, jstring path) {
    if (!path) return kCodecLog.fail<jobject>("error path is null");
    // The preview reader works on bytes in memory, hence the whole file. The temporary that holds
    // the path lives until the end of this statement, so its pointer is good throughout the read.
    const auto file = readWholeFile(Utf8Chars(env, path).get());
    return file ? decodePreview(env, file.data(), static_cast<int>(file.size())) : nullptr;
}

KORVO_API jint CODEC_METHOD(nativeParseMetadata)(JNIEnv* env, jclass, jstring path, jobject metadata) {
    return parseMetadataInto(env, {env, path}, metadata);
}

KORVO_API jint CODEC_METHOD(nativeParseMetadataBA)(JNIEnv* env, jclass, jbyteArray data, jint length,
                                                   jobject metadata) {
    if (!data) return kCodecLog.fail("error inputbuf is null");
    return parseMetadataInto(env, {env, data, 0, length}, metadata);
}
