/*
 * Scales 4:2:0 images by walking the source rows and adding their samples into a cleared target.
 * scaleInto settles the source pitch, clears the target and calls addImage, which describes the
 * whole job in one YuvResizeStrip. That strip runs as it is on the calling thread, or splitOffRest
 * cuts it into strips that share the target, with row walks, offsets and row counts of their own.
 * Placing scales into a temporary picture first and then copies the visible part onto the canvas.
 */
#include "imaging/resize_yuv.h"

#include <korvo/imaging/resize_yuv.h>

#include <cstring>
#include <optional>

#include "foundation/owning.h"
#include "imaging/four_point.h"

namespace korvo::imaging {
namespace {

FourPointScale lumaScale(Size source, Size output) { return {source, output, 1, output.width}; }

// Each chroma plane is scaled to its own size, so that it stays registered with the luma.
FourPointScale chromaScale(Size source, Size output, ChromaLayout layout) {
    return {source.chroma(), output.chroma(), layout.sampleBytes, layout.pitch(output.width)};
}

// Adds the strip's rows into the whole target image; the row walks, not the target pointer, say
// where they land. The done signal is raised even when there is nothing to draw, so that whoever
// waits for the strip is released either way.
int runStrip(YuvResizeStrip& strip, ChromaLayout layout, const ConstYuvPlanes& from) {
    const Size source{strip.src_width, strip.src_height};
    const Size output{strip.dst_width, strip.dst_height};
    uint8_t* target = strip.working != nullptr ? strip.working : strip.dst;

    if (target != nullptr && !source.empty()) {
        const YuvPlanes to = packedYuv(target, output, layout);
        // The offset already counts the bytes down to the strip's first row, so it goes in as a
        // horizontal step from row 0.
        addRows(strip.luma, lumaScale(source, output), strip.luma_rows, from.luma.from(strip.luma_offset, 0),
                to.luma.data);
        for (int p = 0; p < layout.planes; ++p) {
            addRows(strip.chroma, chromaScale(source, output, layout), strip.chroma_rows,
                    from.chroma[p].from(strip.chroma_offset, 0), to.chroma[p].data);
        }
    }
    raiseDone(strip.done);
    return 1;
}

// Finds the chroma from src_width and src_height alone; src_u, src_v and src_uv are not read.
int runPackedStrip(YuvResizeStrip& strip, ChromaLayout layout) {
    return runStrip(strip, layout, packedYuv(strip.src, {strip.src_width, strip.src_height}, layout));
}

int runSeparateStrip(YuvResizeStrip& strip, ChromaLayout layout, const uint8_t* u, const uint8_t* v) {
    return runStrip(strip, layout, separateYuv(strip.src, u, v, strip.src_pitch, layout));
}

// Moves the walks and offsets past one strip of strip_height luma rows, so strip_height, src_pitch
// and both walks must be set beforehand. Afterwards luma_rows and chroma_rows describe the strip
// just passed, not what follows it.
void advance(YuvResizeStrip& strip, Size source, Size output, ChromaLayout layout) {
    const int height = strip.strip_height;
    skipRows(strip.luma, lumaScale(source, output), height);
    strip.luma_offset += int64_t{height} * strip.src_pitch;
    strip.luma_rows = strip.luma.row > source.height ? 0 : height;

    // Chroma strips are not in step with the luma, so their order does not keep them apart: each
    // must end where no grid row is waiting for its second sample row.
    const FourPointScale scale = chromaScale(source, output, layout);
    KorvoRowWalk& walk = strip.chroma;
    const int firstRow = walk.row;
    // Starts with a quarter of the luma height, about half of the chroma rows that belong to it:
    // 16 luma rows begin with 4 chroma rows, capped by what the source has left. The loop then
    // adds single rows while a grid row still waits.
    skipRows(walk, scale, std::min(halfUp(halfUp(height)), scale.source.height - firstRow));
    while (walk.first_offset != walk.second_offset && walk.row < scale.source.height) {
        skipRows(walk, scale, 1);
    }
    strip.chroma_rows = walk.row - firstRow;
    strip.chroma_offset += strip.chroma_rows * layout.pitch(strip.src_pitch);
}

// Only the copy is advanced, so `strip` keeps its own start and merely takes over the counts that
// the copy passed. With 100 source rows, a walk at row 0 and a strip height of 48, `strip` gets 48
// luma rows and the rest 52.
YuvResizeStrip splitOffRest(YuvResizeStrip& strip, ChromaLayout layout) {
    const Size source{strip.src_width, strip.src_height};
    YuvResizeStrip rest = strip;
    advance(rest, source, {strip.dst_width, strip.dst_height}, layout);
    strip.luma_rows = rest.luma_rows;
    strip.chroma_rows = rest.chroma_rows;
    rest.luma_rows = source.height - rest.luma.row;
    rest.chroma_rows = source.chroma().height - rest.chroma.row;
    return rest;
}

// Packed sources use these tasks too, because addImage passes their planes as separate pointers.
auto taskFor(ChromaLayout layout) { return layout == kPlanarChroma ? _resize_y_u_v_tp : _resize_y_nv21_tp; }

// Takes the strip by value: the caller still needs it uncut when this returns false.
bool addInStrips(YuvResizeStrip whole, ChromaLayout layout) {
    whole.strip_height = scalerStripHeight(whole.src_height, whole.dst_height);
    const int count = StripLayout::nearest(whole.src_height, whole.strip_height).count;
    return runOrderedStrips(count, taskFor(layout), whole,
                            [layout](YuvResizeStrip& strip) { return splitOffRest(strip, layout); });
}

// Adds the scaled source into `target`, a cleared image of the output size.
void addImage(const YuvSource& source, int pitch, uint8_t* target, Size output, Threads threads) {
    if (source.size.empty() || output.empty()) return;
    const int chromaHeight = source.size.chroma().height;
    YuvResizeStrip whole{
        .luma = startWalk(source.size.height),
        .chroma = startWalk(chromaHeight),
        .src_width = source.size.width,
        .src_height = source.size.height,
        .src_pitch = pitch,
        .src_plane_height = source.size.height,
        .dst_width = output.width,
        .dst_height = output.height,
        .src = source.y,
        .src_u = source.u,
        .src_v = source.v,
        .src_uv = source.u,
        .working = target,
        .luma_rows = source.size.height,
        .chroma_rows = chromaHeight,
    };
    // Strips add to the target, so the fallback counts on a false result meaning that none of them
    // has run; a second pass would add the samples twice.
    if (threads == Threads::No || !addInStrips(whole, source.layout)) taskFor(source.layout)(&whole);
}

void copyVisiblePart(uint8_t* picture, uint8_t* canvas, const Placement& place, ChromaLayout layout) {
    const Size visible = place.visible();
    if (visible.empty()) return;
    const YuvPlanes from = packedYuv(picture, place.picture, layout);
    const YuvPlanes to = packedYuv(canvas, place.canvas, layout);
    copyPlane(from.luma, to.luma.from(place.x, place.y), visible, 1);
    for (int p = 0; p < layout.planes; ++p) {
        placeChroma({from.chroma[p].data, from.chroma[p].pitch}, place.picture.chroma(), to.chroma[p],
                    Rect::at(place.x, place.y, visible), layout.sampleBytes);
    }
}

// On threads a pitch below 1 stands for the source width, so that the calling thread, when it does all
// the work, reads the rows that the strips would. Nothing if the source's rows do not fit the pitch.
std::optional<int> lumaPitch(const YuvSource& source, int given, Threads threads) {
    const int pitch = threads == Threads::Yes && given < 1 ? source.size.width : given;
    // An empty source passes with any pitch, as addImage reads nothing from it and the target
    // stays zero.
    if (!source.size.empty() && !rowsFitPitch(pitch, source.size, 1)) return std::nullopt;
    return pitch;
}

// Writes the scaled source, `output` in size, to `dst`. Fails, with `dst` untouched, if the source's rows do
// not fit the pitch.
bool scaleInto(const YuvSource& source, int givenPitch, uint8_t* dst, Size output, Threads threads) {
    const std::optional<int> pitch = lumaPitch(source, givenPitch, threads);
    if (!pitch) return false;
    std::memset(dst, 0, yuvBytes(output));
    addImage(source, *pitch, dst, output, threads);
    return true;
}

bool scaleOntoCanvas(const YuvSource& source, int pitch, uint8_t* canvas, const Placement& place,
                     Threads threads) {
    const Buffer<uint8_t> picture = Buffer<uint8_t>::uninitialized(yuvBytes(place.picture));
    if (!picture || !scaleInto(source, pitch, picture.data(), place.picture, threads)) return false;
    // Clearing waits until the scaling has succeeded, so a failure leaves the canvas as it was.
    if (!place.coversCanvas()) clearYuv(canvas, place.canvas);
    copyVisiblePart(picture.data(), canvas, place, source.layout);
    return true;
}

}  // namespace

bool resizeYuv(const YuvSource& source, uint8_t* dst, Size output, Threads threads) {
    return !output.empty() && scaleInto(source, source.size.width, dst, output, threads);
}

// A picture may begin exactly on the right or bottom edge: x = 640 on a canvas 640 wide is
// accepted, though nothing shows, while x = 641 is refused and leaves the canvas alone.
bool placesOnCanvas(const Placement& place) {
    return place.valid() && place.x <= place.canvas.width && place.y <= place.canvas.height &&
           place.picture.height != 0;
}

bool placeYuv(const YuvSource& source, uint8_t* canvas, const KvTransformDesc& desc, Threads threads) {
    const Placement place = Placement::of(desc);
    return placesOnCanvas(place) && scaleOntoCanvas(source, desc.src_stride, canvas, place, threads);
}

bool scaleForPlacing(const YuvSource& source, uint8_t* dst, const KvTransformDesc& desc, Threads threads) {
    const Placement place = Placement::of(desc);
    // placesOnCanvas itself names only the height, so a picture of zero width is turned away here.
    return placesOnCanvas(place) && !place.picture.empty() &&
           scaleInto(source, desc.src_stride, dst, place.picture, threads);
}

}  // namespace korvo::imaging

using namespace korvo::imaging;

int _resize_yuv420_tp(YuvResizeStrip* strip) { return runPackedStrip(*strip, kPlanarChroma); }
int _resize_nv21_tp(YuvResizeStrip* strip) { return runPackedStrip(*strip, kPairedChroma); }

int _resize_y_u_v_tp(YuvResizeStrip* strip) {
    return runSeparateStrip(*strip, kPlanarChroma, strip->src_u, strip->src_v);
}

// Paired chroma has one plane, so src_uv fills both chroma arguments.
int _resize_y_nv21_tp(YuvResizeStrip* strip) {
    return runSeparateStrip(*strip, kPairedChroma, strip->src_uv, strip->src_uv);
}

// The sizes come from the arguments, not from the fields of `next`, which is moved on in place.
void korvo_resize_yuv420_get_pos(int srcW, int srcH, int dstW, int dstH, YuvResizeStrip* next) {
    advance(*next, {srcW, srcH}, {dstW, dstH}, kPlanarChroma);
}

void korvo_resize_nv21_get_pos(int srcW, int srcH, int dstW, int dstH, YuvResizeStrip* next) {
    advance(*next, {srcW, srcH}, {dstW, dstH}, kPairedChroma);
}
