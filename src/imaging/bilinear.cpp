// The bilinear scaler's geometry and drivers. bilinear_rows.cpp moves the pixels.
#include "imaging/bilinear.h"

#include <korvo/imaging/bilinear.h>

#include <algorithm>

#include "foundation/owning.h"
#include "imaging/placement.h"
#include "imaging/strips.h"

namespace korvo::imaging {
namespace {

// Compared with the height of the whole scaled picture, not of the part that a canvas shows.
constexpr int kThreadedOutputRows = 1024;
constexpr int kMinReductionToHalve = 4;

// Where along one axis of the source each output coordinate lies.
class StepTable {
public:
    // Coordinate i lies at i * source / output, split into a whole sample and a fraction in
    // 4096ths. With source 4 and output 8, i = 3 lies at 1.5: position 1, fraction 2048. The clamp
    // holds the position to source - 1 and the fraction to 4095. `output` must not be zero, which
    // scale() checks first.
    StepTable(int source, int output)
        : source_(source),
          output_(output),
          positions_(Buffer<int32_t>::uninitialized(output)),
          fractions_(Buffer<int32_t>::uninitialized(output)) {
        if (!*this) return;
        const float ratio = static_cast<float>(source) / static_cast<float>(output);
        for (int i = 0; i < output; ++i) {
            // Single precision can carry the positions on a very long axis past its end.
            const double position =
                std::min<double>(ratio * static_cast<float>(i), source - 1.0 / kFractionOne);
            positions_[i] = static_cast<int32_t>(position);
            fractions_[i] = static_cast<int32_t>((position - positions_[i]) * kFractionOne);
        }
    }

    explicit operator bool() const { return positions_ && fractions_; }
    const int32_t* positions() const { return positions_.data(); }
    const int32_t* fractions() const { return fractions_.data(); }

    // The number of output coordinates from the first that lies on the last source sample but one.
    int trailingCount() const {
        // From this coordinate on, the scaler gives the further neighbour no weight. Source 4 and
        // output 8 give positions 0 0 1 1 2 2 3 3; the first 2 is at index 4, so the count is 4.
        // Where a reduction steps over that sample, as 8 to 2 does with positions 0 and 4, the
        // search reaches the end and the count is 0.
        const int32_t* end = positions() + output_;
        return static_cast<int>(end - std::find(positions(), end, source_ - 2));
    }

private:
    int source_;
    int output_;
    Buffer<int32_t> positions_;
    Buffer<int32_t> fractions_;
};

struct Job {
    const uint8_t* src;
    uint8_t* dst;
    Size source;
    int sourceStride;
    int format;
    Placement place;
    const KvTransformDesc* desc;
};

Job describe(const uint8_t* src, uint8_t* dst, Size source, Size output, int format,
             const KvTransformDesc* desc) {
    if (desc == nullptr) return {src, dst, source, source.width, format, Placement::whole(output), nullptr};
    Placement place = Placement::of(*desc);
    // The step tables are built for the caller's output size, so the picture must have that size
    // too.
    place.picture = output;
    return {src, dst, {desc->src_width, desc->src_height}, desc->src_stride, desc->src_format, place, desc};
}

// Of the luma plane for YUV.
int sampleBytesOf(int format) { return chromaLayoutOf(format) ? 1 : kRgbaBytes; }

BilinearStrip wholeStrip(const Job& job, const StepTable& columns, const StepTable& rows) {
    const Size visible = job.place.visible();
    const int pixelBytes = sampleBytesOf(job.format);
    return {
        .desc = job.desc,
        .src_width = job.source.width,
        .src_height = job.source.height,
        .visible_width = visible.width,
        .visible_height = visible.height,
        .src = job.src,
        .dst = job.dst,
        .format = job.format,
        .xpos = columns.positions(),
        .xfrac = columns.fractions(),
        .ypos = rows.positions(),
        .yfrac = rows.fractions(),
        .first_row = 0,
        .end_row = visible.height,
        .canvas_width = job.place.canvas.width,
        .src_pitch = int64_t{job.sourceStride} * pixelBytes,
        .bytes_per_pixel = pixelBytes,
        // Counted on the whole picture, so that a canvas that cuts it off shows the same pixels.
        .trailing_column = job.place.picture.width - columns.trailingCount(),
        .trailing_row = job.place.picture.height - rows.trailingCount(),
        .picture_width = job.place.picture.width,
        .picture_height = job.place.picture.height,
    };
}

// False tells the caller to scale the whole picture itself, as when there is just one strip. The
// strips point into the step tables, which are locals of scale(), so they must be finished before
// it returns.
bool scaleInStrips(const BilinearStrip& whole, int sourceHeight, int outputHeight) {
    const auto layout = StripLayout::nearest(outputHeight, scalerStripHeight(sourceHeight, outputHeight));
    const auto makeStrip = [&](int firstRow, int rows) {
        BilinearStrip strip = whole;
        strip.first_row = firstRow;
        // The layout divides the full output height, while end_row stops at the visible one. With
        // 2000 output rows, 700 visible and strips of 512, the second strip ends at 700 and the
        // third, from 1024 to 700, has no row to do.
        strip.end_row = std::min(firstRow + rows, whole.end_row);
        return strip;
    };
    return layout.count > 1 && runStripsAndDrain(layout, _kv_bilinear_tp, makeStrip);
}

void clearCanvas(const Job& job) {
    if (chromaLayoutOf(job.format)) {
        clearYuv(job.dst, job.place.canvas);
    } else {
        clearPixels(job.dst, job.place.canvas, kRgbaBytes);
    }
}

bool scale(const uint8_t* src, uint8_t* dst, Size source, Size output, int format,
           const KvTransformDesc* desc, Threads threads) {
    const Job job = describe(src, dst, source, output, format, desc);
    // The refusals come before the first write to `dst`. The descriptor's source size is checked
    // besides the caller's because the two can differ.
    if (source.empty() || output.empty() || job.source.empty() || !job.place.valid() ||
        !isBilinearFormat(job.format) ||
        !rowsFitPitch(int64_t{job.sourceStride} * sampleBytesOf(job.format), job.source,
                      sampleBytesOf(job.format))) {
        return false;
    }
    const StepTable columns(job.source.width, output.width);
    const StepTable rows(job.source.height, output.height);
    if (!columns || !rows) return false;

    // Clearing has to precede the scaling, whose pixels a later clear would wipe.
    if (!job.place.coversCanvas()) clearCanvas(job);
    if (job.place.visible().empty()) return true;
    BilinearStrip whole = wholeStrip(job, columns, rows);
    if (threads == Threads::No || !scaleInStrips(whole, source.height, output.height)) {
        _kv_bilinear_tp(&whole);
    }
    return true;
}

// Returns false, with `dst` untouched, if a pass could not be made.
bool scaleByHalves(const uint8_t* src, uint8_t* dst, Size source, Size output, int format, int reduction) {
    Buffer<uint8_t> halved;
    Size size = source;
    int64_t factor = 1;
    // A reduction of 16 takes three passes, with factor 2, 4 and 8, and leaves 2 to 1 for the last
    // scaling; a reduction of 4 takes one. The factor stays within the reduction, so no side
    // shrinks to zero.
    do {
        factor *= 2;
        const Size half{size.width / 2, size.height / 2};
        Buffer<uint8_t> next = Buffer<uint8_t>::uninitialized(half.area() * kRgbaBytes);
        if (!next || !scaleBilinear(src, next.data(), size, half, format, nullptr)) return false;
        // From the second pass on, `src` points into the buffer that `halved` holds, so that
        // buffer is replaced only after the pass has read it.
        halved = std::move(next);
        src = halved.data();
        size = half;
    } while (factor < reduction / 2);
    return scaleBilinear(src, dst, size, output, format, nullptr);
}

}  // namespace

bool isBilinearFormat(int format) {
    return format == KORVO_PIXEL_RGBA8888 || format == KORVO_PIXEL_BGRA8888 || chromaLayoutOf(format);
}

bool scaleBilinear(const uint8_t* src, uint8_t* dst, Size source, Size output, int format,
                   const KvTransformDesc* desc) {
    return scale(src, dst, source, output, format, desc, Threads{output.height >= kThreadedOutputRows});
}

}  // namespace korvo::imaging

using namespace korvo;
using namespace korvo::imaging;

void kv_bilinear(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH, int format,
                 KvTransformDesc* desc) {
    scaleBilinear(src, dst, {srcW, srcH}, {dstW, dstH}, format, desc);
}

void kv_bilinear_sg(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH, int format,
                    KvTransformDesc* desc) {
    scale(src, dst, {srcW, srcH}, {dstW, dstH}, format, desc, Threads::No);
}

void kv_bilinear_ex(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH, int format) {
    const Size source{srcW, srcH};
    const Size output{dstW, dstH};
    if (source.empty() || output.empty()) return;
    // The smaller axis ratio decides, so that halving takes neither side below its output size:
    // 4000x3000 to 500x600 gives min(8, 5) = 5, hence one halving to 2000x1500 and a final pass.
    const int reduction = std::min(srcW / dstW, srcH / dstH);
    if (reduction < kMinReductionToHalve || !scaleByHalves(src, dst, source, output, format, reduction)) {
        scaleBilinear(src, dst, source, output, format, nullptr);
    }
}
