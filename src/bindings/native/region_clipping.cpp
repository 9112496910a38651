#include "bindings/native/region_clipping.h"

#include <korvo/imaging.h>
#include <korvo/jpeg_decode.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "formats/common/fit.h"
#include "foundation/arithmetic.h"
#include "foundation/dec_info.h"
#include "foundation/live_handles.h"
#include "foundation/owning.h"
#include "foundation/pixel_format.h"
#include "imaging/planes.h"
#include "jpeg/decoder/drivers/region.h"
#include "jpeg/decoder/setup/output_geometry.h"

namespace korvo {
namespace {

// For sources that are RGBA8888, which have none of the YUV layouts to give.
std::optional<PixelFormat> rgbFormat(int selector) {
    const auto format = jpegFormat(selector);
    return format && bytesPerPixel(*format) != 0 ? format : std::nullopt;
}

// The output, and where in it the visible pixels go.
struct Placement {
    Size canvas;
    Rect target;

    explicit Placement(const GridPlacement& grid) : canvas(grid.canvas), target(grid.target) {}
    // A turned picture turns its canvas too.
    Placement(const GridPlacement& grid, uint32_t rotation)
        : canvas(turned(grid.canvas, rotation)), target(turnedWithin(grid.target, grid.canvas, rotation)) {}

    bool coversCanvas() const { return target == Rect::at(0, 0, canvas); }

    // Of the first pixel of a row of the target, in pixels.
    size_t offsetOfRow(int32_t row) const {
        return static_cast<size_t>(target.y + row) * canvas.width + target.x;
    }
};

void placePlane(const uint8_t* decoded, uint8_t* out, const Placement& place, size_t pixelBytes) {
    const size_t rowBytes = place.target.width * pixelBytes;
    for (int32_t row = 0; row < place.target.height; ++row) {
        std::memcpy(out + place.offsetOfRow(row) * pixelBytes, decoded + row * rowBytes, rowBytes);
    }
}

// The part of the reduced image to decode for a YUV rectangle: the visible cells, and every pixel of the
// pairs whose chroma the rectangle holds. Its chroma is that of the whole picture from (x / 2, y / 2) on, so
// a sample may come from a pair that only begins inside the rectangle, or ends past it.
Rect yuvSource(Rect rect, const GridPlacement& grid, Size image) {
    const Size chroma = grid.canvas.chroma();
    // Of one axis: where the rectangle starts, which cells it shows, its chroma samples and the image's side.
    const auto span = [](int start, int shownStart, int shownEnd, int samples, int imageLength) {
        const int first = roundDown(shownStart, 2);
        const int64_t end =
            std::max<int64_t>(shownEnd, std::min<int64_t>(2 * (int64_t{start / 2} + samples), imageLength));
        return std::pair(first, static_cast<int>(end - first));
    };
    const auto [x, width] = span(rect.x, grid.cells.x, grid.cells.right(), chroma.width, image.width);
    const auto [y, height] = span(rect.y, grid.cells.y, grid.cells.bottom(), chroma.height, image.height);
    return {x, y, width, height};
}

// `decoded` holds `source` of the reduced image, whose cells `grid` places on the canvas at `rect`.
void placeYuv(const uint8_t* decoded, Rect source, uint8_t* out, const GridPlacement& grid, Rect rect,
              PixelFormat format) {
    const Size canvas = grid.canvas;
    uint8_t* outChroma = std::fill_n(out, canvas.area(), 0);
    const size_t chromaArea = canvas.chroma().area();
    std::fill_n(outChroma, 2 * chromaArea, kNeutralChroma);

    const Size decodedSize = source.size();
    const Rect& cells = grid.cells;
    for (int row = 0; row < cells.height; ++row) {
        const size_t from = size_t(cells.y - source.y + row) * decodedSize.width + (cells.x - source.x);
        std::memcpy(out + size_t(grid.target.y + row) * canvas.width + grid.target.x, decoded + from,
                    size_t(cells.width));
    }
    // The source begins on an even pixel of the image, so its chroma samples fall on whole samples of the
    // canvas: the one that the rectangle's corner over two, rounded toward zero, makes the first.
    const Size canvasChroma = canvas.chroma();
    const int chromaX = 2 * (source.x / 2 - rect.x / 2), chromaY = 2 * (source.y / 2 - rect.y / 2);
    // The source may have rows and columns for the luma alone.
    const Rect chromaPlace = {chromaX, chromaY, std::min(decodedSize.width, 2 * canvasChroma.width - chromaX),
                              std::min(decodedSize.height, 2 * canvasChroma.height - chromaY)};
    const uint8_t* decodedChroma = decoded + decodedSize.area();
    const auto chroma = [&](const uint8_t* from, uint8_t* to, int sampleBytes) {
        imaging::placeChroma(
            imaging::packedPlane(from, decodedSize.chroma().width, sampleBytes), decodedSize.chroma(),
            imaging::packedPlane(to, canvas.chroma().width, sampleBytes), chromaPlace, sampleBytes);
    };
    if (format == KORVO_PIXEL_NV12) return chroma(decodedChroma, outChroma, 2);
    chroma(decodedChroma, outChroma, 1);
    chroma(decodedChroma + decodedSize.chroma().area(), outChroma + chromaArea, 1);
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

std::optional<GridPlacement> placeOnGrid(Rect rect, Size image, int32_t sampleSize) {
    if (sampleSize < 1 || rect.width < 0 || rect.height < 0) return {};
    const Size canvas = {rect.width / sampleSize, rect.height / sampleSize};
    // The cells [first, end) of one axis, and the first of them in the output.
    struct Span {
        int32_t first, end, offset;
    };
    const auto span = [&](int32_t start, int32_t length, int32_t imageLength) {
        const int64_t firstShown = floorDiv(start, sampleSize);
        const int64_t first = std::max<int64_t>(firstShown, 0);
        const int64_t end = std::min<int64_t>(firstShown + length, ceilDiv(int64_t{imageLength}, sampleSize));
        return Span{static_cast<int32_t>(first), static_cast<int32_t>(std::max(end, first)),
                    static_cast<int32_t>(first - firstShown)};
    };
    if (image.empty()) return {};
    const Span across = span(rect.x, canvas.width, image.width),
               down = span(rect.y, canvas.height, image.height);
    if (across.end == across.first || down.end == down.first) return {};
    const Size shown = {across.end - across.first, down.end - down.first};
    return GridPlacement{canvas, Rect::at(across.offset, down.offset, shown),
                         Rect::at(across.first, down.first, shown)};
}

std::optional<Rect> visiblePart(Rect rect, Size image) {
    const auto grid = placeOnGrid(rect, image, 1);
    return grid ? std::optional(grid->cells) : std::nullopt;
}

int decodeClippedJpeg(DecInfo& info, void* out, Rect rect, int selector, int sampleSize) {
    const auto format = jpegFormat(selector);
    if (!out || !format || sampleSize < 1) return 0;
    // The reduced image has each side over the sample size rounded to nearest, as a whole picture has; it is
    // the size from which the decoder takes its scale. The rectangle is in its pixels already.
    const Size image =
        formats::sampledSize({static_cast<int32_t>(std::min<uint32_t>(info.imageWidth, INT32_MAX)),
                              static_cast<int32_t>(std::min<uint32_t>(info.imageHeight, INT32_MAX))},
                             sampleSize, formats::SideRounding::Nearest);
    const auto grid = placeOnGrid(rect, image, 1);
    if (!grid) return 0;

    // The region has a handle of its own, which takes the format and the sample size: the indexed handle is
    // left as it is, since other threads may be decoding its regions in other formats meanwhile.
    const Rect cells = grid->cells;
    const auto decodeInto = [&](void* pixels, Rect part) {
        const DecInfoPtr region(ZIRUDEROR_CreateRegionDecoderInstance(&info, part.x, part.y, part.width,
                                                                      part.height, sampleSize));
        if (!region) return 0;
        region->outputFormat = *format;
        return ZIRUDEROR_DecodeRegionBase(region.get(), pixels, image.width, image.height);
    };
    // The rectangle is in pixels of the stored image, and a turned handle turns it with its margins.
    const std::optional<uint32_t> rotation = regionTurn(info, *format);
    if (!rotation) return kRegionNoMemory;
    const Placement place(*grid, *rotation);
    const bool yuv = bytesPerPixel(*format) == 0;
    const Rect source = yuv ? yuvSource(rect, *grid, image) : cells;
    if (place.coversCanvas() && source == cells) return decodeInto(out, cells);

    const auto bytes = pictureSize(*format, source.width, source.height);
    const auto decoded = bytes ? Buffer<uint8_t>::zeroed(*bytes) : Buffer<uint8_t>();
    if (!decoded) return kRegionNoMemory;
    if (!decodeInto(decoded.data(), source)) return 0;
    if (yuv) {
        placeYuv(decoded.data(), source, static_cast<uint8_t*>(out), *grid, rect, *format);
    } else {
        placePlane(decoded.data(), static_cast<uint8_t*>(out), place, bytesPerPixel(*format));
    }
    return 1;
}

int decodeClippedPng(PngTileIndex& index, void* out, Rect rect, int selector, int sampleSize) {
    const auto format = rgbFormat(selector);
    // The cells of the whole picture at the sample size, and none beyond them.
    const auto reach = [&](uint32_t length) {
        return static_cast<int32_t>(std::min<uint32_t>(
            formats::wholePictureReach(length, static_cast<uint32_t>(std::max(sampleSize, 1))), INT32_MAX));
    };
    const Size image = {reach(index.width), reach(index.height)};
    const auto grid = placeOnGrid(rect, image, sampleSize);
    if (!out || !format || !grid) return 0;

    // Whole cells, of which the decoder writes those that start inside the image.
    const auto side = [&](int32_t cells) { return static_cast<uint32_t>(int64_t{cells} * sampleSize); };
    const Rect cells = grid->cells;
    const auto decodeInto = [&](void* pixels) {
        return onDecodeKPNGSubset(&index, static_cast<uint8_t*>(pixels), side(cells.x), side(cells.y),
                                  side(cells.width), side(cells.height), sampleSize);
    };
    const Placement place(*grid);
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
    // The handle stays whole until the region is decoded, whatever another thread destroys meanwhile.
    const Pin parent(info, HandleKind::DecInfo);
    if (!parent) return entry.fail(251);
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
    const auto format = rgbFormat(selector);
    const auto grid = placeOnGrid({x, y, width, height}, {imageWidth, imageHeight}, 1);
    if (!image || !out || !format || !grid) return 0;
    const size_t corner = static_cast<size_t>(grid->cells.y) * imageWidth + grid->cells.x;
    placeRgba(static_cast<const uint8_t*>(image) + corner * kRgbaBytes, imageWidth, out, Placement(*grid),
              *format);
    return 1;
}
