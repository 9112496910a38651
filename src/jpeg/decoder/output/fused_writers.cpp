#include "jpeg/decoder/output/fused_writers.h"

#include "foundation/pixel_format.h"
#include "jpeg/decoder/output/row_store.h"
#include "jpeg/decoder/output/upsampler.h"

namespace korvo {
namespace {

constexpr Subsampling k420{2, 2}, kH2V1{2, 1}, kH1V2{1, 2}, k444{1, 1};

// `row` with the means, rounded down, of its chroma samples in the pairs of pixels that the buffer's chroma
// samples cover. `phase` is 1 when the first pixel is the second of its pair there.
PixelRow withMeanChroma(const UpsamplerState& state, PixelRow row, int phase) {
    const int width = row.width;
    const int pairs = width > 0 ? ceilDiv(width + phase, 2) : 0;
    for (int channel = 1; channel <= 2; ++channel) {
        const uint8_t* const in = row.channels[channel];
        uint8_t* const out = state.pixelRows[channel];
        for (int pair = 0; pair < pairs; ++pair) {
            const int first = std::max(2 * pair - phase, 0), last = std::min(2 * pair + 1 - phase, width - 1);
            out[pair] = static_cast<uint8_t>((in[first] + in[last]) / 2);
        }
        row.channels[channel] = out;
    }
    row.model = RowModel::YCbCrHalfChroma;
    row.startsMidPair = phase != 0;
    return row;
}

// `rows` are the upper luma, the lower luma, Cb and Cr.
void writeGroup(DecoderInfo& decoder, Subsampling shape, PixelFormat format,
                const std::array<const uint8_t*, 4>& rows, int width) {
    const Rect& window = decoder.window;  // nothing is cropped or resampled, so it holds for the source too
    const int first = std::max(window.y - decoder.curOutputRow, 0);
    const int end = std::min(window.bottom() - decoder.curOutputRow, shape.vertical);
    if (first >= end) return;

    const int chromaX = window.x / shape.horizontal;
    const PixelRow row{shape.horizontal == 2 ? RowModel::YCbCrHalfChroma : RowModel::YCbCr,
                       {rows[first] + window.x, rows[2] + chromaX, rows[3] + chromaX},
                       width,
                       window.x % shape.horizontal != 0};
    if (end - first == 2) {
        storeRowPair(decoder, format, row, rows[1] + window.x);
    } else if (shape.horizontal == 1 && shape.vertical == 1 && format == KORVO_PIXEL_I420) {
        storeRow(decoder, format, withMeanChroma(*decoder.upsampler, row, decoder.chromaColumnPhase));
    } else {
        storeRow(decoder, format, row);
    }
}

struct Family {
    Subsampling shape;
    WriteOutput1to1Func generic, toRgb565, toRgba, toBgra;
};

constexpr Family kFamilies[] = {
    {k420, DRAVJ_YcbcrWriteOutput1to1_YUV420, DRAVJ_YcbcrWriteOutput1to1_YUV420_toRGB565,
     DRAVJ_YcbcrWriteOutput1to1_YUV420_toRGBA8888, DRAVJ_YcbcrWriteOutput1to1_YUV420_toBGRA8888},
    {kH2V1, DRAVJ_YcbcrWriteOutput1to1_YUV422_H2V1, DRAVJ_YcbcrWriteOutput1to1_YUV422_H2V1_toRGB565,
     DRAVJ_YcbcrWriteOutput1to1_YUV422_H2V1_toRGBA8888, DRAVJ_YcbcrWriteOutput1to1_YUV422_H2V1_toBGRA8888},
    {kH1V2, DRAVJ_YcbcrWriteOutput1to1_YUV422_H1V2, DRAVJ_YcbcrWriteOutput1to1_YUV422_H1V2_toRGB565,
     DRAVJ_YcbcrWriteOutput1to1_YUV422_H1V2_toRGBA8888, DRAVJ_YcbcrWriteOutput1to1_YUV422_H1V2_toBGRA8888},
    {k444, DRAVJ_YcbcrWriteOutput1to1_YUV444, DRAVJ_YcbcrWriteOutput1to1_YUV444_toRGB565,
     DRAVJ_YcbcrWriteOutput1to1_YUV444_toRGBA8888, DRAVJ_YcbcrWriteOutput1to1_YUV444_toBGRA8888},
};

// Whether the output is the scaled image itself, at most turned upside down.
bool isPlainCopy(const DecoderInfo& d) {
    const Size canvas{d.requestedWidth, d.requestedHeight};
    if (canvas != Size{d.outputWidth, d.outputHeight} || std::min(canvas.width, canvas.height) == 1)
        return false;
    return d.oneToOne && d.decodeMode == kModeExact && !d.onePass && !isQuarterTurn(d.rotation) &&
           d.scaleIndex <= kEighthScale;
}

// Whether a row group is full-resolution luma over a single row of Cb and of Cr, both of this shape.
bool hasShape(const DecoderInfo& decoder, Subsampling shape) {
    const UpsamplerState& state = *decoder.upsampler;
    const auto expands = [&](int c, Subsampling by) {
        return state.hExpand[c] == by.horizontal && state.vExpand[c] == by.vertical;
    };
    return decoder.maxVSamp == shape.vertical && expands(0, k444) && expands(1, shape) && expands(2, shape);
}

}  // namespace

WriteOutput1to1Func chooseFusedWriter(const DecoderInfo& decoder) {
    if (decoder.colorSpace != ColorSpace::YCbCr || !isPlainCopy(decoder)) return nullptr;
    for (const Family& family : kFamilies) {
        if (!hasShape(decoder, family.shape)) continue;
        switch (decoder.pixelFormat) {
            case KORVO_PIXEL_RGB565: return family.toRgb565;
            case KORVO_PIXEL_RGBA8888: return family.toRgba;
            case KORVO_PIXEL_BGRA8888: return family.toBgra;
            default: return family.generic;
        }
    }
    return nullptr;
}

#define KORVO_DEFINE_FUSED_WRITER(name, shape, format)                                                 \
    int name(DecoderInfo* decoder, const uint8_t* yRow, const uint8_t* nextYRow, const uint8_t* cbRow, \
             const uint8_t* crRow, int32_t width) {                                                    \
        writeGroup(*decoder, shape, format, {yRow, nextYRow, cbRow, crRow}, width);                    \
        return 0;                                                                                      \
    }

KORVO_DEFINE_FUSED_WRITER(DRAVJ_YcbcrWriteOutput1to1_YUV420, k420, decoder->pixelFormat)
KORVO_DEFINE_FUSED_WRITER(DRAVJ_YcbcrWriteOutput1to1_YUV420_toRGB565, k420, KORVO_PIXEL_RGB565)
KORVO_DEFINE_FUSED_WRITER(DRAVJ_YcbcrWriteOutput1to1_YUV420_toRGBA8888, k420, KORVO_PIXEL_RGBA8888)
KORVO_DEFINE_FUSED_WRITER(DRAVJ_YcbcrWriteOutput1to1_YUV420_toBGRA8888, k420, KORVO_PIXEL_BGRA8888)

KORVO_DEFINE_FUSED_WRITER(DRAVJ_YcbcrWriteOutput1to1_YUV422_H2V1, kH2V1, decoder->pixelFormat)
KORVO_DEFINE_FUSED_WRITER(DRAVJ_YcbcrWriteOutput1to1_YUV422_H2V1_toRGB565, kH2V1, KORVO_PIXEL_RGB565)
KORVO_DEFINE_FUSED_WRITER(DRAVJ_YcbcrWriteOutput1to1_YUV422_H2V1_toRGBA8888, kH2V1, KORVO_PIXEL_RGBA8888)
KORVO_DEFINE_FUSED_WRITER(DRAVJ_YcbcrWriteOutput1to1_YUV422_H2V1_toBGRA8888, kH2V1, KORVO_PIXEL_BGRA8888)

KORVO_DEFINE_FUSED_WRITER(DRAVJ_YcbcrWriteOutput1to1_YUV422_H1V2, kH1V2, decoder->pixelFormat)
KORVO_DEFINE_FUSED_WRITER(DRAVJ_YcbcrWriteOutput1to1_YUV422_H1V2_toRGB565, kH1V2, KORVO_PIXEL_RGB565)
KORVO_DEFINE_FUSED_WRITER(DRAVJ_YcbcrWriteOutput1to1_YUV422_H1V2_toRGBA8888, kH1V2, KORVO_PIXEL_RGBA8888)
KORVO_DEFINE_FUSED_WRITER(DRAVJ_YcbcrWriteOutput1to1_YUV422_H1V2_toBGRA8888, kH1V2, KORVO_PIXEL_BGRA8888)

KORVO_DEFINE_FUSED_WRITER(DRAVJ_YcbcrWriteOutput1to1_YUV444, k444, decoder->pixelFormat)
KORVO_DEFINE_FUSED_WRITER(DRAVJ_YcbcrWriteOutput1to1_YUV444_toRGB565, k444, KORVO_PIXEL_RGB565)
KORVO_DEFINE_FUSED_WRITER(DRAVJ_YcbcrWriteOutput1to1_YUV444_toRGBA8888, k444, KORVO_PIXEL_RGBA8888)
KORVO_DEFINE_FUSED_WRITER(DRAVJ_YcbcrWriteOutput1to1_YUV444_toBGRA8888, k444, KORVO_PIXEL_BGRA8888)

}  // namespace korvo
