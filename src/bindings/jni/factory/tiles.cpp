// The method that decodes a strip and cuts it into overlapping tiles, each a native buffer.
#include <algorithm>

#include "bindings/jni/factory/decode_handle.h"
#include "bindings/jni/factory/factory.h"
#include "bindings/jni/factory/strips.h"
#include "bindings/jni/support/scoped.h"
#include "foundation/live_handles.h"

using namespace korvo;
using namespace korvo::jni;

namespace {

jint fail(const char* reason) {
    return kLog.fail("DecodeJPEGFromFileIter4PXNToNativeBufferArray : %s", reason);
}

// A decoded strip between its margins, in RGBA8888 or NV12.
struct Strip {
    const DecInfo& info;
    Size size;
    Buffer<uint8_t> pixels;

    bool isNv12() const { return info.outputFormat == KORVO_PIXEL_NV12; }
    int margin() const { return StripRequest::marginOf(info.outputFormat); }
};

uint8_t* copyRows(const uint8_t* from, size_t stride, uint8_t* to, size_t rowBytes, int32_t rows) {
    for (int32_t row = 0; row < rows; ++row) to = std::copy_n(from + row * stride, rowBytes, to);
    return to;
}

// The tile is a picture of its own, `columns` wide.
void copyColumns(const Strip& strip, size_t first, size_t columns, uint8_t* tile) {
    const size_t width = strip.size.width;
    const int32_t rows = strip.size.height;
    const size_t pixelBytes = strip.isNv12() ? 1 : bytesPerPixel(KORVO_PIXEL_RGBA8888);
    uint8_t* chroma =
        copyRows(&strip.pixels[first * pixelBytes], width * pixelBytes, tile, columns * pixelBytes, rows);
    if (strip.isNv12())
        copyRows(&strip.pixels[width * rows + roundDown(first, 2)], roundUp(width, 2), chroma,
                 roundUp(columns, 2), rows / 2);
}

// Java may gather the strips in a native buffer of the whole picture.
void copyToPicture(const Strip& strip, const StripRequest& request, jlong value, int32_t firstRow) {
    const auto bytes = pictureSize(KORVO_PIXEL_RGBA8888, request.picture.width, request.picture.height);
    if (value == 0 || strip.isNv12() || firstRow < 0 || firstRow >= request.picture.height) return;
    auto* picture = fromHandle<uint8_t>(value);
    // An array that is passed again as it came back holds a tile there, which is smaller; and anything but a
    // live native buffer is left alone. The pin keeps it while the rows are copied, and a recycle waits.
    const Pin pinned(picture, HandleKind::NativeBuffer);
    const size_t listedBytes = pinned ? listedBufferSize(picture).value_or(0) : 0;
    if (!bytes || listedBytes < *bytes) return;
    const size_t rowBytes = *bytes / request.picture.height;
    copyRows(&strip.pixels[strip.margin() * rowBytes], rowBytes, picture + firstRow * rowBytes, rowBytes,
             std::min(request.rows, request.picture.height - firstRow));
}

// The tiles that were made before a failure stay Java's.
bool cutTiles(const Strip& strip, int32_t step, std::span<jlong> tiles) {
    const int64_t usualWidth = int64_t{step} + 2 * strip.margin();
    for (int64_t i = 0; i < std::ssize(tiles); ++i) {
        const int64_t first = i == 0 ? 0 : i * step - strip.margin();
        const int64_t end = i + 1 == std::ssize(tiles) ? strip.size.width : (i + 1) * step + strip.margin();
        if (first < 0 || end > strip.size.width || end <= first) return false;

        auto tile = Buffer<uint8_t>::zeroed(std::max(usualWidth, end - first), strip.size.height,
                                            getBytePerPixel(&strip.info));
        if (!tile) return fail("Out of memory");
        copyColumns(strip, first, end - first, tile.data());
        tiles[i] = handOver(std::move(tile));
        if (tiles[i] == 0) return fail("Out of memory");
    }
    return true;
}

}  // namespace

KORVO_API jint FACTORY_METHOD(DecodeJPEGFromFileIter4PXNToNativeBufferArray)(JNIEnv* env, jclass, jlong value,
                                                                             jint flags, jint width,
                                                                             jint height,
                                                                             jlongArray tileArray, jint step,
                                                                             jint rows, jint midpointIndex) {
    if (value == 0 || !tileArray) return 0;
    const PinnedLongs tiles(env, tileArray);
    const StripRequest request = {{width, height}, flags, rows};
    if (tiles.size() == 0) return fail("nativeHandleArray is wrong !");
    if (!request.wantsStripBuffer()) return fail("FullBuffer is not supported");
    const HandleInUse handle(value);
    if (!handle) return fail("pDecInfo is NULL");
    if (!handle->isJpeg()) return fail("is not supported for non-JPEG");
    DecInfo& info = handle->info();
    if (info.outputFormat != KORVO_PIXEL_RGBA8888 && info.outputFormat != KORVO_PIXEL_NV12) {
        return kLog.fail(
            "DecodeJPEGFromFileIter4PXNToNativeBufferArray : is not supported for [%d] color type",
            static_cast<int>(info.outputFormat));
    }
    const Size size = request.withMargins(info.outputFormat);
    if (size.empty()) return 0;

    const Strip strip = {info, size, newNativePicture(info, size)};
    if (!strip.pixels) return fail("Out of memory");
    const int answer = decodeMarginStrip(info, strip.pixels.data(), request, midpointIndex);
    if (answer != KORVO_STRIP_FINISHED && answer != KORVO_STRIP_MORE) return answer;
    if (tiles.size() == 1) return 0;
    copyToPicture(strip, request, tiles[0], static_cast<int32_t>(tiles[1]));
    return cutTiles(strip, step, tiles.span()) ? answer : 0;
}
