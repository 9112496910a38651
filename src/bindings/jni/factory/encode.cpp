// The methods that encode a bitmap, or pixels in an array, as JPEG.
#include <optional>

#include "bindings/jni/factory/factory.h"
#include "bindings/jni/factory/options.h"
#include "bindings/jni/support/pixels.h"
#include "foundation/live_handles.h"
#include "jpeg/encoder/input_format.h"

using namespace korvo;
using namespace korvo::jni;

namespace {

constexpr char kNoBitmap[] = "fail to load bitmap or filename";

// The encoders can do without any field of the option object.
jint intOr(const Options& options, const char* name, jint absent) {
    return options.hasOptional(name, "I") ? options.getInt(name) : absent;
}

jlong exifValue(const Options& options) {
    return options.hasOptional("mExifHandle", "J") ? options.getLong("mExifHandle") : 0;
}

// The record that the option object names, kept alive until the encode has returned, though a later read
// replaces it meanwhile. Null for none; refused for a record that was replaced since, or was never one.
class LentExif {
public:
    explicit LentExif(const Options& options) : LentExif(exifValue(options)) {}

    bool refused() const { return value_ != 0 && !pin_; }
    ExifInfo* get() const { return pin_.get(); }

private:
    explicit LentExif(jlong value) : value_(value), pin_(fromHandle(value), HandleKind::JavaExif) {}

    jlong value_;
    PinOf<ExifInfo> pin_;
};

// Runs `encode` on a RawInfo of the locked bitmap.
template <class Encode>
jint encodeBitmap(JNIEnv* env, jobject bitmap, jobject optionObject, Encode encode) {
    AndroidBitmapInfo info;
    if (const int error = AndroidBitmap_getInfo(env, bitmap, &info))
        return kLog.fail("fail to get android bitmap info=%d", error);
    if (info.format != ANDROID_BITMAP_FORMAT_RGBA_8888 && info.format != ANDROID_BITMAP_FORMAT_RGB_565)
        return 0;
    const Options options(env, optionObject);
    if (optionObject && !options.accept(Wording::Capital)) return 0;
    const Pixels pixels(env, {Target::BitmapToRead, bitmap, "AndroidBitmap_lockPixels() failed ! error=%d"});
    if (!pixels) return 0;

    RawInfo raw =
        rawInfoFor(pixels.data(), {static_cast<int32_t>(info.width), static_cast<int32_t>(info.height)},
                   info.format == ANDROID_BITMAP_FORMAT_RGB_565 ? KORVO_PIXEL_RGB565 : KORVO_PIXEL_RGBA8888);
    const LentExif exif(options);
    if (exif.refused()) return 0;
    raw.exif = exif.get();
    raw.optimise = intOr(options, "inOptimizeCoding", 0);
    return encode(raw);
}

// A format or a size that makes no sense is left for the encoder to refuse.
bool exceeds(const RawInfo& raw, size_t bytes) {
    const encoder::InputFormat* format = encoder::findInputFormat(raw.format);
    return format && raw.width > 0 && raw.height > 0 &&
           encoder::imageSize(*format, raw.width, raw.height) > bytes;
}

}  // namespace

KORVO_API jint FACTORY_METHOD(nativeEncodeByteArray)(JNIEnv* env, jclass, jobject bitmap, jbyteArray array,
                                                     jint /*capacity*/, jint quality, jobject options) {
    if (!bitmap || !array) return kLog.fail(kNoBitmap);
    const PinnedBytes out(env, array);
    if (!out) return 0;
    return encodeBitmap(env, bitmap, options, [&](RawInfo& raw) {
        uint8_t* block = nullptr;
        int size = 0;
        const int encoded = ZIRUDEROR_PEncodeJpegToBuffer(&raw, &block, &size, quality);
        const MallocPtr<uint8_t> jpeg(block);
        if (!encoded) return 0;
        std::copy_n(block, std::min<size_t>(size, out.size()), out.bytes().begin());
        return size;
    });
}

KORVO_API jint FACTORY_METHOD(nativeEncodeFile)(JNIEnv* env, jclass, jobject bitmap, jstring pathString,
                                                jint /*width*/, jint /*height*/, jint quality,
                                                jobject options) {
    const Utf8Chars path(env, pathString);
    if (!bitmap || !path) return kLog.fail(kNoBitmap);
    return encodeBitmap(env, bitmap, options,
                        [&](RawInfo& raw) { return ZIRUDEROR_PEncodeJpegToFile(&raw, path.get(), quality); });
}

KORVO_API jint FACTORY_METHOD(nativeEncodeFileFromByte)(JNIEnv* env, jclass, jbyteArray data,
                                                        jstring pathString, jint width, jint height,
                                                        jint quality, jobject optionObject) {
    const Utf8Chars path(env, pathString);
    const PinnedBytes pixels(env, data, Access::ReadOnly);
    if (!pixels || !path) return kLog.fail("fail to load data or filename");
    const Options options(env, optionObject);
    if (optionObject && !options.accept(Wording::Lower)) return 0;

    RawInfo raw = rawInfoFor(pixels.bytes().data(), {width, height},
                             intOr(options, "inPreferredConfig", KORVO_PIXEL_RGBA8888));
    const LentExif exif(options);
    if (exif.refused()) return 0;
    raw.exif = exif.get();
    return exceeds(raw, pixels.size()) ? 0 : ZIRUDEROR_PEncodeJpegToFile(&raw, path.get(), quality);
}
