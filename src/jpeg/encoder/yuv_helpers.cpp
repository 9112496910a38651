/*
 * Converts between YUV layouts and from YUV to RGB565. Components are described by their first
 * sample, step and stride, so planar and interleaved pictures share scalePlane and
 * convertToRgb565. Luma read by the RGB565 functions must have no gaps between rows, and their
 * output has none either.
 */
#include "jpeg/encoder/yuv_helpers.h"

#include "foundation/pixel_format.h"
#include "imaging/planes.h"
#include "jpeg/encoder/block.h"

using namespace korvo;

namespace {

constexpr std::array<int16_t, 256> linearTable(double factor, int zeroAt) {
    std::array<int16_t, 256> table{};
    for (int sample = 0; sample < std::ssize(table); ++sample) {
        const double value = factor * (sample - zeroAt);
        // The cast truncates, so the added half rounds to nearest on both sides of zero: 1.402 *
        // -128 is -179.456 and gives -179.
        table[sample] = static_cast<int16_t>(value < 0 ? value - 0.5 : value + 0.5);
    }
    return table;
}

// One component of a picture whose samples may be interleaved with others.
struct Samples {
    const uint8_t* first;
    size_t step;
    size_t stride;

    uint8_t at(size_t x, size_t y) const { return first[y * stride + x * step]; }
};

// Averages four source samples, taken at one and three quarters of the area that each output
// sample covers, and returns the address after the plane.
uint8_t* scalePlane(const Samples& source, Size from, uint8_t* out, Size to) {
    const auto position = [](int64_t index, int quarter, int64_t sourceLength, int64_t length) {
        // From 4 columns to 2, output column 1 reads (4 + 1) / 2 = 2 and (4 + 3) / 2 = 3. At equal
        // sizes both positions coincide and the sample is copied.
        return static_cast<size_t>((index * sourceLength + quarter * sourceLength / 4) / length);
    };
    for (int y = 0; y < to.height; ++y) {
        const size_t top = position(y, 1, from.height, to.height);
        const size_t bottom = position(y, 3, from.height, to.height);
        for (int x = 0; x < to.width; ++x) {
            const size_t left = position(x, 1, from.width, to.width);
            const size_t right = position(x, 3, from.width, to.width);
            const auto pair = [&](size_t row) { return source.at(left, row) + source.at(right, row); };
            *out++ = (pair(top) + pair(bottom) + 2) / 4;
        }
    }
    return out;
}

void convertToRgb565(const uint8_t* luma, const Samples& cb, const Samples& cr, uint16_t* out, Size size) {
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const int level = rav_EnRangeTalbe[*luma++];
            const uint8_t blue = cb.at(x / 2, y / 2);
            const uint8_t red = cr.at(x / 2, y / 2);
            *out++ = packRgb565(clampToByte(level + rav_EnCrrTab[red]),
                                clampToByte(level + rav_EnCbgTab[blue] + rav_EnCrgTab[red]),
                                clampToByte(level + rav_EnCbbTab[blue]));
        }
    }
}

}  // namespace

constexpr std::array<int16_t, 256> rav_EnRangeTalbe = linearTable(1, 0);
// Chroma is centred on 128, so grey adds nothing; a Cr of 255 adds 178 to red and takes 91 from
// green.
constexpr std::array<int16_t, 256> rav_EnCrrTab = linearTable(1.402, encoder::kCentreSample);
constexpr std::array<int16_t, 256> rav_EnCbbTab = linearTable(1.772, encoder::kCentreSample);
constexpr std::array<int16_t, 256> rav_EnCrgTab = linearTable(-0.714136, encoder::kCentreSample);
constexpr std::array<int16_t, 256> rav_EnCbgTab = linearTable(-0.344136, encoder::kCentreSample);

void __rav_jpeg_enc_write_yuv_to_yuv420(const uint32_t* words, int count, uint8_t* y, uint8_t* cb,
                                        uint8_t* cr) {
    for (int i = 0; i < count; ++i) {
        // Luma comes from bits 22 to 29, Cb from 12 to 19 and Cr from 2 to 9.
        y[i] = static_cast<uint8_t>(words[i] >> 22);
        // Only even pixels give chroma, without averaging. If either chroma pointer is null,
        // neither plane is written, which suits rows that give luma only.
        if (i % 2 != 0 || !cb || !cr) continue;
        cb[i / 2] = static_cast<uint8_t>(words[i] >> 12);
        cr[i / 2] = static_cast<uint8_t>(words[i] >> 2);
    }
}

int __rav_jpeg_enc_down_scale_yuv422(const uint8_t* yuyv, int sourceWidth, int sourceHeight, uint8_t* i420,
                                     int width, int height) {
    if (!yuyv || !i420 || width < 1 || height < 1 || width > sourceWidth || height > sourceHeight) return 0;
    constexpr size_t kGroupBytes = 4;
    // Two pixels share four bytes, so a row of 5 takes 3 groups or 12 bytes.
    const Size sourceChroma = {ceilDiv(sourceWidth, 2), sourceHeight};
    const Size chroma = Size{width, height}.chroma();
    const size_t stride = kGroupBytes * sourceChroma.width;
    // Each call returns the start of the next plane, so the order of the three calls fixes the
    // layout.
    uint8_t* cb = scalePlane({yuyv, 2, stride}, {sourceWidth, sourceHeight}, i420, {width, height});
    uint8_t* cr = scalePlane({yuyv + 1, kGroupBytes, stride}, sourceChroma, cb, chroma);
    scalePlane({yuyv + 3, kGroupBytes, stride}, sourceChroma, cr, chroma);
    return 1;
}

void rav_LumYUV420toRGB565(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint16_t* rgb565,
                           int width, int height) {
    const size_t stride = ceilDiv(width, 2);
    convertToRgb565(y, {cb, 1, stride}, {cr, 1, stride}, rgb565, {width, height});
}

void rav_LumPYV0420toRGB565(const uint8_t* y, const uint8_t* chromaPairs, uint16_t* rgb565, int width,
                            int height) {
    // A row 5 pixels wide has 3 pairs, so the stride is 6 bytes.
    const size_t stride = size_t{2} * ceilDiv(width, 2);
    convertToRgb565(y, {chromaPairs, 2, stride}, {chromaPairs + 1, 2, stride}, rgb565, {width, height});
}
