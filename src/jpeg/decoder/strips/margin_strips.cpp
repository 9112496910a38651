// Strips between margins that hold the neighbouring rows, for a viewer that filters each strip on its own.
#include <cstring>

#include "foundation/dec_info.h"
#include "foundation/pixel_format.h"
#include "jpeg/decoder/neon/ycc_equations.h"
#include "jpeg/decoder/setup/output_planes.h"
#include "jpeg/decoder/strips/strip_decoder.h"

namespace korvo {
namespace {

// A strip with its margins, laid out as a picture of its own. Rows count luma rows from the top margin.
class StripBuffer {
public:
    StripBuffer(PixelFormat format, uint8_t* bytes, Size size)
        : format_(format), bytes_(bytes), size_(size) {}

    int height() const { return size_.height; }
    OutputCursors cursorsAtRow(int row) const { return cursorsAt(format_, bytes_, size_, 0, row); }

    void clear() const {
        const size_t total = *pictureSize(format_, size_.width, size_.height);
        const size_t firstPlane = cursorsAtRow(0).rowStep * size_.height;
        std::memset(bytes_, 0, firstPlane);
        std::memset(bytes_ + firstPlane, kNeutralSample, total - firstPlane);
    }

    void copyRows(int row, const StripBuffer& source, int sourceRow, int count) const {
        for (int index = 0; index < planeCount(); ++index) {
            const Plane to = plane(index), from = source.plane(index);
            std::memcpy(to.at(row), from.at(sourceRow), count / to.span * to.step);
        }
    }

    // Fills rows [first, end) from row `model`. Chroma that belongs to row `model` itself stays.
    void repeatRow(int model, int first, int end) const {
        for (int index = 0; index < planeCount(); ++index) {
            const Plane p = plane(index);
            for (int row = roundUp(first, p.span); row < end; row += p.span)
                std::memcpy(p.at(row), p.at(model), p.step);
        }
    }

private:
    struct Plane {
        uint8_t* start;
        ptrdiff_t step;
        int span;  // luma rows for each of its own

        uint8_t* at(int lumaRow) const { return start + lumaRow / span * step; }
    };

    int planeCount() const { return format_ == KORVO_PIXEL_I420 ? 3 : chromaSubsampling(format_) ? 2 : 1; }

    Plane plane(int index) const {
        const OutputCursors top = cursorsAtRow(0);
        if (index == 0) return {top.outPlane0, top.rowStep, 1};
        return {index == 1 ? top.outPlane2 : top.outPlane1, top.chromaRowStep, 2};
    }

    PixelFormat format_;
    uint8_t* bytes_;
    Size size_;
};

// Rows above and below a strip: enough for one row of each plane. 0 for a format without a strip layout.
int marginOf(PixelFormat format) {
    if (format == KORVO_PIXEL_I420 || format == KORVO_PIXEL_NV21 || format == KORVO_PIXEL_NV12) return 2;
    return bytesPerPixel(format) != 0 ? 1 : 0;
}

struct StripRequest {
    uint8_t* output;
    uint32_t width, height;  // without the margins
    uint32_t flags;
};

bool fitsDecoder(const DecoderInfo& decoder, const StripRequest& request) {
    const StripState& state = *decoder.strips;
    const int margin = marginOf(decoder.pixelFormat);
    if (margin == 0 || decoder.rotation != 0) return false;
    const bool inPairs = margin == 2 || decoder.fusedLayout == 2;
    if (inPairs && request.height % 2 != 0) return false;
    return state.carry ? std::cmp_equal(request.width, state.carryWidth)
                       : std::cmp_greater_equal(request.width, state.picture.width);
}

bool canServe(const DecoderInfo& decoder, const StripRequest& request) {
    if (!request.output || !(request.flags & KORVO_STRIP_FLAG_STRIP_BUFFER) || request.height == 0)
        return false;
    constexpr uint32_t kLargestSide = INT32_MAX / 4;  // keeps sums of rows and margins within an int
    const uint32_t pictureHeight = decoder.strips->picture.height;
    if (std::max({request.width, request.height, pictureHeight}) > kLargestSide) return false;
    const uint32_t rows = request.height + 2 * marginOf(decoder.pixelFormat);
    return fitsDecoder(decoder, request) && pictureSize(decoder.pixelFormat, request.width, rows);
}

bool allocateCarry(DecoderInfo& decoder, Size size) {
    StripState& state = *decoder.strips;
    if (state.carry) return true;
    const size_t bytes = *pictureSize(decoder.pixelFormat, size.width, size.height);
    state.carry = decoder.memory.makeArray<uint8_t>(bytes);
    state.carryWidth = size.width;
    return state.carry != nullptr;
}

// Fills `strip`, whose first row after the margin is row `top` of the picture. Rows that the decoder has
// passed are in place already if `carried`; otherwise they cannot be had, and repeat the first that can.
int fillStrip(DecoderInfo& decoder, const StripBuffer& strip, int top, bool carried, uint32_t flags) {
    StripState& state = *decoder.strips;
    const int margin = marginOf(decoder.pixelFormat);
    const int origin = top - margin;
    if (!carried) state.nextRow = state.nextRow <= origin ? origin : top;

    const int first = state.nextRow - origin;
    selectRows(decoder, strip.height() - first);
    static_cast<OutputCursors&>(decoder) = strip.cursorsAtRow(first);
    if (const int answer = pullRows(decoder, flags); answer != KORVO_STRIP_MORE) return answer;

    const int end = state.nextRow - origin;
    if (!carried) strip.repeatRow(first, 0, first);
    strip.repeatRow(end - 1, end, std::min(end + margin, strip.height()));
    return KORVO_STRIP_MORE;
}

int decodeStrip(DecoderInfo& decoder, const StripRequest& request) {
    if (!canServe(decoder, request)) return releaseStripDecoder(decoder, KORVO_STRIP_FAILED);
    StripState& state = *decoder.strips;
    const int width = static_cast<int>(request.width), height = static_cast<int>(request.height);
    const int shared = 2 * marginOf(decoder.pixelFormat);
    if (!allocateCarry(decoder, {width, shared})) return releaseStripDecoder(decoder, KORVO_STRIP_FAILED);
    const StripBuffer strip(decoder.pixelFormat, request.output, {width, height + shared});
    const StripBuffer carry(decoder.pixelFormat, state.carry, {width, shared});

    // A decoder that starts part-way down falls in with the strips that start at the top.
    const bool carried = state.carryTop != kNoCarry;
    const int top = carried ? state.carryTop : roundUp(state.nextRow, height);
    if (top >= state.picture.height) return finishStrips(decoder);
    // The rows of the last strip below the picture's margin are cleared, also when it is the first.
    const bool last = top + height >= state.picture.height;
    if (last) strip.clear();
    if (carried) strip.copyRows(0, carry, 0, shared);

    if (const int answer = fillStrip(decoder, strip, top, carried, request.flags); answer != KORVO_STRIP_MORE)
        return releaseStripDecoder(decoder, answer);
    state.carryTop = top + height;
    if (last) return finishStrips(decoder);
    carry.copyRows(0, strip, height, shared);
    return KORVO_STRIP_MORE;
}

// Index 1, or any index without midpoints, is the decoder that starts at the top.
DecoderInfo* decoderAt(const DecInfo& info, uint32_t index) {
    constexpr uint32_t kFirstMidpoint = 2;
    const bool hasMidpoints = info.midpointCount > 0 && info.midpoints[0];
    if (index < kFirstMidpoint || !hasMidpoints) return iterationDecoder(info);
    const uint32_t slot = index - kFirstMidpoint;
    return slot < KORVO_MAX_MIDPOINT_DECODERS ? info.midpointDecoders[slot] : nullptr;
}

}  // namespace
}  // namespace korvo

using namespace korvo;

int ZIRUDEROR_DecodeJPEGIter4PXN(DecInfo* info, void* output, uint32_t width, uint32_t /*height*/,
                                 uint32_t flags, uint32_t stripHeight) {
    const DecInfoInUse use(info);
    DecoderInfo* const decoder = use ? iterationDecoder(*info) : nullptr;
    if (!decoder) return KORVO_STRIP_FAILED;
    return decodeStrip(*decoder, {static_cast<uint8_t*>(output), width, stripHeight, flags});
}

int ZIRUDEROR_DecodeJPEGMidpIter4PXN(DecInfo* info, void* output, uint32_t width, uint32_t /*height*/,
                                     uint32_t flags, uint32_t index, uint32_t stripHeight) {
    const DecInfoInUse use(info);
    DecoderInfo* const decoder = use ? decoderAt(*info, index) : nullptr;
    if (!decoder) return KORVO_STRIP_FAILED;
    info->sampleSize = 1u << decoder->scaleIndex;
    return decodeStrip(*decoder, {static_cast<uint8_t*>(output), width, stripHeight, flags});
}
