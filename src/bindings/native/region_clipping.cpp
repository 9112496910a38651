#include "bindings/native/region_clipping.h"

#include <korvo/imaging.h>
#include <korvo/jpeg_decode.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "foundation/owning.h"
#include "foundation/pixel_format.h"

namespace korvo {
namespace {

// For sources that are RGBA8888, where the NV12 selector means that too.
std::optional<PixelFormat> rgbFormat(int selector) {
    if (selector == KORVO_REGION_I420) return {};
    return jpegFormat(selector == KORVO_REGION_NV12 ? KORVO_REGION_RGBA8888 : selector);
}

// The output, and where in it the visible pixels go.
struct Placement {
    Size canvas;
    Rect target;

    Placement(Rect rect, Rect visible, int32_t divisor = 1)
        : canvas{rect.width / divisor, rect.height / divisor},
          target{(visible.x - rect.x) / divisor, (visible.y - rect.y) / divisor, visible.width / divisor,
                 visible.height / divisor} {}

    bool coversCanvas() const { return target == Rect::at(0, 0, canvas); }

    // Of the first pixel of a row of the target, in pixels.
    size_t offsetOfRow(int32_t row) const {
        return static_cast<size_t>(target.y + row) * canvas.width + target.x;
    }

    // The same on a 4:2:0 chroma plane, whose rows are those of the canvas's even rows.
    Placement forChroma() const {
        Placement half = *this;
        half.canvas = canvas.chroma();
        const int32_t top = halfUp(target.y);
        half.target = {target.x / 2, top, halfUp(target.width), halfUp(target.bottom()) - top};
        return half;
    }
};

void placePlane(const uint8_t* decoded, uint8_t* out, const Placement& place, size_t pixelBytes) {
    const size_t rowBytes = place.target.width * pixelBytes;
    for (int32_t row = 0; row < place.target.height; ++row) {
        std::memcpy(out + place.offsetOfRow(row) * pixelBytes, decoded + row * rowBytes, rowBytes);
    }
}

void placeYuv(const uint8_t* decoded, uint8_t* out, const Placement& place, PixelFormat format) {
    const Placement chroma = place.forChroma();
    const Size visible = place.target.size();
    const uint8_t* decodedChroma = decoded + visible.area();
    uint8_t* outChroma = std::fill_n(out, place.canvas.area(), 0);
    std::fill_n(outChroma, 2 * chroma.canvas.area(), kNeutralChroma);

    placePlane(decoded, out, place, 1);
    if (format == KORVO_PIXEL_NV12) return placePlane(decodedChroma, outChroma, chroma, 2);
    placePlane(decodedChroma, outChroma, chroma, 1);
    placePlane(decodedChroma + visible.chroma().area(), outChroma + chroma.canvas.area(), chroma, 1);
}

// From RGBA8888 rows that lie `stride` pixels apart.
void placeRgba(const uint8_t* rows, size_t stride, void* out, const Placement& place, PixelFormat format) {
    const Size size = place.target.size();
    for (int32_t row = 0; row < size.height; ++row) {
        const uint8_t* source = rows + row * stride * kRgbaBytes;
        if (format == KORVO_PIXEL_RGB565) {
            rgba8888_to_rgb565(size.width, 1, source, static_cast<uint16_t*>(out) + place.offsetOfRow(row));
        } else {
            std::memcpy(static_cast<uint8_t*>(out) + place.offsetOfRow(row) * kRgbaBytes, source,
                        static_cast<size_t>(size.width) * kRgbaBytes);
        }
    }
}

Buffer<uint8_t> temporaryFor(const Placement& place, PixelFormat format) {
    const auto bytes = pictureSize(format, place.target.width, place.target.height);
    return bytes ? Buffer<uint8_t>::zeroed(*bytes) : Buffer<uint8_t>();
}

}  // namespace

std::optional<PixelFormat> jpegFormat(int selector) {
    switch (selector) {
        case KORVO_REGION_RGBA8888: return KORVO_PIXEL_RGBA8888;
        case KORVO_REGION_RGB565: return KORVO_PIXEL_RGB565;
        case KORVO_REGION_I420: return KORVO_PIXEL_I420;
        case KORVO_REGION_NV12: return KORVO_PIXEL_NV12;
        default: return {};
    }
}

std::optional<Rect> visiblePart(Rect rect, Size image) {
    const int32_t x = std::max(rect.x, 0), y = std::max(rect.y, 0);
    const int64_t right = std::min<int64_t>(int64_t{rect.x} + rect.width, image.width);
    const int64_t bottom = std::min<int64_t>(int64_t{rect.y} + rect.height, image.height);
    if (right <= x || bottom <= y) return {};
    return Rect{x, y, static_cast<int32_t>(right - x), static_cast<int32_t>(bottom - y)};
}

int decodeClippedJpeg(DecInfo& info, void* out, Rect rect, int selector, int sampleSize) {
    const auto format = jpegFormat(selector);
    if (!out || !format || sampleSize < 1) return 0;
    const Size image = {static_cast<int32_t>(info.imageWidth / sampleSize),
                        static_cast<int32_t>(info.imageHeight / sampleSize)};
    const auto visible = visiblePart(rect, image);
    if (!visible) return 0;

    info.sampleSize = sampleSize;
    info.outputFormat = *format;
    const auto decodeInto = [&](void* pixels) {
        return ZIRUDEROR_DecodeRegion(&info, pixels, image.width, image.height, visible->x, visible->y,
                                      visible->width, visible->height, sampleSize);
    };
    const Placement place(rect, *visible);
    if (place.coversCanvas()) return decodeInto(out);

    const auto decoded = temporaryFor(place, *format);
    if (!decoded) return kRegionNoMemory;
    if (!decodeInto(decoded.data())) return 0;
    if (const int pixelBytes = bytesPerPixel(*format)) {
        placePlane(decoded.data(), static_cast<uint8_t*>(out), place, pixelBytes);
    } else {
        placeYuv(decoded.data(), static_cast<uint8_t*>(out), place, *format);
    }
    return 1;
}

int decodeClippedPng(PngTileIndex& index, void* out, Rect rect, int selector, int sampleSize) {
    const auto format = rgbFormat(selector);
    const auto visible =
        visiblePart(rect, {static_cast<int32_t>(index.width), static_cast<int32_t>(index.height)});
    if (!out || !format || !visible || sampleSize < 1) return 0;

    const auto decodeInto = [&](void* pixels) {
        return onDecodeKPNGSubset(&index, static_cast<uint8_t*>(pixels), visible->x, visible->y,
                                  visible->width, visible->height, sampleSize);
    };
    const Placement place(rect, *visible, sampleSize);
    if (place.coversCanvas() && format == KORVO_PIXEL_RGBA8888) return decodeInto(out);

    const auto decoded = temporaryFor(place, KORVO_PIXEL_RGBA8888);
    if (!decoded) return kRegionNoMemory;
    if (!decodeInto(decoded.data())) return 0;
    placeRgba(decoded.data(), place.target.width, out, place, *format);
    return 1;
}

}  // namespace korvo

using namespace korvo;

int KvDoDecodeRegionEx(DecInfo* info, void* out, int x, int y, int width, int height, int selector,
                       int sampleSize) {
    const EntryPoint entry = {kTagRegion, __func__};
    if (!info) return entry.fail(251);
    const int result = decodeClippedJpeg(*info, out, {x, y, width, height}, selector, sampleSize);
    return result == kRegionNoMemory ? entry.fail(372) : result;
}

int KvDoDecodeRegionPNGEx(PngTileIndex* index, void* out, int x, int y, int width, int height, int selector,
                          int sampleSize) {
    const EntryPoint entry = {kTagRegion, __func__};
    if (!index) return entry.fail(574);
    const int result = decodeClippedPng(*index, out, {x, y, width, height}, selector, sampleSize);
    return result == kRegionNoMemory ? entry.fail(690) : result;
}

int KvDoDecodeRegionStdEx(const void* image, void* out, int imageWidth, int imageHeight, int x, int y,
                          int width, int height, int selector, int) {
    const Rect rect = {x, y, width, height};
    const auto format = rgbFormat(selector);
    const auto visible = visiblePart(rect, {imageWidth, imageHeight});
    if (!image || !out || !format || !visible) return 0;
    const size_t corner = static_cast<size_t>(visible->y) * imageWidth + visible->x;
    placeRgba(static_cast<const uint8_t*>(image) + corner * kRgbaBytes, imageWidth, out,
              Placement(rect, *visible), *format);
    return 1;
}
