// The four-point resizers of packed pixels.

#include <korvo/imaging/resize_rgba.h>

#include "foundation/owning.h"
#include "imaging/four_point.h"
#include "imaging/placement.h"

namespace korvo::imaging {
namespace {

// The pitch spans a whole canvas row, so it includes the margins: x pixels to the left of the
// picture and gap to its right.
FourPointScale scaleOf(const ResizeStrip& strip, Size source, Size output) {
    const int64_t canvasWidth = int64_t{strip.x} + output.width + strip.gap;
    return {source, output, kRgbaBytes, canvasWidth * kRgbaBytes};
}

int runStrip(ResizeStrip* strip) {
    const FourPointScale scale =
        scaleOf(*strip, {strip->src_width, strip->src_height}, {strip->dst_width, strip->dst_height});
    // The source pointer moves on with each strip, as addRows expects it at the walk's current
    // row. The target pointer does not, because the offsets in the walk already count from the
    // picture's top row.
    addRows(strip->walk, scale, strip->rows,
            packedPlane(strip->src + strip->src_offset, strip->src_pitch, kRgbaBytes),
            strip->dst + ptrdiff_t{strip->x} * kRgbaBytes);
    // Comes last, when the strip has finished with the pixels.
    raiseDone(strip->done);
    return 1;
}

void advance(ResizeStrip& strip, Size source, Size output) {
    skipRows(strip.walk, scaleOf(strip, source, output), strip.strip_height);
    strip.src_offset += int64_t{strip.strip_height} * strip.src_pitch * kRgbaBytes;
    // Tests for going past the end, not for reaching it. With 1000 rows and strips of 500, the
    // second step lands on row 1000 and the count stays 500, which splitOffRest needs as the
    // length of the strip just passed. Taken as the length of the next strip, it is cut by addRows
    // to the rows left.
    strip.rows = strip.walk.row > source.height ? 0 : strip.strip_height;
}

// Shortens `strip` to one strip's height and returns everything after it, so the last strip is not
// held to strip_height. With 1000 rows and a height of 300, the first cut leaves 700 rows and the
// second 400.
ResizeStrip splitOffRest(ResizeStrip& strip) {
    ResizeStrip rest = strip;
    advance(rest, {strip.src_width, strip.src_height}, {strip.dst_width, strip.dst_height});
    strip.rows = rest.rows;
    rest.rows = rest.src_height - rest.walk.row;
    return rest;
}

bool resizeInStrips(ResizeStrip whole) {
    whole.strip_height = scalerStripHeight(whole.src_height, whole.dst_height);
    const int count = StripLayout::nearest(whole.src_height, whole.strip_height).count;
    return runOrderedStrips(count, runStrip, whole, splitOffRest);
}

// The picture must lie inside the canvas. On threads a pitch below 1 stands for the source width, so
// that the calling thread, when it does all the work, reads the rows that the strips would. Returns
// false, with `dst` untouched, if the source's rows do not fit the pitch.
bool resize(const uint8_t* src, Size source, int pitch, uint8_t* dst, const Placement& place,
            Threads threads) {
    if (threads == Threads::Yes && pitch < 1) pitch = source.width;
    if (!source.empty() && !rowsFitPitch(int64_t{pitch} * kRgbaBytes, source, kRgbaBytes)) return false;
    // addRows only adds, so the canvas must be zeros before it runs. An empty source or picture
    // leaves the canvas that way.
    clearPixels(dst, place.canvas, kRgbaBytes);
    if (source.empty() || place.picture.empty()) return true;

    ResizeStrip whole{
        .walk = startWalk(source.height),
        .src_width = source.width,
        .src_height = source.height,
        .src_pitch = pitch,
        .dst_width = place.picture.width,
        .dst_height = place.picture.height,
        .x = place.x,
        .gap = place.canvas.width - place.x - place.picture.width,
        .src = src,
        .dst = packedPlane(dst, place.canvas.width, kRgbaBytes).row(place.y),
        .rows = source.height,
    };
    // Rows are added to the target, so the fallback relies on a false return meaning that no strip
    // has drawn. resizeInStrips works on a copy, so `whole` still starts at source row 0.
    if (threads == Threads::No || !resizeInStrips(whole)) runStrip(&whole);
    return true;
}

// Records the cut of one axis of an overhanging picture: `scaled` becomes `visible`, and the recorded
// source length shrinks in proportion.
void recordCut(int visible, int32_t& scaled, int32_t& recordedSource) {
    if (visible == scaled) return;
    // If 300 of 400 scaled pixels are visible, a recorded source length of 800 becomes 600. A
    // picture that starts far below the canvas has a large negative visible height, so the result
    // can leave the range of int32_t, where the cast would be undefined; hence the clamp.
    const double kept = static_cast<double>(visible) / scaled * recordedSource;
    recordedSource = static_cast<int32_t>(std::clamp<double>(kept, INT32_MIN, INT32_MAX));
    scaled = visible;
}

// A picture that overhangs the canvas is resized whole and its visible part copied, so that the canvas
// shows the crop of the picture that an uncut canvas would show.
void resizeCut(const uint8_t* src, Size source, int pitch, const Placement& place, uint8_t* dst,
               Threads threads) {
    const Buffer<uint8_t> picture = Buffer<uint8_t>::uninitialized(place.picture.area(), kRgbaBytes);
    if (!picture || !resize(src, source, pitch, picture.data(), Placement::whole(place.picture), threads))
        return;
    // The canvas is cleared only once the resize has succeeded, so short memory or a pitch that
    // does not fit leaves it untouched.
    clearPixels(dst, place.canvas, kRgbaBytes);
    pastePixels(picture.data(), place.picture.width, place.visible(), place, dst);
}

void resizePlaced(const uint8_t* src, Size source, KvTransformDesc* desc, Threads threads) {
    if (desc == nullptr) return;
    const Placement place = Placement::of(*desc);
    // x may equal the canvas width, which leaves nothing visible, but not exceed it, so the
    // visible width is not negative. A picture may be wider than the canvas but not taller. A
    // refusal changes neither the canvas nor the descriptor.
    if (!place.valid() || place.x > place.canvas.width || place.picture.height == 0 ||
        place.picture.height > place.canvas.height) {
        return;
    }
    if (place.clipped() && !place.picture.empty()) {
        resizeCut(src, source, desc->src_stride, place, desc->dst, threads);
    } else {
        resize(src, source, desc->src_stride, desc->dst, place, threads);
    }
    const Size visible = place.visible();
    recordCut(visible.width, desc->scaled_width, desc->src_width);
    recordCut(visible.height, desc->scaled_height, desc->src_height);
}

}  // namespace
}  // namespace korvo::imaging

using namespace korvo;
using namespace korvo::imaging;

void korvo_resize_rgba8888(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH) {
    // Threads are asked for from kFourPointThreadedRows source rows on; the _sg and _tps forms fix
    // the choice instead.
    resize(src, {srcW, srcH}, srcW, dst, Placement::whole({dstW, dstH}), fourPointThreads(srcH));
}

void korvo_resize_rgba8888_sg(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH) {
    resize(src, {srcW, srcH}, srcW, dst, Placement::whole({dstW, dstH}), Threads::No);
}

void korvo_resize_rgba8888_tps(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH) {
    resize(src, {srcW, srcH}, srcW, dst, Placement::whole({dstW, dstH}), Threads::Yes);
}

void korvo_resize_rgba8888_keep_ratio(const uint8_t* src, int srcW, int srcH, KvTransformDesc* desc) {
    resizePlaced(src, {srcW, srcH}, desc, fourPointThreads(srcH));
}

void korvo_resize_rgba_keep_ratio_sg(const uint8_t* src, int srcW, int srcH, KvTransformDesc* desc) {
    resizePlaced(src, {srcW, srcH}, desc, Threads::No);
}

void korvo_resize_rgba_keep_ratio_tps(const uint8_t* src, int srcW, int srcH, KvTransformDesc* desc) {
    resizePlaced(src, {srcW, srcH}, desc, Threads::Yes);
}

void korvo_resize_rgb888(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH) {
    // Strips are tied to 4-byte pixels, so 3-byte pixels are resized on the calling thread in one
    // call of addRows.
    const FourPointScale scale{{srcW, srcH}, {dstW, dstH}, kRgbBytes, int64_t{dstW} * kRgbBytes};
    if (scale.grid.empty()) return;
    clearPixels(dst, scale.grid, kRgbBytes);
    if (scale.source.empty()) return;
    addRows(startWalk(srcH), scale, srcH, packedPlane(src, srcW, kRgbBytes), dst);
}

int _resize_rgba8888_tp(ResizeStrip* strip) { return runStrip(strip); }
int _resize_rgba8888_keep_ratio_tp(ResizeStrip* strip) { return runStrip(strip); }

// Moves `next` on by one strip, for a caller that hands out strips itself. Its walk, strip_height
// and src_pitch must be set already, and so must x and gap, from which the target pitch is made.
void korvo_resize_rgba8888_get_pos(int srcW, int srcH, int dstW, int dstH, ResizeStrip* next) {
    advance(*next, {srcW, srcH}, {dstW, dstH});
}

void korvo_resize_rgba8888_get_pos_keep_ratio(int srcW, int srcH, int dstW, int dstH, ResizeStrip* next) {
    advance(*next, {srcW, srcH}, {dstW, dstH});
}
