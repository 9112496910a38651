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

// One chroma channel of `row` with a sample for each `span` pixels of the buffer, whose first pixel is pixel
// `phase` of its sample. Each sample is that of the first pixel of the row that it covers.
const uint8_t* chromaAt(const PixelRow& row, int channel, int span, int phase, uint8_t* __restrict work) {
    const uint8_t* const in = row.channels[channel];
    const size_t count = row.width > 0 ? ceilDiv(row.width + phase, span) : 0;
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
        for (size_t x = 0; x < count; ++x) work[x] = in[pixelOf(x)];
    }
    return work;
}

void interleave(const uint8_t* first, const uint8_t* second, uint8_t* __restrict out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = first[i];
        out[2 * i + 1] = second[i];
    }
}

void packYuyv(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, uint8_t* __restrict out,
              size_t width) {
    const auto pack = [&](size_t pair, size_t secondPixel) {
        out[4 * pair] = luma[2 * pair];
        out[4 * pair + 1] = cb[pair];
        out[4 * pair + 2] = luma[secondPixel];
        out[4 * pair + 3] = cr[pair];
    };
    for (size_t pair = 0; pair < width / 2; ++pair) pack(pair, 2 * pair + 1);
    if (width % 2 != 0) pack(width / 2, width - 1);
}

}  // namespace

void storeYuvRow(DecoderInfo& decoder, PixelFormat format, const PixelRow& anyRow) {
    const UpsamplerState& state = *decoder.upsampler;
    const PixelRow row = withoutRgb(state, anyRow);
    const Subsampling subsampling = *chromaSubsampling(format);
    if (format != KORVO_PIXEL_YUYV) std::memcpy(decoder.outPlane0, row.channels[0], row.width);
    // A chroma row is stored from the first row of the picture that it covers.
    const bool firstInChromaRow = (decoder.progressRow + decoder.chromaRowPhase) % subsampling.vertical == 0;
    if (!firstInChromaRow && (decoder.progressRow != 0 || decoder.firstChromaRowShared)) return;

    const int phase = decoder.chromaColumnPhase;
    const uint8_t* const cb = chromaAt(row, 1, subsampling.horizontal, phase, state.chromaRows[0]);
    const uint8_t* const cr = chromaAt(row, 2, subsampling.horizontal, phase, state.chromaRows[1]);
    const size_t count = row.width > 0 ? ceilDiv(row.width + phase, subsampling.horizontal) : 0;
    switch (format) {
        case KORVO_PIXEL_YUYV: packYuyv(row.channels[0], cb, cr, decoder.outPlane0, row.width); return;
        case KORVO_PIXEL_NV21: interleave(cr, cb, decoder.outPlane2, count); break;
        case KORVO_PIXEL_NV12: interleave(cb, cr, decoder.outPlane2, count); break;
        default:
            std::memcpy(decoder.outPlane2, cb, count);
            std::memcpy(decoder.outPlane1, cr, count);
            decoder.outPlane1 += decoder.chromaRowStep;
    }
    decoder.outPlane2 += decoder.chromaRowStep;
}

}  // namespace korvo
