/*
 * Writes a YCbCr row group to the output without a separate upsampling pass. chooseFusedWriter
 * matches the decoder's expansion factors and pixel format against a table of exported functions,
 * whose bodies come from one macro and call writeGroup. That clips the group to the window and
 * passes one or two rows to the row store, which moves the output cursors. writeGroup checks none
 * of the conditions that isPlainCopy and hasShape establish, so its functions depend on having
 * been chosen that way. curOutputRow is read here but not advanced.
 */
#include "jpeg/decoder/output/fused_writers.h"

#include "foundation/pixel_format.h"
#include "jpeg/decoder/output/row_store.h"
#include "jpeg/decoder/output/upsampler.h"

namespace korvo {
namespace {

// Pixels per chroma sample, horizontally and then vertically. The vertical number is also the
// count of luma rows in a group.
constexpr Subsampling k420{2, 2}, kH2V1{2, 1}, kH1V2{1, 2}, k444{1, 1};

// `rows` are the upper luma, the lower luma, Cb and Cr.
void writeGroup(DecoderInfo& decoder, Subsampling shape, PixelFormat format,
                const std::array<const uint8_t*, 4>& rows, int width) {
    const Rect& window = decoder.window;  // nothing is cropped or resampled, so it holds for the source too
    // Rows of the group that lie in the window, as [first, end). With window.y 5 and curOutputRow
    // 4, a two-row group gives [1, 2): only its lower row is stored.
    const int first = std::max(window.y - decoder.curOutputRow, 0);
    const int end = std::min(window.bottom() - decoder.curOutputRow, shape.vertical);
    // Covers groups above the window (window.y 5, curOutputRow 0 gives first 5, end 2) and below
    // it, where `end` is zero or less.
    if (first >= end) return;

    // With half-width chroma and window.x 5, luma starts at column 5 and chroma at sample 2, which
    // serves columns 4 and 5. The first pixel is then the second of its pair, which the remainder
    // reports as startsMidPair. At full width the remainder is always 0.
    const int chromaX = window.x / shape.horizontal;
    const PixelRow row{shape.horizontal == 2 ? RowModel::YCbCrHalfChroma : RowModel::YCbCr,
                       {rows[first] + window.x, rows[2] + chromaX, rows[3] + chromaX},
                       width,
                       window.x % shape.horizontal != 0};
    // Two rows mean that `first` is 0, so `row` holds the upper luma and rows[1] is the lower. A
    // one-row shape never gets here, so its `nextYRow` is not read.
    if (end - first == 2) {
        storeRowPair(decoder, format, row, rows[1] + window.x);
    } else {
        storeRow(decoder, format, row);
    }
}

// The functions for one chroma shape; `generic` looks up the decoder's format when it is called.
struct Family {
    Subsampling shape;
    WriteOutput1to1Func generic, toRgb565, toRgba, toBgra;
};

// The four shapes differ and hasShape wants an exact match, so at most one entry fits and their
// order does not matter.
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
    // The canvas must equal the output size, and neither side may be a single pixel.
    const Size canvas{d.requestedWidth, d.requestedHeight};
    if (canvas != Size{d.outputWidth, d.outputHeight} || std::min(canvas.width, canvas.height) == 1)
        return false;
    // oneToOne is what lets writeGroup use window coordinates directly on the source rows. If any
    // of these tests fails, chooseFusedWriter answers null.
    return d.oneToOne && d.decodeMode == kModeExact && !d.onePass && !isQuarterTurn(d.rotation) &&
           d.scaleIndex <= kEighthScale;
}

// Whether a row group is full-resolution luma over a single row of Cb and of Cr, both of this shape.
bool hasShape(const DecoderInfo& decoder, Subsampling shape) {
    // For 4:2:0 this means maxVSamp 2, luma factors 1x1 and both chroma factors 2x2. The maxVSamp
    // test is needed besides the factors: with 1x1 throughout but maxVSamp 2, a group would hold
    // two chroma rows, and writeGroup takes only one.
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
            // Other formats, KORVO_PIXEL_RGB565_ALT among them, go through the function that
            // passes on the decoder's own format.
            default: return family.generic;
        }
    }
    return nullptr;
}

// The `format` argument is pasted into the body and may name the parameter `decoder`, so that
// parameter cannot be renamed alone. The four pointers must keep the order writeGroup expects. The
// answer is 0 even when the group lies outside the window.
#define KORVO_DEFINE_FUSED_WRITER(name, shape, format)                                                 \
    int name(DecoderInfo* decoder, const uint8_t* yRow, const uint8_t* nextYRow, const uint8_t* cbRow, \
             const uint8_t* crRow, int32_t width) {                                                    \
        writeGroup(*decoder, shape, format, {yRow, nextYRow, cbRow, crRow}, width);                    \
        return 0;                                                                                      \
    }

// The first of each four reads the pixel format on every call; the other three fix it.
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
