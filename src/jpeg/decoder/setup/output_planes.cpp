#include "jpeg/decoder/setup/output_planes.h"

#include "foundation/pixel_format.h"

namespace korvo {
namespace {

constexpr int kYuyvPairBytes = 4;
constexpr int kYuyvCbByte = 1;
constexpr int kYuyvCrByte = 3;

Rect placedPicture(const DecoderInfo& decoder) { return {0, 0, decoder.placedWidth, decoder.placedHeight}; }

// Nothing when the handle asks for the whole picture.
std::optional<Rect> regionOf(const DecInfo& handle, const DecoderInfo& decoder) {
    if (!handle.regionFlag || isRegionLeftByIndex(handle, decoder)) return {};
    return storedRegion(handle);
}

// The region that the caller's buffer holds; nothing when it holds the canvas.
std::optional<Rect> bufferedRegion(const DecoderInfo& decoder) {
    const DecInfo& owner = *decoder.owner;
    if (!owner.splitPart) return regionOf(owner, decoder);
    return owner.parent && !owner.parent->splitPart ? regionOf(*owner.parent, decoder) : std::nullopt;
}

// The start and length of the source pixels behind `length` placed pixels from `start` on.
std::pair<int, int> sourceSpan(int start, int length, int placed, int source) {
    const auto first = static_cast<int>(int64_t{start} * source / placed);
    const auto end = static_cast<int>(ceilDiv<int64_t>(int64_t{start + length} * source, placed));
    return {first, end - first};
}

Rect sourceOf(const DecoderInfo& decoder, const Rect& window) {
    if (window.empty()) return {};
    const auto [x, width] = sourceSpan(window.x, window.width, decoder.placedWidth, decoder.sourceWidth);
    const auto [y, height] = sourceSpan(window.y, window.height, decoder.placedHeight, decoder.sourceHeight);
    // The resamplers' rounding can reach one pixel further.
    const int margin = decoder.oneToOne ? 0 : 1;
    return clip(
        {decoder.cropX + x - margin, decoder.cropY + y - margin, width + 2 * margin, height + 2 * margin},
        {decoder.cropX, decoder.cropY, decoder.sourceWidth, decoder.sourceHeight});
}

struct Point {
    int x, y;
};

// Where a pixel of a picture of that size comes to lie when the picture is rotated.
Point rotate(Point point, Size size, uint32_t rotation) {
    switch (rotation) {
        case KORVO_OPTION_ROTATE_90: return {size.height - 1 - point.y, point.x};
        case KORVO_OPTION_ROTATE_180: return {size.width - 1 - point.x, size.height - 1 - point.y};
        case KORVO_OPTION_ROTATE_270: return {point.y, size.width - 1 - point.x};
        default: return point;
    }
}

void rotateSteps(OutputCursors& cursors, uint32_t rotation) {
    for (uint32_t done = 0; done != rotation; done += KORVO_OPTION_ROTATE_90) {
        cursors.rowStep = -std::exchange(cursors.pixelStep, cursors.rowStep);
    }
}

// The top-left corner of the rotated picture on the canvas.
Point cornerOnCanvas(const DecoderInfo& decoder) {
    if ((decoder.owner->options & KORVO_OPTION_SIZING_MASK) == KORVO_OPTION_FIT_TOP_LEFT) return {0, 0};
    const Size picture = turned({decoder.placedWidth, decoder.placedHeight}, decoder.rotation);
    const int left = (decoder.requestedWidth - picture.width) / 2;
    // A YUYV row begins with a pair. The margin on the right is as wide, so there is room for the next one.
    return {decoder.pixelFormat == KORVO_PIXEL_YUYV ? roundUp(left, 2) : left,
            (decoder.requestedHeight - picture.height) / 2};
}

// A region's chroma is the crop of the whole picture's, whose samples cover pairs of the picture. A window
// that begins or ends inside a pair takes the rest of it, for the chroma alone; a window that begins inside a
// pair of rows whose first row another part of a split stores leaves that row to it.
Rect withWholePairs(const DecoderInfo& decoder, const Rect& wanted) {
    const std::optional<Subsampling> chroma = chromaSubsampling(decoder.pixelFormat);
    const std::optional<Rect> region = bufferedRegion(decoder);
    if (!chroma || !region || wanted.empty()) return wanted;
    const Rect picture = placedPicture(decoder);
    const int left = roundDown(wanted.x, chroma->horizontal);
    const int right = std::min(roundUp(wanted.right(), chroma->horizontal), picture.right());
    const bool firstOfBuffer = wanted.y == clip(*region, picture).y;
    const int top = firstOfBuffer ? roundDown(wanted.y, chroma->vertical) : wanted.y;
    return {left, top, right - left, wanted.bottom() - top};
}

}  // namespace

bool isRegionLeftByIndex(const DecInfo& handle, const FrameState& frame) {
    return handle.regionMapCell && !handle.parent &&
           storedRegion(handle) == Rect{0, 0, frame.imageWidth, frame.imageHeight};
}

void chooseWindow(DecoderInfo& decoder) {
    const Rect picture = placedPicture(decoder);
    const Rect wanted = clip(regionOf(*decoder.owner, decoder).value_or(picture), picture);
    decoder.window = withWholePairs(decoder, wanted);
    decoder.pairMargin = {wanted.x - decoder.window.x, decoder.window.right() - wanted.right(),
                          wanted.y - decoder.window.y};
    decoder.sourceWindow = sourceOf(decoder, decoder.window);
    decoder.firstIMcuRow = decoder.sourceWindow.y / scaledRowsPerFetch(decoder) * iMcuRowsPerFetch(decoder);
}

Size outputBufferSize(const DecoderInfo& decoder) {
    const std::optional<Rect> region = bufferedRegion(decoder);
    if (!region) return {decoder.requestedWidth, decoder.requestedHeight};
    return turned({region->width, region->height}, decoder.rotation);
}

bool aimAtBuffer(DecoderInfo& decoder, uint8_t* buffer) {
    if (decoder.window.empty()) return true;
    const std::optional<Rect> region = bufferedRegion(decoder);
    const Rect held = region.value_or(placedPicture(decoder));
    const Size heldSize{held.width, held.height};
    const Size bufferSize = outputBufferSize(decoder);
    if (!pictureSize(decoder.pixelFormat, bufferSize.width, bufferSize.height)) return false;

    const PairMargin& margin = decoder.pairMargin;
    const Rect& window = decoder.window;
    const Point corner = region ? Point{0, 0} : cornerOnCanvas(decoder);
    const Point first =
        rotate({window.x + margin.left - held.x, window.y + margin.top - held.y}, heldSize, decoder.rotation);
    OutputCursors& cursors = decoder;
    const Point at{corner.x + first.x, corner.y + first.y};
    cursors = cursorsAt(decoder.pixelFormat, buffer, bufferSize, at.x, at.y);
    rotateSteps(cursors, decoder.rotation);
    const std::optional<Subsampling> chroma = chromaSubsampling(decoder.pixelFormat);
    if (!chroma) return true;

    // The window's first pixel on the buffer's grid of chroma samples. A canvas has a grid of its own. A
    // region holds the whole picture's samples from its corner over the subsampling on, rounded toward zero
    // as for a picture pasted at a negative offset, and its window begins on a sample there.
    const Point gridOrigin = region ? Point{held.x / chroma->horizontal * chroma->horizontal,
                                            held.y / chroma->vertical * chroma->vertical}
                                    : Point{held.x - corner.x, held.y - corner.y};
    const Point onGrid{window.x - gridOrigin.x, window.y - gridOrigin.y};
    const OutputCursors chromaCursors =
        cursorsAt(decoder.pixelFormat, buffer, bufferSize, onGrid.x, onGrid.y);
    cursors.outPlane1 = chromaCursors.outPlane1;
    cursors.outPlane2 = chromaCursors.outPlane2;
    cursors.chromaColumnsLeft = chromaCursors.chromaColumnsLeft;
    cursors.chromaRowsLeft = chromaCursors.chromaRowsLeft;
    cursors.chromaColumnPhase = onGrid.x % chroma->horizontal;
    cursors.chromaRowPhase = onGrid.y % chroma->vertical;
    // A YUYV row that ends on the first pixel of a pair repeats its luma in the pair's second, inside a
    // region's buffer only where the buffer ends there.
    const int lastColumn = at.x + window.width - margin.left - margin.right - 1;
    cursors.padsLastPair = decoder.pixelFormat == KORVO_PIXEL_YUYV && lastColumn % 2 == 0 &&
                           (!region || lastColumn == bufferSize.width - 1);
    // A window that begins below the top of the picture in the buffer may share its first chroma row with
    // the row above, which stores it.
    cursors.firstChromaRowShared = cursors.chromaRowPhase != 0 && window.y > std::max(held.y, 0);
    if (cursors.firstChromaRowShared) {
        if (buffer) {
            cursors.outPlane1 += cursors.chromaRowStep;
            cursors.outPlane2 += cursors.chromaRowStep;
        }
        cursors.chromaRowsLeft = std::max(cursors.chromaRowsLeft - 1, 0);
    }
    return true;
}

OutputCursors cursorsAt(PixelFormat format, uint8_t* buffer, Size size, int x, int y) {
    const auto at = [buffer](ptrdiff_t offset) { return buffer ? buffer + offset : nullptr; };
    const ptrdiff_t width = size.width;
    const std::optional<Subsampling> chroma = chromaSubsampling(format);
    if (!chroma) {
        const ptrdiff_t bytes = bytesPerPixel(format);
        return {.outPlane0 = at((y * width + x) * bytes), .pixelStep = bytes, .rowStep = width * bytes};
    }

    const int chromaWidth = ceilDiv(size.width, chroma->horizontal);
    const int chromaHeight = ceilDiv(size.height, chroma->vertical);
    const int column = x / chroma->horizontal, row = y / chroma->vertical;
    const int columnsLeft = std::max(chromaWidth - column, 0), rowsLeft = std::max(chromaHeight - row, 0);
    // Past the last sample nothing is stored, so the cursors stay inside the buffer.
    const ptrdiff_t sample = ptrdiff_t{std::clamp(row, 0, std::max(chromaHeight - 1, 0))} * chromaWidth +
                             std::clamp(column, 0, std::max(chromaWidth - 1, 0));
    if (format == KORVO_PIXEL_YUYV) {
        const ptrdiff_t pair = sample * kYuyvPairBytes;
        const ptrdiff_t rowBytes = ptrdiff_t{chromaWidth} * kYuyvPairBytes;
        const ptrdiff_t luma =
            (y * ptrdiff_t{chromaWidth} + x / 2) * kYuyvPairBytes + x % 2 * kYuyvPairBytes / 2;
        return {.outPlane0 = at(luma),
                .outPlane1 = at(pair + kYuyvCrByte),
                .outPlane2 = at(pair + kYuyvCbByte),
                .pixelStep = kYuyvPairBytes / 2,
                .rowStep = rowBytes,
                .chromaRowStep = rowBytes,
                .chromaColumnsLeft = columnsLeft,
                .chromaRowsLeft = rowsLeft,
                .padsLastPair = size.width % 2 != 0};
    }

    const bool interleaved = format == KORVO_PIXEL_NV21 || format == KORVO_PIXEL_NV12;
    const int sampleBytes = interleaved ? 2 : 1;
    const ptrdiff_t firstChroma = width * size.height + sample * sampleBytes;
    const ptrdiff_t toSecondChroma = interleaved ? 1 : ptrdiff_t{chromaWidth} * chromaHeight;
    return {.outPlane0 = at(y * width + x),
            .outPlane1 = at(firstChroma + toSecondChroma),
            .outPlane2 = at(firstChroma),
            .pixelStep = 1,
            .rowStep = width,
            .chromaRowStep = ptrdiff_t{chromaWidth} * sampleBytes,
            .chromaColumnsLeft = columnsLeft,
            .chromaRowsLeft = rowsLeft};
}

}  // namespace korvo
