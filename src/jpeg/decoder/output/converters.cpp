/*
 * Turns rows of the scaled image into rows of the output window, either 1:1, as the mean of four
 * samples a pixel, or from a single sample. An exported converter goes through convertRows, which
 * fetches component rows from the upsampler's colorBuf and gives them to a 1:1 writer or to a
 * resampling step. The box filter keeps a half-summed output row in columnSums between source
 * rows, even across calls, so source rows must come in ascending order without gaps.
 * chooseConverter picks the exported function once sizes, colour space and mode are known; the
 * YCbCr region converters choose their filter again on each call.
 */
#include "jpeg/decoder/output/converters.h"

#include <algorithm>
#include <array>

#include "jpeg/decoder/output/colorants.h"
#include "jpeg/decoder/output/row_writers.h"
#include "jpeg/decoder/output/sample_points.h"
#include "jpeg/decoder/output/upsampler.h"

namespace korvo {
namespace {

// One row of the scaled image, by component.
using Rows = std::array<const uint8_t*, kMaxComponents>;

// A colour space as the resampler sees it: the channels of a pixel, and its two writers.
struct GraySource {
    // The one sample fills all three channels, so the summing code needs no case for gray.
    static PixelChannels pixel(const Rows& r, int x) { return {r[0][x], r[0][x], r[0][x]}; }
    static void write(DecoderInfo* d, const Rows& r, int width) { DRAVJ_GrayWriteOutput1to1(d, r[0], width); }
    static constexpr auto writeSums = DRAVJ_GrayWriteOutput;
};

// The channels stay Y, Cb and Cr while they are summed, so any conversion is left to writeSums,
// once per output pixel instead of once per sample.
struct YcbcrSource {
    static PixelChannels pixel(const Rows& r, int x) { return {r[0][x], r[1][x], r[2][x]}; }
    static void write(DecoderInfo* d, const Rows& r, int width) {
        DRAVJ_YcbcrWriteOutput1to1(d, r[0], r[1], r[2], width);
    }
    static constexpr auto writeSums = DRAVJ_YcbcrWriteOutput;
};

// Differs from YcbcrSource only in its writers: the samples are already the channels of the
// output.
struct RgbSource {
    static PixelChannels pixel(const Rows& r, int x) { return {r[0][x], r[1][x], r[2][x]}; }
    static void write(DecoderInfo* d, const Rows& r, int width) {
        DRAVJ_RGBWriteOutput1to1(d, r[0], r[1], r[2], width);
    }
    static constexpr auto writeSums = DRAVJ_RGBWriteOutput;
};

// Four components do not fit the three channels of PixelChannels, so `toRgb` runs on each source
// pixel before the summing. That is why writeSums is the RGB writer here, while the 1:1 writer
// still takes the four raw rows.
template <auto toRgb, auto writer>
struct ColorantSource {
    static PixelChannels pixel(const Rows& r, int x) { return toRgb(r[0][x], r[1][x], r[2][x], r[3][x]); }
    static void write(DecoderInfo* d, const Rows& r, int width) { writer(d, r[0], r[1], r[2], r[3], width); }
    static constexpr auto writeSums = DRAVJ_RGBWriteOutput;
};
using CmykSource = ColorantSource<cmykToRgb, DRAVJ_CMYKWriteOutput1to1>;
using YcckSource = ColorantSource<ycckToRgb, DRAVJ_YCCKWriteOutput1to1>;

// The four samples that make an output pixel.
struct Box {
    // Left and right are points along the columns, upper and lower along the rows.
    SamplePoints left, right, upper, lower;
};

// The 1 and 3 are quarters of an output pixel. With 8 columns reduced to 4, pixel 1 spans 2 to 4,
// and its points 2.5 and 3.5 pick columns 2 and 3. With 4 enlarged to 8, pixel 1 spans 0.5 to 1
// and both points pick column 0.
Box quarterPoints(const DecoderInfo& d) {
    return {SamplePoints::atQuarter(1, d.sourceWidth, d.placedWidth),
            SamplePoints::atQuarter(3, d.sourceWidth, d.placedWidth),
            SamplePoints::atQuarter(1, d.sourceHeight, d.placedHeight),
            SamplePoints::atQuarter(3, d.sourceHeight, d.placedHeight)};
}

// Left equals right and upper equals lower, so resampleByBox counts one sample four times and the
// mean is that sample. An output row begins and finishes in the same source row, so nothing is
// carried over.
Box topLeftPoint(const DecoderInfo& d) {
    const SamplePoints column = SamplePoints::atStart(d.sourceWidth, d.placedWidth);
    const SamplePoints row = SamplePoints::atStart(d.sourceHeight, d.placedHeight);
    return {column, column, row, row};
}

// Output rows [first, end).
struct RowRange {
    int64_t first, end;
    bool contains(int64_t row) const { return row >= first && row < end; }
};

// The rows of the window that have one of `points` in `sourceRow`.
RowRange rowsSampling(const DecoderInfo& d, const SamplePoints& points, int sourceRow) {
    // Points are counted from the crop, hence the shift by cropY. The end of one source row's
    // range is the start of the next one's, so no output row is lost or done twice. The clamp
    // makes a range outside the window empty.
    const auto clipped = [&](int row) {
        return std::clamp<int64_t>(points.firstFrom(row - d.cropY), d.window.y, d.window.bottom());
    };
    return {clipped(sourceRow), clipped(sourceRow + 1)};
}

// Moves only the components that exist, since convertRows leaves the other pointers null.
Rows fromCropColumn(const DecoderInfo& d, Rows rows) {
    for (int c = 0; c < d.numComponents; ++c) rows[c] += d.cropX;
    return rows;
}

// Calls `store` with the sum of each source column in the window, and that column's pixel in `rows`.
template <class Source, class Store>
void sampleRow(const DecoderInfo& d, Rows rows, Store store) {
    for (int c = 0; c < d.numComponents; ++c) rows[c] += d.sourceWindow.x;
    // columnSums starts at the crop, the image rows at column 0. With cropX 100 and sourceWindow.x
    // 130, the pixel of column 130 goes to entry 30.
    uint32_t* __restrict const sums = d.upsampler->columnSums + (d.sourceWindow.x - d.cropX);
    const int count = d.sourceWindow.width;
    for (int x = 0; x < count; ++x) store(sums[x], accumulatorWord(Source::pixel(rows, x)));
}

// Picking columns cannot be vectorised, so it is done last, once for both rows and all three channels.
void sumBoxes(const DecoderInfo& d, const Box& box) {
    // Adding two column sums gives the four samples of an output pixel. A channel reaches at most
    // 4 * 255 = 1020, ten bits, so three have room in a 32-bit word. columnSums must be complete
    // for the output row before this runs.
    UpsamplerState& state = *d.upsampler;
    const auto left = state.columnTables[0].lookUp(box.left, d.window.x, d.window.width);
    const auto right = state.columnTables[1].lookUp(box.right, d.window.x, d.window.width);
    std::ranges::transform(left, right, state.accumulator,
                           [sums = state.columnSums](uint16_t a, uint16_t b) { return sums[a] + sums[b]; });
}

// A pixel's lower point never lies below the next one's upper point, so at most one output row is
// half done at a time, in reductions and enlargements alike.
template <class Source>
void resampleByBox(DecoderInfo& d, const Box& box, const Rows& rows, int sourceRow) {
    // Take five rows reduced to four: output row 1 has its points at 1.56 and 2.19, row 2 at 2.81
    // and 3.44. Source row 2 finishes the one and begins the other. Finishing has to come first,
    // because both use columnSums.
    const RowRange begun = rowsSampling(d, box.upper, sourceRow);
    const RowRange finished = rowsSampling(d, box.lower, sourceRow);
    for (int64_t y = finished.first; y < finished.end; ++y) {
        // The upper samples were stored by an earlier source row, and this one adds the lower.
        if (!begun.contains(y)) {
            sampleRow<Source>(d, rows, [](uint32_t& sum, uint32_t pixel) { sum += pixel; });
        } else if (y == begun.first) {
            // Both points lie in this source row, so it counts twice. Further rows that begin and
            // finish here would get the same sums, so they reuse the accumulator as it stands.
            sampleRow<Source>(d, rows, [](uint32_t& sum, uint32_t pixel) { sum = 2 * pixel; });
        }
        if (y <= begun.first) sumBoxes(d, box);  // later rows lie wholly in this source row too
        Source::writeSums(&d, d.upsampler->accumulator, d.window.width);
    }
    // `finished.end` is the first output row still unfinished. If it begins here, its upper
    // samples replace sums that are no longer needed, and wait for a later source row.
    if (begun.contains(finished.end))
        sampleRow<Source>(d, rows, [](uint32_t& sum, uint32_t pixel) { sum = pixel; });
}

// Runs the rows of one converter call through the 1:1 writer, or else through `resample`.
template <class Source, class Resample>
int convertRows(DecoderInfo& d, int rowCount, Resample resample) {
    const UpsamplerState& state = *d.upsampler;
    // `keepDecoder` is tested before each row: once it is set, the remaining rows are skipped and
    // the answer is still 0.
    for (int i = 0; i < rowCount && !d.keepDecoder; ++i) {
        const int sourceRow = d.curOutputRow + i;
        if (sourceRow < d.sourceWindow.y || sourceRow >= d.sourceWindow.bottom()) continue;
        Rows rows{};
        // Row i of the call has two positions: `curOutputRow + i` in the image and `nextRowOut +
        // i` in the buffer. This function advances neither cursor.
        for (int c = 0; c < d.numComponents; ++c) rows[c] = state.colorBuf[c][state.nextRowOut + i];
        if (!d.oneToOne) {
            resample(rows, sourceRow);
        } else if (RowRange{d.window.y, d.window.bottom()}.contains(sourceRow - d.cropY)) {
            Source::write(&d, rows, d.window.width);
        }
    }
    return 0;
}

template <class Source>
int convertByBox(DecoderInfo* d, int rowCount, Box (*box)(const DecoderInfo&) = quarterPoints) {
    // The box is worked out inside the lambda, so a 1:1 decode never computes it.
    return convertRows<Source>(*d, rowCount, [&](const Rows& rows, int sourceRow) {
        resampleByBox<Source>(*d, box(*d), rows, sourceRow);
    });
}

// Writes a source row once for each output row whose middle falls in it. Six rows reduced to two
// have middles at 1.5 and 4.5, so rows 1 and 4 are written and the others dropped; an enlargement
// repeats rows. The writer gets the source width because no columns have been picked yet.
int convertByNearest(DecoderInfo* d, int rowCount, WriteThreeRows* writer) {
    return convertRows<YcbcrSource>(*d, rowCount, [&](const Rows& sourceRows, int sourceRow) {
        const Rows rows = fromCropColumn(*d, sourceRows);
        const RowRange shown =
            rowsSampling(*d, SamplePoints::atMiddle(d->sourceHeight, d->placedHeight), sourceRow);
        for (int64_t y = shown.first; y < shown.end; ++y) {
            writer(d, rows[0], rows[1], rows[2], d->sourceWidth);
        }
    });
}

// Whether the box filter is not worth its cost.
bool prefersNearest(const DecoderInfo& d) {
    constexpr int kTinySide = 99;
    // Both sides must be at most 99 for the size alone to decide.
    if (std::max(d.outputWidth, d.outputHeight) <= kTinySide || d.decodeMode >= kModeFaster) return true;
    const auto keepsSevenTwelfths = [](int64_t output, int64_t scaled) { return 12 * output >= 7 * scaled; };
    // In kModeFast both sides must keep at least 7/12 of the scaled size. Of 1200 columns, 700
    // pass (8400 >= 8400) and 699 do not (8388), which leaves the box filter. The products are
    // 64-bit so that large sizes cannot overflow.
    return d.decodeMode == kModeFast && keepsSevenTwelfths(d.outputWidth, d.scaledWidth) &&
           keepsSevenTwelfths(d.outputHeight, d.scaledHeight);
}

// A region past 1/8 is resampled as the whole picture at its size is, so that it is a crop of that.
int convertYcbcrRegion(DecoderInfo* d, int rowCount) {
    const bool mapped =
        d->regionMode != RegionMode::None && d->owner->sampleSize < kFirstSampleSizePastEighth;
    // Tested before prefersNearest, so a mapped region takes top-left samples whatever the decode
    // mode or output size.
    if (mapped) return convertByBox<YcbcrSource>(d, rowCount, topLeftPoint);
    if (prefersNearest(*d)) return convertByNearest(d, rowCount, DRAVJ_FastYcbcrWriteOutput);
    return convertByBox<YcbcrSource>(d, rowCount, quarterPoints);
}

}  // namespace

ConvertFunc chooseConverter(const DecoderInfo& d) {
    const auto pick = [&](ConvertFunc whole, ConvertFunc region, ConvertFunc enlarge) {
        // One longer side is enough: 200x200 to 300x100 counts as enlarging. Enlarging also takes
        // precedence over the region flag; without an `enlarge` member the choice falls back to
        // region or whole.
        const bool upscale = d.outputWidth > d.scaledWidth || d.outputHeight > d.scaledHeight;
        if (upscale && enlarge != nullptr) return enlarge;
        return d.owner->regionFlag ? region : whole;
    };
    switch (d.colorSpace) {
        case ColorSpace::Gray:
            return pick(DRAVJ_DoGrayConvert, DRAVJ_DoGrayConvert_Partial, DRAVJ_DoGrayUpscaleConvert);
        case ColorSpace::Rgb:
            return pick(DRAVJ_DoRgbConvert, DRAVJ_DoRgbConvert_Partial, DRAVJ_DoRgbUpscaleConvert);
        case ColorSpace::YCbCr: {
            // Only the mode decides here, not prefersNearest, so 50x50 enlarged to 90x90 in an
            // exact decode still gets the box filter.
            const ConvertFunc enlarge =
                d.decodeMode < kModeFaster ? DRAVJ_DoYcbcrToUpscaleRgb : DRAVJ_DoFastYcbcrToUpscaleRgb;
            return prefersNearest(d) ? pick(DRAVJ_DoFastYcbcrToRgb, DRAVJ_DoFastYcbcrToRgb_Partial, enlarge)
                                     : pick(DRAVJ_DoYcbcrToRgb, DRAVJ_DoYcbcrToRgb_Partial, enlarge);
        }
        case ColorSpace::Cmyk: return pick(DRAVJ_DoCMYKToRgb, DRAVJ_DoCMYKToRgb_Partial, nullptr);
        case ColorSpace::Ycck: return pick(DRAVJ_DoYCCKToRgb, DRAVJ_DoYCCKToRgb_Partial, nullptr);
        default: return nullptr;
    }
}

// Defines an exported converter; `call` sees the decoder `d` and the row count `n`.
#define KORVO_DEFINE_CONVERTER(name, call) \
    int name(DecoderInfo* d, SampleRows /*rowPosition*/, int32_t n) { return call; }

// The box filter handles reductions and enlargements alike, so those twins share one body. The row
// position argument is ignored, as convertRows finds the rows in colorBuf itself.
KORVO_DEFINE_CONVERTER(DRAVJ_DoYcbcrToRgb, convertByBox<YcbcrSource>(d, n))
KORVO_DEFINE_CONVERTER(DRAVJ_DoYcbcrToUpscaleRgb, convertByBox<YcbcrSource>(d, n))
KORVO_DEFINE_CONVERTER(DRAVJ_DoFastYcbcrToRgb, convertByNearest(d, n, DRAVJ_FastYcbcrWriteOutput))
KORVO_DEFINE_CONVERTER(DRAVJ_DoFastYcbcrToUpscaleRgb,
                       convertByNearest(d, n, DRAVJ_FastYcbcrUpscaleWriteOutput))
KORVO_DEFINE_CONVERTER(DRAVJ_DoYcbcrToRgb_Partial, convertYcbcrRegion(d, n))
KORVO_DEFINE_CONVERTER(DRAVJ_DoFastYcbcrToRgb_Partial, convertYcbcrRegion(d, n))

KORVO_DEFINE_CONVERTER(DRAVJ_DoGrayConvert, convertByBox<GraySource>(d, n))
KORVO_DEFINE_CONVERTER(DRAVJ_DoGrayConvert_Partial, convertByBox<GraySource>(d, n))
KORVO_DEFINE_CONVERTER(DRAVJ_DoGrayUpscaleConvert, convertByBox<GraySource>(d, n))

KORVO_DEFINE_CONVERTER(DRAVJ_DoRgbConvert, convertByBox<RgbSource>(d, n))
KORVO_DEFINE_CONVERTER(DRAVJ_DoRgbConvert_Partial, convertByBox<RgbSource>(d, n))
KORVO_DEFINE_CONVERTER(DRAVJ_DoRgbUpscaleConvert, convertByBox<RgbSource>(d, n))

KORVO_DEFINE_CONVERTER(DRAVJ_DoCMYKToRgb, convertByBox<CmykSource>(d, n))
KORVO_DEFINE_CONVERTER(DRAVJ_DoCMYKToRgb_Partial, convertByBox<CmykSource>(d, n))
KORVO_DEFINE_CONVERTER(DRAVJ_DoYCCKToRgb, convertByBox<YcckSource>(d, n))
KORVO_DEFINE_CONVERTER(DRAVJ_DoYCCKToRgb_Partial, convertByBox<YcckSource>(d, n))

}  // namespace korvo
