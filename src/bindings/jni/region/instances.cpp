// Opening, measuring and releasing the region decoders of KorvoBitmapRegionDecoderNative.
#include "bindings/jni/factory/decode_handle.h"
#include "bindings/jni/factory/options.h"
#include "bindings/jni/region/region_decoder.h"
#include "bindings/jni/support/log.h"
#include "bindings/native/region_kind.h"

using namespace korvo;
using namespace korvo::jni;

namespace {

// LentJpeg looks for KORVO_OPTION_KEEP_DECODER in a handle to see whether it has to make a missing
// index, so it belongs in this set.
constexpr uint32_t kRegionOptions = KORVO_OPTION_KEEP_DECODER | KORVO_OPTION_ALTERNATIVE_IDCT;
constexpr int32_t kLeastSide = 16;

constexpr RequiredField kFields[] = {
    {"mDecodeHandle", Wording::Capital, "J"}, {"outWidth", Wording::Lower}, {"outHeight", Wording::Lower}};

// A KorvoBitmapRegionDecoderInternal with its fields 0, or null.
jobject allocateInstance(JNIEnv* env, bool logs) {
    const auto fail = [&](const char* message) { return kLog.fail<jobject>(logs ? message : nullptr); };
    const auto type = localRef(env, env->FindClass("com/korvolabs/images/KorvoBitmapRegionDecoderInternal"));
    if (!type) return fail("Can't find class KorvoBitmapDecoder\n");
    // AllocObject runs no constructor, so the fields keep the zero values that Java gives them,
    // and mType stays 0 unless newInstance sets it.
    const jobject instance = env->AllocObject(type.get());
    if (!instance) return fail("Can't find an object of KorvoBitmapDecoder");
    return JavaObject(env, instance).has("mHandle", "J") ? instance : fail("Can't find field mHandle\n");
}

// The index takes the source's copy of the bytes over. It is listed, so that the calls that take it can tell
// it from a released index or a JPEG handle.
jlong indexPng(ImageSource source, const char* path, const Options& options) {
    // A PNG has no DecodeHandle that could be cancelled, so the field is cleared.
    options.setDecodeHandle(0);
    const InputIO& io = *source.info().source;
    PngTileIndex* index = path ? onBuildTileIndexKPNG(path, 0, nullptr, KORVO_PIXEL_RGBA8888)
                               : onBuildTileIndexKPNG(static_cast<const char*>(io.source), io.size,
                                                      kpng_read_fn, KORVO_PIXEL_RGBA8888);
    if (!index) return 0;
    if (!enlistHandle(index, HandleKind::JavaPngIndex)) {
        // An index that is not listed would be refused by every later call, cleaning included, so
        // it is released at once.
        releasePngIndex(index);
        return 0;
    }
    // Until this point source still owns the bytes it copied and frees them on each early return.
    // From here on they hang on index->source, which nativePNGClean frees.
    source.releaseContents();
    return toHandle(index);
}

jlong indexJpeg(ImageSource source, const Options& options) {
    OwnedHandle handle(DecodeHandle::create(std::move(source)));
    // Published before the scan, so that another thread can cancel that.
    options.setDecodeHandle(handle ? handle->value() : 0);
    // Ownership passes to Java only after a complete scan; otherwise the OwnedHandle ends the
    // handle on return.
    if (handle && ZIRUDEROR_ScanHuffmanInfo(&handle->info()) == 1) return handle.release()->value();
    // Withdrawn before the handle is ended, so that no thread picks up from the options a value
    // that is about to go.
    options.setDecodeHandle(0);
    return kLog.fail("JPEG Scan fail\n");
}

jobject newInstance(JNIEnv* env, const Input& input, jobject optionObject) {
    const char* path = input.path();
    const jobject instance = input ? allocateInstance(env, path != nullptr) : nullptr;
    if (!instance) return nullptr;
    const JavaObject fields(env, instance);
    if (!fields.has("mType", "I")) return kLog.fail<jobject>(path ? "Can't find field mType\n" : nullptr);
    // Bytes from a Java array are copied, because the decoder reads them long after this call.
    ImageSource source = path ? ImageSource::ofPath(path, KORVO_PIXEL_RGBA8888, kRegionOptions)
                              : ImageSource::ofCopy(input.bytes(), KORVO_PIXEL_RGBA8888, kRegionOptions);
    if (source.failure() != ImageSource::Failure::None)
        return kLog.fail<jobject>(path ? "Can't Create DecInfo" : nullptr);
    const Options options(env, optionObject);
    if (!options.accept(Wording::Capital) || !options.require(kFields)) return nullptr;

    const ImageTypeCode type = source.type();
    const bool hasRegions = type == KORVO_IMAGE_JPEG || type == KORVO_IMAGE_PNG;
    // The size is reported before the check of the sides, so options hold it even for an image
    // that is refused as too small.
    if (hasRegions) options.setOutSize(source.size());
    // The shorter side counts: 4000 by 15 is refused and 16 by 16 accepted.
    if (!hasRegions || std::min(source.size().width, source.size().height) < kLeastSide) {
        options.setDecodeHandle(0);
        return kLog.fail<jobject>("Image File is not JPEG\n");
    }
    const jlong handle = type == KORVO_IMAGE_PNG ? indexPng(std::move(source), path, options)
                                                 : indexJpeg(std::move(source), options);
    if (handle == 0) return nullptr;
    fields.setLong("mHandle", handle);
    // The type tells Java whether mHandle is a JPEG handle or a PNG index, which have separate
    // methods here.
    fields.setInt("mType", static_cast<jint>(type));
    return instance;
}

Size jpegSize(jlong value) {
    const HandleInUse handle(value);
    return handle ? handle->source().size() : kLog.fail<Size>("Illegal handle\n");
}

Size pngSize(jlong value) {
    // An index admits one call at a time, so asking for the size can wait for a decode under way.
    const PngIndexInUse index(value);
    return index ? Size{static_cast<int32_t>(index->width), static_cast<int32_t>(index->height)}
                 : Size{-1, -1};
}

}  // namespace

KORVO_API jobject REGION_METHOD(nativeNewInstance)(JNIEnv* env, jclass, jstring path,
                                                   jboolean /*isShareable*/, jobject options) {
    return newInstance(env, {env, path}, options);
}

KORVO_API jobject REGION_METHOD(nativeNewInstanceBuffer)(JNIEnv* env, jclass, jbyteArray data, jint offset,
                                                         jint length, jboolean /*isShareable*/,
                                                         jobject options) {
    return newInstance(env, {env, data, offset, length}, options);
}

KORVO_API jobject REGION_METHOD(nativeNewInstanceWithOpt)(JNIEnv* env, jclass, jstring /*path*/,
                                                          jlong value) {
    const HandleInUse handle(value);
    // A strip decode is under way, or has ended and left its index.
    const bool hasDecoder = handle && (handle->info().formatState || handle->info().keptDecoder);
    const jobject instance = hasDecoder ? allocateInstance(env, true) : nullptr;
    if (!instance) return nullptr;
    // Nothing in the handle changes until the Java object exists. The new object then shares the
    // caller's handle and no second one is made, so nativeClean on the value ends it for both.
    ZIRUDEROR_SetDecOption(&handle->info(), kRegionOptions);
    JavaObject(env, instance).setLong("mHandle", value);
    return instance;
}

KORVO_API jint REGION_METHOD(nativeGetWidth)(JNIEnv*, jclass, jlong handle) { return jpegSize(handle).width; }
KORVO_API jint REGION_METHOD(nativeGetHeight)(JNIEnv*, jclass, jlong handle) {
    return jpegSize(handle).height;
}
KORVO_API jint REGION_METHOD(nativeGetPNGWidth)(JNIEnv*, jclass, jlong index) { return pngSize(index).width; }
KORVO_API jint REGION_METHOD(nativeGetPNGHeight)(JNIEnv*, jclass, jlong index) {
    return pngSize(index).height;
}

// Waits for a call that is decoding with the handle to return.
KORVO_API jint REGION_METHOD(nativeClean)(JNIEnv*, jclass, jlong value) {
    return DecodeHandle::end(value) ? 1 : kLog.fail("Illegal handle\n");
}

KORVO_API jint REGION_METHOD(nativePNGClean)(JNIEnv*, jclass, jlong value) {
    auto* index = fromHandle<PngTileIndex>(value);
    // The value is checked against the list before index is followed, so a second clean, or the
    // handle of a JPEG, answers 0.
    if (!withdrawListed(index, HandleKind::JavaPngIndex)) return 0;
    // The pointer is taken while the index can still be read, and its memory is freed on return,
    // after the index that reads from it has gone.
    const MallocPtr<void> copy(index->source);
    releasePngIndex(index);
    return 1;
}
