// Writing one row of BMP pixels at its placed and rotated position.
#pragma once

#include <korvo/bmp.h>

#include <cstddef>
#include <cstdint>

#include "formats/bmp/pixels.h"
#include "formats/common/opaque_pixels.h"

namespace korvo::formats::bmp {

// The size in bytes of the unit that a pixel step counts.
constexpr int pixelStepUnit(uint32_t format) { return format == KORVO_PIXEL_RGB565 ? 2 : 1; }

template <class Pixels>
void writeRow(const uint8_t* row, void* out, int count, int pixelStep, int format, Pixels pixels) {
    const auto code = static_cast<uint32_t>(format);
    storeColors(static_cast<uint8_t*>(out), ptrdiff_t{pixelStep} * pixelStepUnit(code), count, code,
                [row, pixels](size_t x) { return pixels(row, x); });
}

// Writes `row` as row `y` of the decoded image whose top left pixel is at `start`.
template <class Pixels>
void writePlacedRow(const BMPDecoderInfo& state, uint8_t* start, int32_t y, const uint8_t* row,
                    Pixels pixels) {
    writeRow(row, start + ptrdiff_t{y} * state.rowStep, state.outputWidth, state.pixelStep,
             static_cast<int>(state.outputFormat), pixels);
}

// The two ways to sum four samples. `term` turns a colour into what is added; as a pixel layout,
// each reads a row of finished sums.
struct WideSums {
    static uint32_t term(Color color) { return widenColor(color); }
    Color operator()(const uint8_t* sums, size_t x) const { return narrowColor(BgrxPixels{}(sums, x) >> 2); }
};

struct QuarteredSums : BgrxPixels {
    static uint32_t term(Color color) { return color >> 2 & 0x3F3F3F3F; }
};

}  // namespace korvo::formats::bmp
