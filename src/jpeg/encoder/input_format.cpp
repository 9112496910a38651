/*
 * Describes the pixel formats an encoder accepts and works out where their samples lie in memory.
 * A format code is looked up in one table, and the entry found drives the stride, the image size
 * and the start of each plane, for a whole image or a strip of it. hasPixels() should hold before
 * locatePlanes() is called, which does arithmetic on the pointers without checking them.
 */
#include "jpeg/encoder/input_format.h"

#include <algorithm>

#include "foundation/arithmetic.h"
#include "jpeg/encoder/readers.h"

namespace korvo::encoder {
namespace {

// The sampling pair is the luma factors, horizontal first, against 1 x 1 chroma. The last two
// entries have no reader, so that pointer must be tested before it is called.
constexpr InputFormat kFormats[] = {
    {KORVO_PIXEL_RGB565, Layout::Packed, 2, 3, {2, 2}, __rav_jpeg_enc_get_raw_rgb565_data},
    {KORVO_PIXEL_RGB888, Layout::Packed, 3, 3, {2, 2}, __rav_jpeg_enc_get_raw_rgb888_data},
    {KORVO_PIXEL_RGBA8888, Layout::Packed, 4, 3, {2, 2}, __rav_jpeg_enc_get_raw_rgba8888_data},
    {KORVO_PIXEL_BGRA8888, Layout::Packed, 4, 3, {2, 2}, __rav_jpeg_enc_get_raw_bgra8888_data},
    {KORVO_PIXEL_GRAY8, Layout::Packed, 1, 1, {1, 1}, __rav_jpeg_enc_get_raw_data},
    {KORVO_PIXEL_I420, Layout::Planar, 1, 3, {2, 2}, __rav_jpeg_enc_get_raw_data},
    {KORVO_PIXEL_I422, Layout::Planar, 1, 3, {2, 1}, __rav_jpeg_enc_get_raw_data},
    {KORVO_PIXEL_I440, Layout::Planar, 1, 3, {1, 2}, __rav_jpeg_enc_get_raw_data},
    {KORVO_PIXEL_I444, Layout::Planar, 1, 3, {1, 1}, __rav_jpeg_enc_get_raw_data},
    {KORVO_PIXEL_YUYV, Layout::Yuyv, 2, 3, {2, 1}, __rav_jpeg_enc_get_raw_yuyv_data},
    {KORVO_PIXEL_NV21, Layout::SemiPlanar, 1, 3, {2, 2}, __rav_jpeg_enc_get_raw_yuv420_nv21_data},
    {KORVO_PIXEL_NV12, Layout::SemiPlanar, 1, 3, {2, 2}, __rav_jpeg_enc_get_raw_yuv420_nv21_data},
    {KORVO_PIXEL_ARGB8888, Layout::Packed, 4, 3, {2, 2}, nullptr},
    {KORVO_PIXEL_RGB565_ALPHA, Layout::Packed, 3, 3, {2, 2}, nullptr},
};

// Samples of one chroma component in the first `rows` rows of an image.
uint64_t chromaSamples(const InputFormat& format, int width, int rows) {
    // Odd edges round up: 5 x 3 pixels at 2 x 2 have 3 x 2 = 6 samples. Widening before the
    // product avoids 32-bit overflow.
    return static_cast<uint64_t>(ceilDiv(width, format.luma.h)) *
           static_cast<uint64_t>(ceilDiv(rows, format.luma.v));
}

uint64_t lumaBytes(const InputFormat& format, int width, int rows) {
    return lumaStride(format, width) * static_cast<uint64_t>(rows);
}

}  // namespace

// The entry is static, so the pointer may be kept; an unknown code gives null.
const InputFormat* findInputFormat(int code) {
    const auto* found = std::ranges::find(kFormats, code, &InputFormat::code);
    return found == std::end(kFormats) ? nullptr : found;
}

size_t lumaStride(const InputFormat& format, int width) {
    // Two YUYV pixels share their chroma, so a row of 5 takes the 12 bytes of 6.
    const int pixels = format.layout == Layout::Yuyv ? roundUp(width, 2) : width;
    return static_cast<size_t>(pixels) * static_cast<size_t>(format.bytesPerPixel);
}

uint64_t imageSize(const InputFormat& format, int width, int height) {
    const bool chromaApart = format.layout == Layout::Planar || format.layout == Layout::SemiPlanar;
    return lumaBytes(format, width, height) + (chromaApart ? 2 * chromaSamples(format, width, height) : 0);
}

bool hasPixels(const RawInfo& raw) {
    if (raw.pixels) return true;
    if (!raw.planes[0] || !raw.planes[1]) return false;
    // Without a single block, separate planes are accepted only for I420, which needs three, and
    // for NV21 and NV12, which need two.
    if (raw.format == KORVO_PIXEL_I420) return raw.planes[2] != nullptr;
    return raw.format == KORVO_PIXEL_NV21 || raw.format == KORVO_PIXEL_NV12;
}

PlanePointers locatePlanes(const InputFormat& format, const RawInfo& raw) {
    // A strip of packed pixels already points at its own first row; any other at the whole image.
    if (format.layout == Layout::Packed) return {raw.pixels};
    // Chroma starts after the luma of the whole image, so a strip needs the full height. For I420
    // at 640 x 480 in one block, a strip from row 16 has luma at 10,240, and its chroma at 307,200
    // + 2,560 and 384,000 + 2,560.
    const int height = raw.partMode ? raw.fullHeight : raw.height;
    const int firstRow = raw.partMode ? raw.firstRow : 0;

    const uint8_t* y = (raw.pixels ? raw.pixels : raw.planes[0]) + lumaBytes(format, raw.width, firstRow);
    if (format.layout == Layout::Yuyv) return {y};

    const uint8_t* chroma = raw.pixels ? raw.pixels + lumaBytes(format, raw.width, height) : raw.planes[1];
    const uint64_t chromaAbove = chromaSamples(format, raw.width, firstRow);
    // Both chroma components alternate in one plane, so each row above the strip counts twice.
    if (format.layout == Layout::SemiPlanar) return {y, chroma + 2 * chromaAbove};

    const uint8_t* cr = raw.pixels ? chroma + chromaSamples(format, raw.width, height) : raw.planes[2];
    return {y, chroma + chromaAbove, cr + chromaAbove};
}

}  // namespace korvo::encoder
