#include "jpeg/decoder/output/yuv_store.h"

#include <cstring>

#include "foundation/pixel_format.h"
#include "jpeg/decoder/neon/ycc_equations.h"
#include "jpeg/decoder/output/upsampler.h"

namespace korvo {
namespace {

// T.871 in twelve fractional bits, rounded down. The results fit a byte without a clamp.
PixelChannels rgbToYcbcr(int red, int green, int blue) {
    constexpr int kBits = 12;
    return {static_cast<uint8_t>((1225 * red + 2404 * green + 467 * blue) >> kBits),
            static_cast<uint8_t>(((-691 * red - 1357 * green + 2048 * blue) >> kBits) + kNeutralSample),
            static_cast<uint8_t>(((2048 * red - 1715 * green - 333 * blue) >> kBits) + kNeutralSample)};
}

PixelRow withoutRgb(const UpsamplerState& state, const PixelRow& row) {
    if (row.model != RowModel::Rgb) return row;
    uint8_t* const* out = state.ycbcrRows;
    fillChannelRows(out[0], out[1], out[2], row.width,
                    [in = row.channels](int x) { return rgbToYcbcr(in[0][x], in[1][x], in[2][x]); });
    return {RowModel::YCbCr, {out[0], out[1], out[2]}, row.width};
}

// One chroma channel of `row` with `count` samples, one for each `span` pixels of the buffer, whose first
// pixel is pixel `phase` of its sample. A sample over two pixels of the row takes the mean of their chroma,
// rounded down, whatever the source's subsampling; over one, that pixel's.
const uint8_t* chromaAt(const PixelRow& row, int channel, int span, int phase, size_t count,
                        uint8_t* __restrict work) {
    const uint8_t* const in = row.channels[channel];
    const bool halved = row.model == RowModel::YCbCrHalfChroma;
    const auto pixelOf = [span, phase](size_t sample) {
        return sample == 0 ? 0 : span * sample - static_cast<size_t>(phase);
    };
    if (row.model == RowModel::Gray) {
        std::memset(work, kNeutralSample, count);
    } else if (halved == (span == 2) && (phase == 0 || row.startsMidPair)) {
        return in;
    } else if (halved) {
        const size_t pairPhase = row.startsMidPair ? 1 : 0;
        for (size_t x = 0; x < count; ++x) work[x] = in[(pixelOf(x) + pairPhase) / 2];
    } else {
        const size_t last = static_cast<size_t>(row.width) - 1;
        for (size_t x = 0; x < count; ++x) {
            const size_t first = pixelOf(x), second = std::min(span * x + 1 - phase, last);
            work[x] = static_cast<uint8_t>((in[first] + in[second]) / 2);
        }
    }
    return work;
}

void interleave(const uint8_t* first, const uint8_t* second, uint8_t* __restrict out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = first[i];
        out[2 * i + 1] = second[i];
    }
}

// `luma` and `cursors.outPlane0` at the first pixel that the buffer holds, the chroma cursors at the first
// pair that the row has chroma for.
void packYuyv(const OutputCursors& cursors, const uint8_t* luma, size_t width, const uint8_t* cb,
              const uint8_t* cr, size_t pairs) {
    constexpr ptrdiff_t kPairBytes = 4;
    for (size_t x = 0; x < width; ++x) cursors.outPlane0[x * cursors.pixelStep] = luma[x];
    if (cursors.padsLastPair && width > 0) cursors.outPlane0[width * cursors.pixelStep] = luma[width - 1];
    for (size_t pair = 0; pair < pairs; ++pair) {
        cursors.outPlane2[pair * kPairBytes] = cb[pair];
        cursors.outPlane1[pair * kPairBytes] = cr[pair];
    }
}

}  // namespace

bool storeYuvRow(DecoderInfo& decoder, PixelFormat format, const PixelRow& anyRow) {
    const UpsamplerState& state = *decoder.upsampler;
    const PixelRow row = withoutRgb(state, anyRow);
    const Subsampling subsampling = *chromaSubsampling(format);
    const PairMargin& margin = decoder.pairMargin;
    const bool holdsLuma = decoder.progressRow >= margin.top;
    const uint8_t* const luma = row.channels[0] + margin.left;
    const int lumaWidth = row.width - margin.left - margin.right;
    if (holdsLuma && format != KORVO_PIXEL_YUYV) std::memcpy(decoder.outPlane0, luma, lumaWidth);
    // A chroma row is stored from the first row of the picture that it covers.
    const bool firstInChromaRow = (decoder.progressRow + decoder.chromaRowPhase) % subsampling.vertical == 0;
    const bool storesChroma =
        (firstInChromaRow || (decoder.progressRow == 0 && !decoder.firstChromaRowShared)) &&
        decoder.chromaRowsLeft > 0;
    const int phase = decoder.chromaColumnPhase;
    const size_t count =
        storesChroma && row.width > 0
            ? std::min(ceilDiv(row.width + phase, subsampling.horizontal), decoder.chromaColumnsLeft)
            : 0;
    const uint8_t* const cb = chromaAt(row, 1, subsampling.horizontal, phase, count, state.chromaRows[0]);
    const uint8_t* const cr = chromaAt(row, 2, subsampling.horizontal, phase, count, state.chromaRows[1]);
    if (format == KORVO_PIXEL_YUYV) packYuyv(decoder, luma, lumaWidth, cb, cr, count);
    if (!storesChroma) return holdsLuma;

    switch (format) {
        case KORVO_PIXEL_YUYV: break;
        case KORVO_PIXEL_NV21: interleave(cr, cb, decoder.outPlane2, count); break;
        case KORVO_PIXEL_NV12: interleave(cb, cr, decoder.outPlane2, count); break;
        default: std::memcpy(decoder.outPlane2, cb, count); std::memcpy(decoder.outPlane1, cr, count);
    }
    --decoder.chromaRowsLeft;
    decoder.outPlane2 += decoder.chromaRowStep;
    decoder.outPlane1 += decoder.chromaRowStep;
    return holdsLuma;
}

}  // namespace korvo
