// The pixel layouts of stored BMP rows. Each is a function object: (row, column) gives a colour.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/common/opaque_pixels.h"
#include "formats/common/stored_rows.h"
#include "foundation/byte_reader.h"

namespace korvo::formats::bmp {

inline Color tableColor(const uint8_t* colorTable, size_t index) {
    return loadLe32(colorTable + index * sizeof(Color));
}

template <unsigned Bits>
struct IndexedPixels {
    const uint8_t* colorTable;

    Color operator()(const uint8_t* row, size_t x) const {
        return tableColor(colorTable, packedIndex<Bits>(row, x));
    }
};

// Each field ends up at the top of its channel, with zeros below.
struct BitFieldPixels {
    uint32_t redMask, greenMask, blueMask;
    uint32_t redShift, greenShift, blueShift;

    Color operator()(const uint8_t* row, size_t x) const {
        const uint32_t pixel = loadLe16(row + 2 * x);
        return makeColor((pixel & redMask) << redShift >> 8, (pixel & greenMask) << greenShift >> 3,
                         (pixel & blueMask) << blueShift << 3);
    }
};

struct BgrPixels {
    Color operator()(const uint8_t* row, size_t x) const {
        return loadLe16(row + 3 * x) | uint32_t{row[3 * x + 2]} << 16;
    }
};

struct BgrxPixels {
    Color operator()(const uint8_t* row, size_t x) const { return loadLe32(row + 4 * x); }
};

// Four bytes in another order; each shift brings one channel's byte down.
struct ByteFieldPixels {
    uint32_t redShift, greenShift, blueShift;

    Color operator()(const uint8_t* row, size_t x) const {
        const uint32_t pixel = loadLe32(row + 4 * x);
        return makeColor(pixel >> redShift, pixel >> greenShift, pixel >> blueShift);
    }
};

}  // namespace korvo::formats::bmp
