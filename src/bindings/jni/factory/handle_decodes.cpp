// The methods that decode a handle in one call and destroy it, and those that cancel them.
#include "bindings/jni/factory/decode_handle.h"
#include "bindings/jni/factory/factory.h"
#include "bindings/jni/factory/midpoint_info.h"
#include "bindings/jni/support/pixels.h"
#include "bindings/jni/support/scoped.h"

using namespace korvo;
using namespace korvo::jni;

namespace {

// Both values are kept just as Java gives them: the sampled rules test the sample size before
// dividing by it, and decodeWhole raises it to at least 1.
struct Request {
    Size size;
    int32_t sampleSize;
};

// When a method takes the parallel decoder.
using SplitRule = bool (*)(Size image, Request request);

bool always(Size, Request) { return true; }
bool never(Size, Request) { return false; }

// Compares areas, so an eighth of each side is a sixty-fourth of the area. For a 4000x3000 image
// the limit is 12,000,000 / 64 = 187,500 pixels: a request of 500x375 is exactly that and is not
// split, while 501x375 is. The sample size plays no part.
bool aboveAnEighth(Size image, Request request) {
    constexpr int kEighthArea = 64;
    return int64_t{image.width} * image.height / kEighthArea <
           int64_t{request.size.width} * request.size.height;
}

// Rounds each side down before multiplying: a 1001x1001 image at sample size 2 counts as 500 * 500
// = 250,000 pixels. A sample size below 1 answers false before any division is reached.
bool bySampledSides(Size image, Request request) {
    const int32_t s = request.sampleSize;
    return s >= 1 && isWorthSplitting(int64_t{image.width / s} * (image.height / s), s);
}

// Rounds the width down first and then the product, so the count can come out a little higher than
// by sides: 1001x1001 at sample size 2 gives 500 * 1001 / 2 = 250,250.
bool bySampledArea(Size image, Request request) {
    const int32_t s = request.sampleSize;
    return s >= 1 && isWorthSplitting(int64_t{image.width / s} * image.height / s, s);
}

// Does not check that `out` has room for the request; the caller has to see to that first, as
// decodeInto does with holds().
int decodeWhole(DecodeHandle& handle, void* out, Request request, SplitRule rule) {
    if (!handle.isJpeg()) return 0;
    // A region decoder's handle carries a rectangle, whose size would replace the request's.
    DecInfo& info = handle.info();
    info.regionFlag = info.regionWidth = info.regionHeight = 0;
    // The rule gets the sample size before it is raised. At 0 both sampled rules answer false, and
    // the decode runs unsplit at sample size 1.
    return decodeJpeg(info, out, request.size, std::max(request.sampleSize, 1),
                      rule(handle.source().size(), request));
}

// A bitmap answers as failed where the picture in it would be sheared; a buffer holds the picture packed.
int decodeInto(JNIEnv* env, DecodeHandle& handle, const Target& target, Request request, SplitRule rule) {
    const Pixels out(env, target);
    if (!out.holds(handle.info().outputFormat, request.size)) return 0;
    const int result = decodeWhole(handle, out.data(), request, rule);
    return target.kind == Target::Bitmap && !fillsRowsOf(handle.info(), request.size.width) ? 0 : result;
}

// A call without an output leaves the handle as it is. `Key` is the handle's value or its low word.
template <class Key>
jint consumeWhole(JNIEnv* env, Key key, Target::Kind kind, jobject object, Request request, SplitRule rule) {
    if (!object) return 0;
    // The handle is used up from here on, even when the size check or the decode then fails, so
    // Java must not pass the same number again.
    const ConsumedHandle handle(key);
    return handle ? decodeInto(env, *handle, {kind, object, kLockFailed}, request, rule) : 0;
}

jint consumePart(JNIEnv* env, jlong value, const Target& target, Rect wanted, int32_t sampleSize) {
    if (!target.object) return 0;
    const ConsumedHandle handle(value);
    if (!handle) return 0;
    const Pixels out(env, target);
    if (!out || !handle->isJpeg()) return 0;
    // A sample size below 1 becomes an empty rectangle, so it does not reach reducedRect and ends
    // in the same logged failure as a rectangle that reduces to nothing.
    const Rect rect = sampleSize >= 1 ? reducedRect(wanted, handle->source().size(), sampleSize) : Rect{};
    if (rect.empty()) return kLog.fail("Width and Height coudn't be Zero");
    return out.holds(handle->info().outputFormat, rect.size()) &&
           decodeRectangle(handle->source(), out.data(), rect, sampleSize);
}

}  // namespace

// The answer is the same whether or not the signal found a handle, so Java cannot tell from it
// that a decode was stopped.
KORVO_API jint FACTORY_METHOD(DecodeCancel)(JNIEnv*, jclass, jlong handle) {
    DecodeHandle::signal(handle, cancelDecInfo);
    return KORVO_STATUS_CANCELLED;
}

KORVO_API jint FACTORY_METHOD(RegionMapCancel)(JNIEnv*, jclass, jlong handle) {
    DecodeHandle::signal(handle, [](DecInfo& info) { storeStatus(info, KORVO_STATUS_CANCELLED); });
    return KORVO_STATUS_CANCELLED;
}

KORVO_API jint FACTORY_METHOD(nativeDecodeJPEG)(JNIEnv* env, jclass, jlong handle, jobject bitmap, jint width,
                                                jint height, jint sampleSize) {
    return consumeWhole(env, handle, Target::Bitmap, bitmap, {{width, height}, sampleSize}, always);
}

KORVO_API jint FACTORY_METHOD(DecodeJPEGThumbnail)(JNIEnv* env, jclass, jlong handle, jobject bitmap,
                                                   jint width, jint height, jint sampleSize) {
    return consumeWhole(env, handle, Target::Bitmap, bitmap, {{width, height}, sampleSize}, aboveAnEighth);
}

KORVO_API jint FACTORY_METHOD(DecodeJPEGFromFile)(JNIEnv* env, jclass, jint handle, jobject bitmap,
                                                  jint width, jint height, jint sampleSize) {
    // Java passes this handle as a 32-bit int, so it is looked up by its low word and not by the
    // full value.
    return consumeWhole(env, lowWordOf(handle), Target::Bitmap, bitmap, {{width, height}, sampleSize},
                        bySampledSides);
}

KORVO_API jint FACTORY_METHOD(DecodeJPEGThumbnailToBuffer)(JNIEnv* env, jclass, jint handle, jobject buffer,
                                                           jint width, jint height, jint sampleSize) {
    return consumeWhole(env, lowWordOf(handle), Target::DirectBuffer, buffer, {{width, height}, sampleSize},
                        bySampledSides);
}

KORVO_API jint FACTORY_METHOD(DecodeJPEGThumbnailToNativeBuffer)(JNIEnv* env, jclass, jlong value,
                                                                 jlongArray result, jint width, jint height,
                                                                 jint sampleSize) {
    if (value == 0 || !result) return 0;
    const PinnedLongs buffers(env, result);
    // The array is tested before the handle is taken, so a null or empty one leaves the handle
    // alive for another call.
    if (buffers.size() == 0)
        return kLog.fail(
            "DecodeJPEGFromFileIter4PXNToNativeBufferArrayForMidpoint : nativeHandleArray is wrong !");
    const ConsumedHandle handle(value);
    if (!handle) return kLog.fail("DecodeJPEGThumbnailToNativeBuffer : handle is NULL.");

    auto picture = newNativePicture(handle->info(), {width, height});
    if (!picture) return kLog.fail("DecodeJPEGThumbnailToNativeBuffer : Out of memory.");
    if (!decodeWhole(*handle, picture.data(), {{width, height}, sampleSize}, bySampledArea)) return 0;
    const jlong handed = handOver(std::move(picture));
    if (handed == 0) return kLog.fail("DecodeJPEGThumbnailToNativeBuffer : Out of memory.");
    // Written last, so on every failure the array keeps its old first element. Java now owns the
    // buffer and must give it to recycleNativeBuffer.
    buffers[0] = handed;
    return 1;
}

KORVO_API jint FACTORY_METHOD(PartialDecodeJPEGFromFile)(JNIEnv* env, jclass, jlong handle, jobject bitmap,
                                                         jint x, jint y, jint width, jint height,
                                                         jint sampleSize) {
    const Target target = {Target::Bitmap, bitmap,
                           "PartialDecodeJPEGFromFile : AndroidBitmap_lockPixels() failed ! error=%d"};
    return consumePart(env, handle, target, {x, y, width, height}, sampleSize);
}

KORVO_API jint FACTORY_METHOD(PartialDecodeJPEGToBuffer)(JNIEnv* env, jclass, jlong handle, jobject buffer,
                                                         jint x, jint y, jint width, jint height,
                                                         jint sampleSize) {
    return consumePart(env, handle, {Target::DirectBuffer, buffer, kLockFailed}, {x, y, width, height},
                       sampleSize);
}

KORVO_API jint FACTORY_METHOD(DecodeJPEGGetMidpoint)(JNIEnv* env, jclass, jlong value, jobject bitmap,
                                                     jbyteArray midpointInfo, jint count, jint width,
                                                     jint height, jint sampleSize) {
    // A null bitmap swaps the value for 0, which stands for no handle, so the real one is not
    // consumed.
    const ConsumedHandle handle(bitmap ? value : 0);
    if (!handle) return 0;
    const PinnedBytes stored(env, midpointInfo);
    // Without an array, or with a count of 0, this is a plain decode that saves nothing. A count
    // that requestMidpoints refuses fails the call instead, and the handle is gone by then.
    const bool saves = stored && count != 0;
    if (saves && !requestMidpoints(handle->info(), count, stored.size())) return 0;
    // Only a decode that passes every row itself can save midpoints.
    const int result = decodeInto(env, *handle, {Target::Bitmap, bitmap, kLockFailed},
                                  {{width, height}, sampleSize}, saves ? never : aboveAnEighth);
    // Any result other than 1 leaves the array unwritten. The records belong to the handle, so
    // they have to be copied out before it goes at the end of the method.
    if (saves && result == 1) storeMidpoints(handle->info(), stored.bytes());
    return result;
}

KORVO_API jint FACTORY_METHOD(GetMidPointCount)(JNIEnv* env, jclass, jbyteArray midpointInfo, jint offset) {
    // Answers the count as it is stored, without the limit of KORVO_MAX_MIDPOINT_DECODERS that
    // loadMidpoints applies.
    return storedMidpointCount(PinnedBytes(env, midpointInfo).from(offset));
}

KORVO_API jint FACTORY_METHOD(GetMidpoint)(JNIEnv*, jclass, jbyteArray /*midpointInfo*/) { return 1; }

KORVO_API jint FACTORY_METHOD(DestroyMidpointInfo)(JNIEnv*, jclass, jlong block) {
    // A number that is not a listed buffer is ignored, and the answer is 1 all the same.
    freeNativeBuffer(block);
    return 1;
}
