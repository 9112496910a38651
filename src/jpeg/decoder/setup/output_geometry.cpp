/*
 * Plans how an image becomes the placed picture, working in the image's own orientation. The
 * canvas is turned into a box, the output size is fitted to that box, a transform scale is picked
 * for the output, and each axis is then cropped to what the box holds. Rotation comes back in only
 * for the reported canvas size. The helpers pass plain values and keep no state, so planOutput
 * alone fixes their order.
 */
#include "jpeg/decoder/setup/output_geometry.h"

#include "foundation/pixel_format.h"

namespace korvo {
namespace {

constexpr int kMaxOnePassSampling = 2;

struct Scale {
    int index = kFullScale;
    int numerator = 1;

    // The floor of 1 is for very short sides: 3 pixels at 1/8 round to 0, while 100 pixels give
    // 13.
    int of(int side) const { return std::max(1, divideToNearest(side * numerator, 1 << index)); }
};

constexpr Scale kThreeEighthsScale{kEighthScale, kThreeEighths};

bool fitsIn(Size inner, Size outer) { return inner.width <= outer.width && inner.height <= outer.height; }

// value * numerator / denominator, kept within the range of an int.
int proportion(int value, int numerator, int denominator, bool roundUp) {
    const int64_t product = int64_t{value} * numerator;
    const int64_t result = roundUp ? ceilDiv<int64_t>(product, denominator) : product / denominator;
    return static_cast<int>(std::min<int64_t>(result, INT32_MAX));
}

// The size of the picture, before any crop, for an image that exceeds `box`.
Size reducedSize(Size image, Size box, uint32_t sizing, bool roundUp) {
    const auto atWidth = [&](bool up) {
        return Size{box.width, proportion(image.height, box.width, image.width, up)};
    };
    const auto atHeight = [&](bool up) {
        return Size{proportion(image.width, box.height, image.height, up), box.height};
    };
    // The image's own shape, rounded either way: a region decoder rounds down, but its caller may have
    // rounded the sides to nearest, and the last row or column is then still the image's.
    const auto shapeOf = [&](bool up) { return atWidth(up) == box || atHeight(up) == box; };
    // For 4000x3000 and a box of 333x250, the height gives a width of 333 when rounded down, so
    // the box is taken as it is. Truncating from the width would have made it 333x249.
    const bool sameShape = fitsIn(box, image) && (shapeOf(false) || shapeOf(true));
    if (sameShape || sizing == KORVO_OPTION_STRETCH) return box;

    Size size = image.width > box.width ? atWidth(roundUp) : image;
    // Filling covers the box and leaves the excess to planAxis: 4000x3000 in 1000x1000 becomes
    // 1000x750 first, then 1334x1000. Where covering would take more pixels than the image has, as
    // for 4000x500, the image keeps its size.
    if (sizing == KORVO_OPTION_FILL) {
        if (size.height < box.height) size = atHeight(roundUp);
        if (!fitsIn(size, image)) size = image;
    } else if (size.height > box.height) {
        size = atHeight(roundUp);
    }
    // Rounding down can leave nothing of a thin image, such as 10000x1 in a box of 100x100.
    return {std::max(size.width, 1), std::max(size.height, 1)};
}

// The faster modes go coarser than the covering scale, so the result may have to be enlarged
// again. One step beyond 1/8 is 1/16, which chooseScale takes back for progressive images and
// region clones.
Scale scaleForMode(int index, int decodeMode) {
    switch (decodeMode) {
        case kModeFaster: return index == kHalfScale ? kThreeEighthsScale : Scale{index + 1};
        case kModeFastest: return index == kFullScale ? kThreeEighthsScale : Scale{index + 1};
        case kModeEighth: return {kEighthScale};
        default: return {index};
    }
}

Scale chooseScale(const DecoderState& frame, const SizeRequest& request, int coveringIndex) {
    Scale scale = scaleForMode(coveringIndex, request.decodeMode);
    if (frame.isProgressive() && scale.numerator == kThreeEighths) return {kHalfScale};
    if (frame.isProgressive() || request.regionClone) scale.index = std::min<int>(scale.index, kEighthScale);
    return scale;
}

bool wantsOnePass(const DecoderState& frame, const SizeRequest& request, Scale scale) {
    // Rules out full scale, 3/8 and 1/16.
    const bool reducedBlocks =
        scale.index > kFullScale && scale.index <= kEighthScale && scale.numerator == 1;
    if (!reducedBlocks || frame.numComponents < 2 ||
        std::max(frame.maxHSamp, frame.maxVSamp) > kMaxOnePassSampling) {
        return false;
    }
    // As for sequential images, so that the same coefficients give the same picture however they were sent.
    if (frame.isProgressive()) return scale.index < kEighthScale || frame.isRagged();
    // Stands after the progressive case, which is therefore decided without regard to how many
    // components the first scan carries.
    if (frame.compsInScan < frame.numComponents) return false;
    if (scale.index < kEighthScale) return true;
    return (frame.isRagged() || frame.numComponents == kMaxComponents) && !request.entropyOnly;
}

// One direction of the way from the image to the placed picture.
struct Axis {
    int scaled, crop, source, placed;
};

Axis planAxis(int scaled, int output, int box) {
    // Giving up one pixel spares resampling when the caller's size was rounded down and ours up.
    if (scaled - 1 == output) scaled = output;
    if (output <= box) return {scaled, 0, scaled, output};
    // Carrying on with the fill of 1000x1000: 4000 pixels at 1/2 are 2000, and 1000 of 1334 output
    // pixels need 1500 of them, starting at 250. Rounding up keeps a partly used source pixel.
    const int source = proportion(scaled, box, output, true);
    return {scaled, (scaled - source) / 2, source, box};
}

}  // namespace

// Only formats with a whole pixel at each address can be written in any direction.
uint32_t rotationFor(PixelFormat format, uint32_t options) {
    return bytesPerPixel(format) > 1 ? options & KORVO_OPTION_ROTATE_MASK : 0;
}

int coveringScaleIndex(Size image, Size output) {
    // Compares output/image for both sides by cross-multiplying, in 64 bits because the products
    // can exceed an int. The larger ratio marks the side that shrinks least.
    const bool byWidth = int64_t{image.width} * output.height <= int64_t{image.height} * output.width;
    const int side = byWidth ? image.width : image.height;
    const int wanted = byWidth ? output.width : output.height;
    // Tries the coarsest scale first. For 1334 wanted of 4000, 1/8 gives 500 and 1/4 gives 1000,
    // so the answer is 1/2.
    int index = kEighthScale;
    while (index > kFullScale && wanted > divideToNearest(side, 1 << index)) --index;
    return index;
}

OutputGeometry planOutput(const DecoderState& frame, const SizeRequest& request) {
    const Size image{frame.imageWidth, frame.imageHeight};
    const uint32_t sizing = request.options & KORVO_OPTION_SIZING_MASK;
    const uint32_t rotation = rotationFor(frame.pixelFormat, request.options);

    // From here to the canvas below, sizes are unrotated; a quarter turn swaps the sides of the
    // box.
    Size box = turned(request.canvas, rotation);
    if (request.sampled && request.decodeMode == kModeThumbnail && fitsIn({1, 1}, request.thumbnailLimit) &&
        fitsIn(request.thumbnailLimit, box)) {
        box = request.thumbnailLimit;
    }

    const bool reduced = !fitsIn(image, box);
    const bool enlarged = sizing == KORVO_OPTION_STRETCH || request.sampled;
    const Size output = reduced    ? reducedSize(image, box, sizing, !request.regionClone)
                        : enlarged ? box
                                   : image;
    // An image that is not reduced starts from full scale, but the decode mode may still coarsen
    // it.
    const Scale scale = chooseScale(frame, request, reduced ? coveringScaleIndex(image, output) : kFullScale);

    const Axis across = planAxis(scale.of(image.width), output.width, box.width);
    const Axis down = planAxis(scale.of(image.height), output.height, box.height);
    const Size canvas =
        sizing == KORVO_OPTION_FIT_TIGHT ? turned({across.placed, down.placed}, rotation) : request.canvas;
    // oneToOne compares the sizes before the crop, so a picture that is cropped but not resampled
    // still counts.
    return {.scaleIndex = scale.index,
            .scaleNumerator = scale.numerator,
            .scaleFactor = scale.numerator == kThreeEighths ? kThreeEighths : 1 << scale.index,
            .onePass = wantsOnePass(frame, request, scale),
            .scaledWidth = across.scaled,
            .scaledHeight = down.scaled,
            .cropX = across.crop,
            .cropY = down.crop,
            .sourceWidth = across.source,
            .sourceHeight = down.source,
            .oneToOne = output == Size{across.scaled, down.scaled},
            .outputWidth = output.width,
            .outputHeight = output.height,
            .placedWidth = across.placed,
            .placedHeight = down.placed,
            .rotation = rotation,
            .requestedWidth = canvas.width,
            .requestedHeight = canvas.height};
}

}  // namespace korvo
