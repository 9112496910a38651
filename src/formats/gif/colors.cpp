/*
 * Turns red, green and blue triples into colour table entries in the form that the output format
 * needs. The three builders share one loop and differ only in how they encode a colour;
 * `buildColorTable` picks among them.
 */
#include "formats/gif/colors.h"

#include <algorithm>

using namespace korvo::formats;

namespace {

// With this bit clear, no entry can be mistaken for the marker of unpainted canvas.
constexpr uint32_t kMarkerBit = 1;

template <class Encode>
void makeTable(const uint8_t* triples, int count, uint32_t* table, Encode encode) {
    for (int i = 0; i < count; ++i, triples += 3)
        table[i] = encode(makeColor(triples[0], triples[1], triples[2]));
}

template <PixelFormat Format>
uint32_t pixelEntry(Color color) {
    // Opaque white, 0xFFFFFFFF, becomes 0xFFFFFFFE, a change of one step in one channel.
    return encodeColor(color, Format) & ~kMarkerBit;
}

}  // namespace

void gif::buildColorTable(const uint8_t* triples, int count, PixelFormat format, uint32_t* table) {
    switch (format) {
        case KORVO_PIXEL_RGBA8888: DRAVI_MakeColorTable_RGBA(triples, count, table); break;
        case KORVO_PIXEL_BGRA8888: DRAVI_MakeColorTable_BGRA(triples, count, table); break;
        default: DRAVI_MakeColorTable(triples, count, table); break;
    }
    // Pixel data may use an index past `count`; it then reads 0 and not a colour left from an
    // earlier image's table.
    std::fill(table + count, table + KORVO_GIF_COLOR_COUNT, 0);
}

void DRAVI_MakeColorTable_RGBA(const uint8_t* triples, int count, uint32_t* table) {
    makeTable(triples, count, table, pixelEntry<KORVO_PIXEL_RGBA8888>);
}

void DRAVI_MakeColorTable_BGRA(const uint8_t* triples, int count, uint32_t* table) {
    makeTable(triples, count, table, pixelEntry<KORVO_PIXEL_BGRA8888>);
}

void DRAVI_MakeColorTable(const uint8_t* triples, int count, uint32_t* table) {
    makeTable(triples, count, table, widenColor);
}
