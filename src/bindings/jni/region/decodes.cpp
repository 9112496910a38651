// Decoding rectangles with the region decoders of KorvoBitmapRegionDecoderNative.
#include "bindings/jni/factory/decode_handle.h"
#include "bindings/jni/factory/factory.h"
#include "bindings/jni/region/region_decoder.h"
#include "bindings/jni/support/pixels.h"
#include "bindings/jni/support/scoped.h"
#include "foundation/live_handles.h"

using namespace korvo;
using namespace korvo::jni;

namespace {

// What the bitmap methods and the exported helpers answer when they cannot begin.
constexpr jint kNotDecoded = -1;

// For a JPEG the output must hold the whole width and height of rect; for a PNG they are divided
// by sampleSize first, as holdsPng does.
struct Request {
    Rect rect;
    int selector;
    int32_t sampleSize;
};

Target bitmapTarget(jobject bitmap) {
    return {Target::Bitmap, bitmap, "AndroidBitamp_lockPixels() failed ! error = 0\n"};
}

// A live JPEG handle, lent to one region decode, which has its turn with it meanwhile. That may store a
// format of its own in it, but the handle's is put back: a strip decode that goes on still writes that one,
// and its buffers are measured by it.
class LentJpeg {
public:
    // A zero value, a handle that is no longer alive and one that is not a JPEG all leave source_
    // null, which the callers see as false.
    explicit LentJpeg(jlong value) : handle_(value) {
        if (!handle_ || !handle_->isJpeg()) return;
        source_ = &handle_->source();
        format_ = info().outputFormat;
        // A handle that was taken over from a strip decode may not have an index yet.
        if ((info().options & KORVO_OPTION_KEEP_DECODER) && !info().regionMapCell) {
            // Handles opened with kRegionOptions, or switched to them by nativeNewInstanceWithOpt,
            // carry KORVO_OPTION_KEEP_DECODER. The strip iteration is ended before the scan that
            // makes the index.
            ZIRUDEROR_AbortJPEGIter(&info());
            ZIRUDEROR_ScanHuffmanInfo(&info());
        }
    }
    // A copy would put the format back a second time, perhaps after another call had stored its
    // own.
    LentJpeg(const LentJpeg&) = delete;
    LentJpeg& operator=(const LentJpeg&) = delete;
    // The body runs before handle_ is destroyed, so the format is back before another call can
    // have its turn.
    ~LentJpeg() {
        if (source_) info().outputFormat = format_;
    }

    // source() and info() follow source_ unchecked, so they may be used only after this has been
    // true.
    explicit operator bool() const { return source_ != nullptr; }
    const ImageSource& source() const { return *source_; }
    DecInfo& info() const { return source_->info(); }

private:
    const HandleInUse handle_;
    const ImageSource* source_ = nullptr;
    PixelFormat format_ = 0;
};

// Without clipping. NV12 is for the clipping decodes only, and a selector of no layout is refused, never
// answered in another one.
jint decodePlain(JNIEnv* env, const Target& target, jlong value, const Request& request, jint refusal) {
    // A missing target is turned into handle 0, so that one check refuses both.
    const LentJpeg jpeg(target.object ? value : 0);
    if (!jpeg) return refusal;
    const auto format = request.selector == KORVO_REGION_NV12 ? std::nullopt : jpegFormat(request.selector);
    // An unusable selector answers 0 to both callers, while a bad handle or target answers
    // refusal, which is -1 for a bitmap and 0 for a direct buffer.
    if (!format) return 0;
    const Pixels out(env, target);
    if (!out.holds(*format, request.rect.size())) return refusal;
    jpeg.info().outputFormat = *format;
    return decodeRectangle(jpeg.source(), out.data(), request.rect, request.sampleSize);
}

// Leaves the picture, as `finish` makes it, in the first element of the array.
template <class Finish>
jint decodeToNativeBuffer(JNIEnv* env, const char* method, jlongArray result, jlong value,
                          const Request& request, Finish finish) {
    const LentJpeg jpeg(result ? value : 0);
    if (!jpeg) return 0;
    const PinnedLongs buffers(env, result);
    if (buffers.size() == 0) return kLog.fail("%s : nativeHandleArray is wrong !", method);
    const auto format = jpegFormat(request.selector);
    if (!format) return 0;

    // Set before newNativePicture, which is given no format but the one in info.
    jpeg.info().outputFormat = *format;
    auto picture = newNativePicture(jpeg.info(), request.rect.size());
    if (!picture) return 0;
    const int decoded =
        decodeClippedJpeg(jpeg.info(), picture.data(), request.rect, request.selector, request.sampleSize);
    // Only 1 is success; other codes go to Java as they are, and picture frees its memory on the
    // way out.
    if (decoded != 1) return decoded;
    // finish takes the picture over and may return a different one, as toI420 does. The array is
    // written only after this has given a value other than 0.
    const jlong finished = handOver(finish(std::move(picture)));
    if (finished == 0) return 0;
    buffers[0] = finished;
    return 1;
}

Buffer<uint8_t> toI420(const Buffer<uint8_t>& rgba, Size size) {
    // An odd side rounds up for chroma: 3 by 3 pixels take 9 bytes of luma and 4 for each of the
    // two chroma planes, 17 in all.
    const auto bytes = pictureSize(KORVO_PIXEL_I420, size.width, size.height);
    auto yuv = bytes ? Buffer<uint8_t>::uninitialized(*bytes) : Buffer<uint8_t>();
    if (yuv) argb88882Yuv420p(yuv.data(), rgba.data(), size.width, size.height);
    return yuv;
}

// A PNG's rectangle is in pixels of the full image.
bool holdsPng(const Pixels& out, PixelFormat format, Size size, int32_t sampleSize) {
    // A sampleSize of 0 or less counts as 1, which also keeps the division defined. 101 pixels at
    // 2 need room for 50.
    const int32_t divisor = std::max(sampleSize, 1);
    return size.width >= 0 && size.height >= 0 &&
           out.holds(format, {size.width / divisor, size.height / divisor});
}

}  // namespace

PngIndexInUse::PngIndexInUse(int64_t value) : PinOf(fromHandle(value), HandleKind::JavaPngIndex) {
    if (*this) (void)takeTurn();  // which lets go of an index that is cleaned meanwhile
}

int DoDecodeRegionEx(void* out, void*, int64_t handle, int x, int y, int width, int height, int selector,
                     int sampleSize) {
    // nativeDoDecodeRegionEx calls this while its LentJpeg still holds the same handle, so a
    // thread must be able to take again a turn that it already has.
    const HandleInUse jpeg(handle);
    return jpeg && jpeg->isJpeg()
               ? decodeClippedJpeg(jpeg->info(), out, {x, y, width, height}, selector, sampleSize)
               : kNotDecoded;
}

int DoDecodeRegionPNGEx(void* out, void*, int64_t index, int x, int y, int width, int height, int selector,
                        int sampleSize) {
    const PngIndexInUse png(index);
    return png ? decodeClippedPng(*png, out, {x, y, width, height}, selector, sampleSize) : kNotDecoded;
}

KORVO_API jint REGION_METHOD(nativeDoDecodeRegion)(JNIEnv* env, jclass, jobject bitmap, jlong handle, jint x,
                                                   jint y, jint width, jint height, jint selector,
                                                   jint sampleSize) {
    return decodePlain(env, bitmapTarget(bitmap), handle, {{x, y, width, height}, selector, sampleSize},
                       kNotDecoded);
}

KORVO_API jint REGION_METHOD(nativeDoDecodeRegionToBuffer)(JNIEnv* env, jclass, jobject buffer, jlong handle,
                                                           jint x, jint y, jint width, jint height,
                                                           jint selector, jint sampleSize) {
    const Target target = {Target::DirectBuffer, buffer,
                           "nativeDoDecodeRegionToBuffer : GetDirectBufferAddress() failed ! error=%d"};
    return decodePlain(env, target, handle, {{x, y, width, height}, selector, sampleSize}, 0);
}

KORVO_API jint REGION_METHOD(nativeDoDecodeRegionEx)(JNIEnv* env, jclass, jobject bitmap, jlong handle,
                                                     jint x, jint y, jint width, jint height, jint selector,
                                                     jint sampleSize) {
    // The decode may store a format in the handle; the LentJpeg spans the whole call in order to
    // put the old one back.
    const LentJpeg jpeg(bitmap ? handle : 0);
    if (!jpeg) return kNotDecoded;
    const Pixels out(env, bitmapTarget(bitmap));
    const auto format = jpegFormat(selector);
    if (!out || (format && !out.holds(*format, {width, height}))) return kNotDecoded;
    return DoDecodeRegionEx(out.data(), nullptr, handle, x, y, width, height, selector, sampleSize);
}

KORVO_API jint REGION_METHOD(nativeDoDecodeRegionExToNativeBuffer)(JNIEnv* env, jclass, jlongArray result,
                                                                   jlong handle, jint x, jint y, jint width,
                                                                   jint height, jint selector,
                                                                   jint sampleSize) {
    return decodeToNativeBuffer(env, "nativeDoDecodeRegionExToNativeBuffer", result, handle,
                                {{x, y, width, height}, selector, sampleSize},
                                [](Buffer<uint8_t> picture) { return picture; });
}

KORVO_API jint REGION_METHOD(nativeDoDecodeRegionToNativeBuffer)(JNIEnv* env, jclass, jlongArray result,
                                                                 jlong handle, jint x, jint y, jint width,
                                                                 jint height, jint yuv, jint sampleSize) {
    const auto finish = [&](Buffer<uint8_t> rgba) {
        // toI420 only reads the picture, whose memory goes once the lambda is done; the other
        // branch moves it on, so nothing is copied.
        return yuv ? toI420(rgba, {width, height}) : std::move(rgba);
    };
    // The picture is always decoded as RGBA8888, the layout that toI420 reads; yuv is only a yes
    // or no and not a selector.
    return decodeToNativeBuffer(env, "nativeDoDecodeRegionToNativeBuffer", result, handle,
                                {{x, y, width, height}, KORVO_REGION_RGBA8888, sampleSize}, finish);
}

KORVO_API jint REGION_METHOD(nativeDoDecodeRegionPNG)(JNIEnv* env, jclass, jobject bitmap, jlong index,
                                                      jint x, jint y, jint width, jint height,
                                                      jint /*selector*/, jint sampleSize) {
    const PngIndexInUse png(index);
    if (!bitmap || !png) return kNotDecoded;
    const Pixels out(env, bitmapTarget(bitmap));
    // holdsPng would let a sampleSize under 1 pass as 1, but the reader gets the raw value, so it
    // is refused here.
    if (x < 0 || y < 0 || sampleSize < 1 || !holdsPng(out, KORVO_PIXEL_RGBA8888, {width, height}, sampleSize))
        return kNotDecoded;
    // Success is 0 here, unlike the 1 of the methods that decode to a native buffer.
    return onDecodeKPNGSubset(png.get(), out.data(), x, y, width, height, sampleSize) ? 0 : kNotDecoded;
}

KORVO_API jint REGION_METHOD(nativeDoDecodeRegionPNGEx)(JNIEnv* env, jclass, jobject bitmap, jlong index,
                                                        jint x, jint y, jint width, jint height,
                                                        jint selector, jint sampleSize) {
    const PngIndexInUse png(index);
    if (!bitmap || !png) return kNotDecoded;
    const Pixels out(env, bitmapTarget(bitmap));
    // Any selector but RGB565 is measured with 4 bytes a pixel, the larger of the two layouts.
    const PixelFormat format = selector == KORVO_REGION_RGB565 ? KORVO_PIXEL_RGB565 : KORVO_PIXEL_RGBA8888;
    if (!holdsPng(out, format, {width, height}, sampleSize)) return kNotDecoded;
    return DoDecodeRegionPNGEx(out.data(), nullptr, index, x, y, width, height, selector, sampleSize);
}
