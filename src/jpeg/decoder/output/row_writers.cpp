/*
 * Turns one row of decoded samples, or of accumulator sums, into a three-channel pixel row and
 * hands it to `storeRow` with the decoder's pixel format. Rows that need no arithmetic go on as
 * pointers into the caller's sample rows. The others are first built in the upsampler's
 * `pixelRows`, so the upsampler must be set up before them, and what they build lasts only until
 * the next such row.
 */
#include "jpeg/decoder/output/row_writers.h"

#include "jpeg/decoder/output/colorants.h"
#include "jpeg/decoder/output/sample_points.h"
#include "jpeg/decoder/output/upsampler.h"

namespace korvo {
namespace {

void writeSamples(DecoderInfo& decoder, RowModel model, const uint8_t* first, const uint8_t* second,
                  const uint8_t* third, int width) {
    // Sample rows begin at the image's first column, so the window's left edge is added here.
    // Accumulator rows are indexed by output pixel and get no such shift.
    const int x = decoder.sourceWindow.x;
    storeRow(decoder, decoder.pixelFormat, {model, {first + x, second + x, third + x}, width});
}

// Writes the row whose pixels `pixelAt` computes.
template <class PixelAt>
void writeComputed(DecoderInfo& decoder, RowModel model, int width, PixelAt pixelAt) {
    uint8_t* const* rows = decoder.upsampler->pixelRows;
    fillChannelRows(rows[0], rows[1], rows[2], width, pixelAt);
    storeRow(decoder, decoder.pixelFormat, {model, {rows[0], rows[1], rows[2]}, width});
}

void writeMeans(DecoderInfo& decoder, RowModel model, const uint32_t* sums, int width) {
    writeComputed(decoder, model, width, [sums](int x) {
        // One shift divides all three sums by four. Two bits of each higher field slide into the
        // field below, just above its low byte, and the casts drop them. Sums of 1020, 3 and 7
        // leave 0x301 in the lowest ten bits, which the cast cuts to 1; the means are 255, 0 and
        // 1.
        const uint32_t means = sums[x] >> 2;
        return PixelChannels{static_cast<uint8_t>(means >> (2 * kSumBits)),
                             static_cast<uint8_t>(means >> kSumBits), static_cast<uint8_t>(means)};
    });
}

template <auto toRgb>
void writeColorants(DecoderInfo& decoder, std::array<const uint8_t*, 4> rows, int width) {
    // `rows` is a copy, so moving its pointers leaves the caller's alone.
    for (const uint8_t*& row : rows) row += decoder.sourceWindow.x;
    writeComputed(decoder, RowModel::Rgb, width,
                  [rows](int x) { return toRgb(rows[0][x], rows[1][x], rows[2][x], rows[3][x]); });
}

// `out` needs room for as many samples as there are `columns`, and is returned so that the call
// can stand inside an initializer.
const uint8_t* pick(const uint8_t* row, std::span<const uint16_t> columns, uint8_t* out) {
    std::ranges::transform(columns, out, [row](uint16_t column) { return row[column]; });
    return out;
}

}  // namespace

void DRAVJ_GrayWriteOutput1to1(DecoderInfo* decoder, const uint8_t* grayRow, int32_t width) {
    // Gray stands in for all three channels, so code that reads the second or third still finds
    // valid samples.
    writeSamples(*decoder, RowModel::Gray, grayRow, grayRow, grayRow, width);
}

void DRAVJ_YcbcrWriteOutput1to1(DecoderInfo* decoder, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                int32_t width) {
    writeSamples(*decoder, RowModel::YCbCr, y, cb, cr, width);
}

void DRAVJ_RGBWriteOutput1to1(DecoderInfo* decoder, const uint8_t* red, const uint8_t* green,
                              const uint8_t* blue, int32_t width) {
    writeSamples(*decoder, RowModel::Rgb, red, green, blue, width);
}

void DRAVJ_CMYKWriteOutput1to1(DecoderInfo* decoder, const uint8_t* cyan, const uint8_t* magenta,
                               const uint8_t* yellow, const uint8_t* black, int32_t width) {
    writeColorants<cmykToRgb>(*decoder, {cyan, magenta, yellow, black}, width);
}

void DRAVJ_YCCKWriteOutput1to1(DecoderInfo* decoder, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                               const uint8_t* black, int32_t width) {
    writeColorants<ycckToRgb>(*decoder, {y, cb, cr, black}, width);
}

void DRAVJ_GrayWriteOutput(DecoderInfo* decoder, const uint32_t* accumulatorRow, int32_t width) {
    writeMeans(*decoder, RowModel::Gray, accumulatorRow, width);
}

void DRAVJ_YcbcrWriteOutput(DecoderInfo* decoder, const uint32_t* accumulatorRow, int32_t width) {
    writeMeans(*decoder, RowModel::YCbCr, accumulatorRow, width);
}

void DRAVJ_RGBWriteOutput(DecoderInfo* decoder, const uint32_t* accumulatorRow, int32_t width) {
    writeMeans(*decoder, RowModel::Rgb, accumulatorRow, width);
}

// Here `width` counts source samples, while the stored row has `window.width` pixels. With 100
// samples placed over 200 pixels, pixel 3 takes sample (3 * 100 + 50) / 200 = 1.
void DRAVJ_FastYcbcrWriteOutput(DecoderInfo* decoder, const uint8_t* y, const uint8_t* cb, const uint8_t* cr,
                                int32_t width) {
    UpsamplerState& state = *decoder->upsampler;
    const Rect& window = decoder->window;
    // Every pixel takes all three samples at its middle; a format with half-width chroma then stores the
    // mean of each pair, as every other writer does.
    const auto columns = state.columnTables[0].lookUp(SamplePoints::atMiddle(width, decoder->placedWidth),
                                                      window.x, window.width);
    uint8_t* const* out = state.pixelRows;
    storeRow(*decoder, decoder->pixelFormat,
             {RowModel::YCbCr,
              {pick(y, columns, out[0]), pick(cb, columns, out[1]), pick(cr, columns, out[2])},
              window.width});
}

void DRAVJ_FastYcbcrUpscaleWriteOutput(DecoderInfo* decoder, const uint8_t* y, const uint8_t* cb,
                                       const uint8_t* cr, int32_t width) {
    // The column table serves stretching and shrinking alike, so upscaling needs no code of its
    // own.
    DRAVJ_FastYcbcrWriteOutput(decoder, y, cb, cr, width);
}

}  // namespace korvo
