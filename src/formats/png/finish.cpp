/*
 * Turns rows of straight-alpha pixels into premultiplied ones, four pixels at a time, and makes
 * pixels of the key colour fully transparent on the way. A Finisher works out the key once from
 * the header, and finish then applies it in place. The functions at the end look up the Reader and
 * either finish a full row where it lies or gather the wanted columns into dst first. Gathering
 * first leaves the source row unchanged and spends no work on skipped columns.
 */
#include "formats/png/finish.h"

#include <cstring>

#include "formats/common/opaque_pixels.h"
#include "formats/png/reader.h"
#include "formats/png/selection.h"
#include "simd/simd.h"

namespace korvo::formats::kpng {
namespace {

using namespace simd;

constexpr uint32_t kNoKey = kOpaque;

// A 16-bit key must match all 16 bits, which the pixels no longer hold: the rows come with keyed pixels
// already transparent, and the key here matches nothing.
uint32_t keyColor(const ImageHeader& header, bool bgr) {
    // With no tRNS entries the stored key is zero, and comparing against it would make black
    // pixels transparent.
    if (header.transparentCount == 0 || header.bitDepth == 16) return kNoKey;
    const auto narrow = [](uint32_t sample) { return sample & UINT8_MAX; };
    const png_color_16& key = header.key;
    if (header.colorType == PNG_COLOR_TYPE_GRAY) return narrow(key.gray) * makePixel(1, 1, 1, 0);
    if (header.colorType != PNG_COLOR_TYPE_RGB) return kNoKey;
    const uint32_t color = makePixel(narrow(key.red), narrow(key.green), narrow(key.blue), 0);
    return bgr ? swapRedAndBlue(color) : color;
}

// value * alpha / 255, to the nearest.
I16x8 scale(U16x8 value, U16x8 alpha) {
    // Unsigned lanes are needed: 255 * 255 + 128 is 65153, and adding its high byte, 254, gives
    // 65407, still below 65536. For 200 at alpha 128, 25728 + 100 shifted right by 8 gives 100.
    const U16x8 product = value * alpha + splat<uint16_t>(128);
    return as<int16_t>((product + (product >> 8)) >> 8);
}

U8x16 finishFour(U8x16 pixels, uint32_t key) {
    const U32x4 alphaBits = splat<uint32_t>(kOpaque);
    const U8x16 alphas =
        lookUpBytes(pixels, make<uint8_t>(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15));
    const U32x4 keyed = equal(as<uint32_t>(pixels) & splat<uint32_t>(~kOpaque), splat<uint32_t>(key));

    // Alpha is scaled by 255 and so stays, and a keyed pixel is scaled by 0 throughout.
    const auto factors =
        widen(as<uint8_t>(select(keyed, splat<uint32_t>(0), as<uint32_t>(alphas) | alphaBits)));
    const auto values = widen(pixels);
    return narrowToU8(scale(values.low, factors.low), scale(values.high, factors.high));
}

int finishColumns(const Reader& reader, ColumnChoice columns, uint8_t* dst, const uint8_t* src) {
    columns.gather(src, dst);
    Finisher(reader.header, reader.bgr).finish(dst, columns.count());
    return 1;
}

}  // namespace

Finisher::Finisher(const ImageHeader& header, bool bgr)
    : key_(keyColor(header, bgr)), opaque_(header.isOpaque()) {}

// Run it once per pixel: a second pass would multiply by alpha again, taking 200 at alpha 128 to
// 100 and then to 50.
void Finisher::finish(uint8_t* pixels, size_t count) const {
    const uint32_t key = key_;
    size_t size = count * kPixelSize;
    for (; size >= kVectorBytes; size -= kVectorBytes, pixels += kVectorBytes) {
        store(pixels, finishFour(load(pixels), key));
    }
    // The last one to three pixels go through a zeroed vector, so that no load or store passes the
    // end of the row. Six pixels take one full vector and 8 bytes here.
    uint8_t tail[kVectorBytes] = {};
    std::memcpy(tail, pixels, size);
    store(tail, finishFour(load(tail), key));
    std::memcpy(pixels, tail, size);
}

}  // namespace korvo::formats::kpng

using namespace korvo::formats::kpng;

int substituteTranspColor(png_structp png, png_infop info, uint8_t* row) {
    const Reader* reader = readerOf(png, info);
    if (!reader || !row) return 0;
    Finisher(reader->header, reader->bgr).finish(row, reader->header.width);
    return 1;
}

int substituteTranspColorResize(png_structp png, png_infop info, uint8_t* dst, const uint8_t* src,
                                int32_t dstWidth) {
    const Reader* reader = readerOf(png, info);
    if (!reader || !dst || !src) return 0;
    // An empty request counts as success and leaves dst as it was.
    if (dstWidth < 1 || reader->header.width == 0) return 1;
    return finishColumns(*reader, ColumnChoice::spread(reader->header.width, dstWidth), dst, src);
}

int substituteTranspColorSampleSize(png_structp png, png_infop info, uint8_t* dst, const uint8_t* src,
                                    int32_t dstWidth, int32_t step) {
    const Reader* reader = readerOf(png, info);
    if (!reader || !dst || !src || step < 1) return 0;
    const uint32_t imageWidth = reader->header.width;
    return finishColumns(*reader, ColumnChoice::everyNth(step, imageWidth, imageWidth, std::max(dstWidth, 0)),
                         dst, src);
}

int substituteTranspColor_SampleSizeCrop(png_structp png, png_infop info, uint8_t* dst, const uint8_t* src,
                                         int32_t left, int32_t width, int32_t step) {
    const Reader* reader = readerOf(png, info);
    if (!reader || !dst || !src || left < 0 || step < 1) return 0;
    const auto imageWidth = static_cast<int32_t>(reader->header.width);
    // With left 950, width 100 and an image 1000 wide, 50 columns are available. A left at or past
    // the right edge gives success with dst untouched.
    const int32_t available = std::min(width, imageWidth - left);
    if (available < 1) return 1;
    return finishColumns(*reader, ColumnChoice::everyNth(step, imageWidth, available, width / step), dst,
                         src + left * kPixelSize);
}
