/*
 * Holds what the factory's methods share: choosing between the decoders, working out reduced
 * rectangles, and managing pixel buffers that live outside Java's heap. Such a buffer is
 * allocated, listed as live and then given to Java as a number. It is freed only if that number
 * can still be withdrawn from the list.
 */
#include "bindings/jni/factory/factory.h"

#include <sys/time.h>

#include <cstdio>

#include "bindings/jni/support/scoped.h"
#include "bindings/native/kv_decode.h"
#include "formats/common/fit.h"
#include "foundation/live_handles.h"
#include "foundation/pixel_format.h"

namespace korvo::jni {

// The least size is 196608 pixels, so 512 by 384 at sample size 7 qualifies, while one pixel
// fewer, or sample size 8, does not.
bool isWorthSplitting(int64_t pixels, int32_t sampleSize) {
    constexpr int64_t kLeastPixels = 512 * 384;
    constexpr int32_t kGreatestSampleSize = 7;
    return sampleSize <= kGreatestSampleSize && pixels >= kLeastPixels;
}

// The sample size reaches only the parallel decoder; the other one works from the output size
// alone.
int decodeJpeg(DecInfo& info, void* out, Size size, int32_t sampleSize, bool parallel) {
    return parallel ? ZIRUDEROR_PDecodeJPEG(&info, out, size.width, size.height, sampleSize)
                    : ZIRUDEROR_DecodeJPEG(&info, out, size.width, size.height);
}

// The sizes that the decoders leave are those before their turn, which the options hold once a decode is
// done.
bool fillsRowsOf(const DecInfo& info, int32_t canvasWidth) {
    const ImageTypeCode type = info.imageType;
    const bool packs = type == KORVO_IMAGE_JPEG || type == KORVO_IMAGE_BMP || type == KORVO_IMAGE_GIF ||
                       type == KORVO_IMAGE_ANIMATED_GIF;
    if (!packs || (info.options & KORVO_OPTION_SIZING_MASK) != KORVO_OPTION_FIT_TIGHT) return true;
    const uint32_t turn = info.options & KORVO_OPTION_ROTATE_MASK;
    const bool quarterTurn = turn == KORVO_OPTION_ROTATE_90 || turn == KORVO_OPTION_ROTATE_270;
    // With a quarter turn the sides swap: sizes left as 300 by 400 give rows of 400 pixels, so a
    // canvas 400 wide is filled and one 300 wide is not.
    return static_cast<int64_t>(quarterTurn ? info.outputHeight : info.outputWidth) == canvasWidth;
}

Rect reducedRect(Rect rect, Size image, int32_t sampleSize) {
    // Compared without a sign, a negative length is the whole side.
    const auto side = [&](uint32_t length, uint32_t whole) {
        // With a whole side of 1000 and a sample size of 4, a length of -1 becomes 1000 and then
        // 250. The sample size must be at least 1, as nothing here checks it before dividing.
        return static_cast<int32_t>(std::min(length, whole)) / sampleSize;
    };
    return {std::max(rect.x, 0) / sampleSize, std::max(rect.y, 0) / sampleSize, side(rect.width, image.width),
            side(rect.height, image.height)};
}

int decodeRectangle(const ImageSource& source, void* out, Rect rect, int32_t sampleSize) {
    if (source.type() != KORVO_IMAGE_JPEG || sampleSize < 1) return 0;
    // The reduced image is as large as a whole picture at that sample size: rounding its sides down would
    // leave the last row and column of a rectangle that reaches them unwritten.
    const Size image = formats::sampledSize(source.size(), sampleSize, formats::SideRounding::Nearest);
    // The rectangle is measured in pixels of the reduced image, not of the full one, and one that
    // lies wholly outside is refused.
    if (!visiblePart(rect, image)) return 0;
    return ZIRUDEROR_DecodeRegion(&source.info(), out, image.width, image.height, rect.x, rect.y, rect.width,
                                  rect.height, sampleSize);
}

Buffer<uint8_t> newNativePicture(const DecInfo& info, Size size) {
    // A product that overflows gives no value, and the caller gets an empty buffer.
    const auto reserved = checkedProduct(size.width, size.height, getBytePerPixel(&info));
    if (!reserved) return {};
    // The chroma of a picture one pixel wide needs more than is reserved.
    auto picture =
        Buffer<uint8_t>::zeroed(std::max(*reserved, bytesToDecode(info.outputFormat, size).value_or(0)));
    // Zeroed chroma would show as green, not black. In a picture of 4 by 2, the first 8 bytes are
    // luma and stay zero, and the rest is set to neutral.
    if (picture && info.outputFormat == KORVO_PIXEL_NV12)
        std::fill(picture.begin() + static_cast<size_t>(size.width) * size.height, picture.end(),
                  kNeutralChroma);
    return picture;
}

jlong handOver(Buffer<uint8_t> picture) {
    // If listing fails, the buffer is still owned by the parameter and is freed on return.
    // Ownership passes to Java only after the listing.
    if (!picture || !enlistBuffer(picture.data(), picture.size())) return 0;
    return toHandle(picture.release());
}

void freeNativeBuffer(jlong value) {
    // A value that was recycled before, or was never listed, cannot be withdrawn and is ignored,
    // so nothing is freed twice.
    if (withdrawListed(fromHandle(value), HandleKind::NativeBuffer)) std::free(fromHandle(value));
}

}  // namespace korvo::jni

using namespace korvo;
using namespace korvo::jni;

int getFileSize(const char* path) { return fileSize(path, kLog.tag, kLog.priority); }

int getBytePerPixel(const DecInfo* info) {
    if (!info) return 0;
    switch (info->outputFormat) {
        case KORVO_PIXEL_RGB565:
        case KORVO_PIXEL_I420:
        case KORVO_PIXEL_NV21:
        // The 4:2:0 formats take one and a half bytes a pixel, which a whole number can only round
        // up: 100 by 100 counts as 20000 bytes where 15000 hold the picture.
        case KORVO_PIXEL_NV12: return 2;
        default: return 4;
    }
}

int korvo_kjpeg_get_version() {
    constexpr char kTag[] = "KvBitmapFactory";
    char parts[4][8] = {};
    // Each part is cut to 7 characters to leave room for the terminator. Parts that the version
    // does not have stay empty, as the array starts zeroed.
    std::sscanf(DRAVJ_GetVersion(), "%7[^.].%7[^.].%7[^.].%7s", parts[0], parts[1], parts[2], parts[3]);
    KORVO_LOG_INFO(kTag, "Build Date\t : %s %s\n", __DATE__, __TIME__);
    return KORVO_LOG_INFO(kTag, "Version\t : %s %s %s %s\n", parts[0], parts[1], parts[2], parts[3]);
}

double gettime() {
    timeval now;
    if (gettimeofday(&now, nullptr) != 0) return 0;
    // This is wall-clock time in seconds, so a difference of two readings is off if the clock is
    // set in between.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1e6;
}

KORVO_API jlong FACTORY_METHOD(createNativeBuffer)(JNIEnv*, jclass, jint width, jint height,
                                                   jint pixelBytes) {
    if (width < 1 || pixelBytes < 1) return 0;
    // The contents are uninitialized, so the pixels must be written before they are read.
    return handOver(Buffer<uint8_t>::uninitialized(width, height, pixelBytes));
}

KORVO_API void FACTORY_METHOD(recycleNativeBuffer)(JNIEnv*, jclass, jlong buffer) {
    freeNativeBuffer(buffer);
}
