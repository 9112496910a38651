// The methods of the gallery's KorvoCodecRegionDecoder, over a KvRegionHandle.
#include <korvo/kv.h>

#include "bindings/jni/gallery/bitmap_request.h"
#include "bindings/native/region_kind.h"
#include "foundation/live_handles.h"
#include "foundation/owning.h"

#define TILE_METHOD(name) Java_com_tav_halvern_gallery_decoder_regiondecoder_KorvoCodecRegionDecoder_##name

using namespace korvo;
using namespace korvo::jni;

namespace {

constexpr Log kTileLog = {ANDROID_LOG_INFO, "KvBitmapRegionDecoderJNI"};

// Every method refuses untouched a value that names no live handle, as the calls that it makes do.
KvRegionHandle* regionOf(jlong handle) { return fromHandle<KvRegionHandle>(handle); }

// The decoders read their bytes in place for as long as they live, so they get a copy.
KvRegionHandle* openCopy(ByteSpan bytes, KvDecodeParam& param) {
    // release() gives up the Buffer's ownership before the call below, because a failed
    // newInstanceByteArray frees the bytes itself, and an owner here would free them a second
    // time.
    uint8_t* copy = Buffer<uint8_t>::uninitialized(bytes.size()).release();
    if (!copy) return nullptr;
    std::ranges::copy(bytes, copy);
    KvRegionHandle* handle = newInstanceByteArray(copy, static_cast<int>(bytes.size()), &param);
    if (handle) handle->sourceCopy = copy;  // otherwise it has been freed
    return handle;
}

// Null options are accepted, but an object that lacks either size field is refused before anything
// is opened, so no handle has to be undone. The answer 0 means that there is no decoder.
jlong newInstance(JNIEnv* env, const Input& input, jobject optionObject) {
    const JavaObject options(env, optionObject);
    if (!input.pathOrBytes() ||
        (optionObject && !(options.has("outWidth", "I") && options.has("outHeight", "I"))))
        return 0;
    KvDecodeParam param{};
    const KvRegionHandle* handle =
        input.path() ? newInstanceFile(input.path(), &param) : openCopy(input.bytes(), param);
    forgetBlock(param);  // the handle is cancelled through itself
    // This runs even when the opening failed; param was zeroed, so the sizes are then 0 unless the
    // opener had set them.
    reportOutSize(options, {param.width, param.height});
    return toHandle(handle);
}

// 0 for a side that no bitmap can have.
int32_t reducedSide(int32_t start, int32_t end, int32_t sampleSize) {
    // The difference is taken in 64 bits, as the edges may lie further apart than an int32_t can
    // count. The division cuts off: 100 to 615 at 4 gives 128, and 100 to 103 gives 0. The caller
    // must have ruled out a sampleSize of 0.
    const int64_t side = (int64_t{end} - start) / sampleSize;
    return side >= 1 && side <= INT32_MAX ? static_cast<int32_t>(side) : 0;
}

}  // namespace

KORVO_API jlong TILE_METHOD(nativeNewInstance)(JNIEnv* env, jclass, jstring path, jobject options) {
    return path ? newInstance(env, {env, path}, options) : kTileLog.fail("error path : %s, ", "(null)");
}

KORVO_API jlong TILE_METHOD(nativeNewInstanceByteArray)(JNIEnv* env, jclass, jbyteArray data, jint offset,
                                                        jint length, jobject options) {
    return newInstance(env, {env, data, offset, length}, options);
}

KORVO_API jobject TILE_METHOD(nativeDecodeRegion)(JNIEnv* env, jclass, jlong value, jobject rectObject,
                                                  jobject optionObject) {
    // Kept alive until the decode has returned, whatever another thread recycles meanwhile.
    const RegionInUse live(regionOf(value));
    KvRegionHandle* handle = live.get();
    if (!handle || !rectObject || !optionObject) return nullptr;
    const JavaObject rect(env, rectObject), options(env, optionObject);
    const jint left = rect.getInt("left"), right = rect.getInt("right");
    const jint top = rect.getInt("top"), bottom = rect.getInt("bottom");
    // The class is checked before BitmapRequest takes the object for a set of decoding options.
    if (!options.isInstanceOf("android/graphics/BitmapFactory$Options"))
        return kTileLog.fail<jobject>(options ? "Illegal option object" : nullptr);

    const BitmapRequest request(env, options, kTileLog, kTileLog);
    KvDecodeParam param = request.param();
    // A sampleSize under 1 must stop here, since reducedSide divides by it.
    if (!request || handle->type == KORVO_IMAGE_UNKNOWN || param.sampleSize < 1) return nullptr;
    const Size size = {reducedSide(left, right, param.sampleSize),
                       reducedSide(top, bottom, param.sampleSize)};
    if (size.empty()) return nullptr;
    // The bitmap has the reduced size while the edges stay in unreduced pixels, and they go in as
    // left, right, top, bottom, unlike the order of android.graphics.Rect. A region of 512 by 256
    // at sampleSize 2 fills 256 by 128.
    const jobject bitmap = request.fill(size, [&](void* out) {
        return decodeRegion2(handle, out, size.width, size.height, left, right, top, bottom, &param) >= 1;
    });
    forgetBlock(param);  // the handle is cancelled through itself
    return bitmap;
}

KORVO_API jint TILE_METHOD(nativeGetWidth)(JNIEnv*, jclass, jlong handle) {
    return getWidth(regionOf(handle));
}

KORVO_API jint TILE_METHOD(nativeGetHeight)(JNIEnv*, jclass, jlong handle) {
    return getHeight(regionOf(handle));
}

KORVO_API jint TILE_METHOD(nativeGetCropOriginX)(JNIEnv*, jclass, jlong handle) {
    return getCropOriginX(regionOf(handle));
}

KORVO_API jint TILE_METHOD(nativeGetCropOriginY)(JNIEnv*, jclass, jlong handle) {
    return getCropOriginY(regionOf(handle));
}

KORVO_API jint TILE_METHOD(nativeGetCropSizeWidth)(JNIEnv*, jclass, jlong handle) {
    return getCropSizeWidth(regionOf(handle));
}

KORVO_API jint TILE_METHOD(nativeGetCropSizeHeight)(JNIEnv*, jclass, jlong handle) {
    return getCropSizeHeight(regionOf(handle));
}

KORVO_API jstring TILE_METHOD(nativeGetMake)(JNIEnv* env, jclass, jlong handle) {
    return newString(env, getExifMake(regionOf(handle)));
}

KORVO_API jint TILE_METHOD(nativeRegionCancel)(JNIEnv*, jclass, jlong handle) {
    return decodeRegionCancel(regionOf(handle));
}

// A handle made from a byte array carries openCopy's bytes in sourceCopy, which is why this does
// not use a plain recycle. A decode under way in nativeDecodeRegion holds a pin of its own, so the
// handle lives until that has returned.
KORVO_API jint TILE_METHOD(nativeRecycle)(JNIEnv*, jclass, jlong value) {
    return recycleWithSourceCopy(regionOf(value));
}
