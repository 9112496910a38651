// The methods that decode a handle strip by strip into a bitmap or a direct buffer.
#include "bindings/jni/factory/strips.h"

#include <optional>

#include "bindings/jni/factory/decode_handle.h"
#include "bindings/jni/factory/factory.h"
#include "bindings/jni/factory/midpoint_info.h"
#include "bindings/jni/support/pixels.h"
#include "bindings/jni/support/scoped.h"

using namespace korvo;
using namespace korvo::jni;

namespace {

constexpr char kStripLockFailed[] = "DecodeJPEGFromFileIter : AndroidBitmap_lockPixels() failed ! error=%d";
constexpr char kMarginMethod[] = "DecodeJPEGFromFileIter4PXN";

// What a step answers, and whether the caller may go on with the handle.
struct Step {
    int answer;
    bool keepsHandle;
};

constexpr Step kFailed = {KORVO_STRIP_FAILED, false};
constexpr Step kRefused = {KORVO_STRIP_FAILED, true};  // nothing was decoded; a better call may follow

void logMissing(const HandleInUse& handle, jlong value, const char* method) {
    if (!handle && value != 0) kLog("%s : pDecInfo is NULL", method);
}

jint conclude(HandleInUse& handle, Step step) {
    if (!step.keepsHandle) handle.destroy();
    return step.answer;
}

Step prepare(DecodeHandle& handle, Size size) {
    if (!handle.isJpeg()) return kFailed;
    const int answer = ZIRUDEROR_PrepareJPEGIter(&handle.info(), size.width, size.height);
    return {answer, answer != KORVO_STRIP_FAILED};
}

// The rows that the next step writes; nothing, with the reason in the log, when the buffer has fewer.
std::optional<int32_t> rowsToWrite(const char* method, DecInfo& info, const StripRequest& request,
                                   int32_t bufferRows) {
    enum Fault { LastStrip = 1, Strip, Picture };
    const auto left = static_cast<int32_t>(request.picture.height - ZIRUDEROR_GetCurOutputRow(&info));
    const auto [fault, rows] = !request.wantsStripBuffer() ? std::pair(Picture, request.picture.height)
                               : left < request.rows       ? std::pair(LastStrip, left)
                                                           : std::pair(Strip, request.rows);
    if (bufferRows >= rows) return rows;
    kLog("%s Iteration Buffer Height is error #%d : %d %d", method, int{fault}, rows, bufferRows);
    return {};
}

Step decodePlain(const char* method, DecInfo& info, const Pixels& out, const StripRequest& request,
                 int32_t bufferRows) {
    const auto rows = rowsToWrite(method, info, request, bufferRows);
    if (!rows) return kRefused;
    // The decoder keeps to the size that it is told. Planes lie as in the whole picture, even for one strip.
    const bool planar = chromaSubsampling(info.outputFormat) && info.outputFormat != KORVO_PIXEL_YUYV;
    const Size stated = {request.picture.width, planar ? request.picture.height : *rows};
    if (!out.holds(info.outputFormat, stated)) return kRefused;
    const int answer =
        ZIRUDEROR_DecodeJPEGIter(&info, out.data(), stated.width, stated.height, request.flags, request.rows);
    return {answer, answer == KORVO_STRIP_MORE};
}

Step decodeWithMargins(DecInfo& info, const Pixels& out, const StripRequest& request,
                       int32_t midpointIndex = 0) {
    if (!request.wantsStripBuffer()) {
        kLog("%s use FullBuffer is not supported is error #3 : %d %d", kMarginMethod, request.picture.height,
             request.rows);
        return kRefused;
    }
    const Size size = request.withMargins(info.outputFormat);
    if (size.empty() || !out.holds(info.outputFormat, size)) return kRefused;
    const int answer = decodeMarginStrip(info, out.data(), request, midpointIndex);
    // The index that a finished decode leaves is for a region decoder to take over.
    const bool leavesIndex = answer == KORVO_STRIP_FINISHED && (request.flags & KORVO_STRIP_FLAG_BUILD_INDEX);
    return {answer, answer == KORVO_STRIP_MORE || leavesIndex};
}

template <class Decode>
jint runStep(JNIEnv* env, const char* method, jlong value, const Target& target, Decode decode) {
    HandleInUse handle(target.object ? value : 0);
    if (target.object) logMissing(handle, value, method);
    if (!handle) return KORVO_STRIP_FAILED;
    if (!handle->isJpeg()) return conclude(handle, kFailed);
    const Pixels out(env, target);
    // An output that may not be written is refused as one that is too small is.
    return conclude(handle, out ? decode(handle->info(), out) : out.forbidden() ? kRefused : kFailed);
}

int32_t heightOf(const Pixels& bitmap) { return static_cast<int32_t>(bitmap.info().height); }

}  // namespace

KORVO_API jint FACTORY_METHOD(PrepareJPEGFromFileIter)(JNIEnv*, jclass, jlong value, jint width,
                                                       jint height) {
    HandleInUse handle(value);
    return handle ? conclude(handle, prepare(*handle, {width, height})) : KORVO_STRIP_FAILED;
}

KORVO_API jint FACTORY_METHOD(PrepareJPEGFromFileIterMidpoint)(JNIEnv* env, jclass, jlong value,
                                                               jbyteArray midpointInfo, jint offset,
                                                               jint width, jint height) {
    kLog("prepare called useMIDPoint");
    HandleInUse handle(value);
    if (!handle) return KORVO_STRIP_FAILED;
    DecInfo& info = handle->info();
    if (!midpointInfo) kLog("prepare useMIDPoint is null");
    const PinnedBytes stored(env, midpointInfo);
    if (stored && !loadMidpoints(info, stored.from(offset))) return conclude(handle, kFailed);

    const Step step = prepare(*handle, {width, height});
    info.sampleSize = width != 0 ? info.imageWidth / width : 1;
    return conclude(handle, step);
}

KORVO_API jint FACTORY_METHOD(DecodeJPEGFromFileIter)(JNIEnv* env, jclass, jlong handle, jobject bitmap,
                                                      jint width, jint height, jint flags, jint rows) {
    static constexpr char kMethod[] = "DecodeJPEGFromFileIter";
    return runStep(env, kMethod, handle, {Target::Bitmap, bitmap, kStripLockFailed},
                   [&](DecInfo& info, const Pixels& out) {
                       return decodePlain(kMethod, info, out, {{width, height}, flags, rows}, heightOf(out));
                   });
}

KORVO_API jint FACTORY_METHOD(DecodeJPEGFromFileIterToBuffer)(JNIEnv* env, jclass, jlong handle,
                                                              jobject buffer, jint bufferRows, jint width,
                                                              jint height, jint flags, jint rows) {
    static constexpr char kMethod[] = "DecodeJPEGFromFileIterToBuffer";
    const Target target = {Target::DirectBuffer, buffer,
                           "DecodeJPEGFromFileIterToBuffer : GetDirectBufferAddress() failed ! error=%d"};
    return runStep(env, kMethod, handle, target, [&](DecInfo& info, const Pixels& out) {
        return decodePlain(kMethod, info, out, {{width, height}, flags, rows}, bufferRows);
    });
}

KORVO_API jint FACTORY_METHOD(DecodeJPEGFromFileIter4PXN)(JNIEnv* env, jclass, jlong handle, jobject bitmap,
                                                          jint width, jint height, jint flags) {
    constexpr int32_t kMarginRows = 2;
    const Target target = {Target::Bitmap, bitmap, kStripLockFailed};
    return runStep(env, kMarginMethod, handle, target, [&](DecInfo& info, const Pixels& out) {
        return decodeWithMargins(info, out, {{width, height}, flags, heightOf(out) - kMarginRows});
    });
}

KORVO_API jint FACTORY_METHOD(DecodeJPEGFromFileIter4PXNToBuffer)(JNIEnv* env, jclass, jlong handle,
                                                                  jobject buffer, jint /*bufferRows*/,
                                                                  jint width, jint height, jint flags,
                                                                  jint rows) {
    const Target target = {Target::DirectBuffer, buffer, kStripLockFailed};
    return runStep(env, kMarginMethod, handle, target, [&](DecInfo& info, const Pixels& out) {
        return decodeWithMargins(info, out, {{width, height}, flags, rows});
    });
}

KORVO_API jint FACTORY_METHOD(DecodeJPEGFromFileIter4PXNToBufferMidpoint)(JNIEnv* env, jclass, jlong handle,
                                                                          jobject buffer, jint midpointIndex,
                                                                          jint /*bufferRows*/, jint width,
                                                                          jint height, jint flags,
                                                                          jint rows) {
    const Target target = {Target::DirectBuffer, buffer, kStripLockFailed};
    return runStep(env, kMarginMethod, handle, target, [&](DecInfo& info, const Pixels& out) {
        if (!info.midpoints[0]) kLog("4PXN useMIDPoint is null");
        return decodeWithMargins(info, out, {{width, height}, flags, rows}, midpointIndex);
    });
}

KORVO_API jint FACTORY_METHOD(GetJPEGMidPoint)(JNIEnv*, jclass, jlong value, jint divisor, jint index) {
    const HandleInUse handle(value);
    logMissing(handle, value, kMarginMethod);
    return handle && handle->isJpeg() ? ZIRUDEROR_GetJPEGMidPoint(&handle->info(), divisor, index) : 0;
}

// Waits for a call that is decoding the handle to return.
KORVO_API jint FACTORY_METHOD(AbortJPEGFromFileIter)(JNIEnv*, jclass, jlong value) {
    HandleInUse handle(value);
    const int answer = handle && handle->isJpeg() ? ZIRUDEROR_AbortJPEGIter(&handle->info()) : 0;
    return handle.destroy() ? answer : 0;
}
