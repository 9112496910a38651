/*
 * Converts a row to the requested format, writes it at outPlane0 and moves the cursors. storeRow
 * sends it to the YUV store, a plain gray copy or a packer. Packed pixels that do not run forward
 * in memory are first collected in the upsampler's `held` rows, and flushHeldRows copies them out
 * turned, when the buffer is full or on request. A row that cannot be stored still counts in
 * progressRow, but outPlane0 stays.
 */
#include "jpeg/decoder/output/row_store.h"

#include "foundation/pixel_format.h"
#include "imaging/rotate_plane.h"
#include "jpeg/decoder/neon/packed_rows.h"
#include "jpeg/decoder/output/upsampler.h"
#include "jpeg/decoder/output/yuv_store.h"

namespace korvo {
namespace {

using namespace packing;

// Calls `visit` with the packing of a format whose pixels are whole RGB values; false for any other format.
template <class Visit>
bool withPacking(PixelFormat format, Visit visit) {
    // The packing goes to `visit` as an empty tag object whose type selects the template. The
    // answer tells only that the format is known, not what `visit` did.
    switch (format) {
        case KORVO_PIXEL_RGB565:
        case KORVO_PIXEL_RGB565_ALT: visit(Rgb565{}); return true;
        case KORVO_PIXEL_ARGB8888: visit(Argb8888{}); return true;
        case KORVO_PIXEL_RGBA8888: visit(Rgba8888{}); return true;
        case KORVO_PIXEL_BGRA8888: visit(Bgra8888{}); return true;
        default: return false;
    }
}

// Packs rows that share the chroma of `row`, at half width.
template <class Packing, size_t Rows>
void packOverHalfChroma(const PixelRow& row, std::array<const uint8_t*, Rows> luma,
                        std::array<uint8_t*, Rows> out) {
    const uint8_t *cb = row.channels[1], *cr = row.channels[2];
    size_t width = row.width;
    // Packs the odd first pixel alone, so that the rest starts on a pair. With width 5, pixel 0
    // uses cb[0] and pixels 1 to 4 use cb[1] and cb[2]; without this step the chroma would be
    // shifted by a pixel. The width test keeps the unsigned count from wrapping below zero.
    if (row.startsMidPair && width > 0) {
        packYccRows<Packing, 2>(luma, cb++, cr++, out, 1);
        for (const uint8_t*& samples : luma) ++samples;
        for (uint8_t*& pixels : out) pixels += Packing::kBytes;
        --width;
    }
    packYccRows<Packing, 2>(luma, cb, cr, out, width);
}

// Gray can share the RGB case because its three channels point at the same row.
template <class Packing>
void pack(const PixelRow& row, uint8_t* out) {
    const auto [first, second, third] = row.channels;
    switch (row.model) {
        case RowModel::Gray:
        case RowModel::Rgb: packRgbRow<Packing>(first, second, third, out, row.width); break;
        case RowModel::YCbCr: packYccRow<Packing, 1>(first, second, third, out, row.width); break;
        case RowModel::YCbCrHalfChroma: packOverHalfChroma<Packing, 1>(row, {first}, {out}); break;
    }
}

// True when neighbouring pixels are adjacent and ascending. For a 4-byte format a step of 4
// qualifies; -4 or a whole row's stride does not.
template <class Packing>
bool runsForward(const DecoderInfo& decoder) {
    return decoder.pixelStep == static_cast<ptrdiff_t>(Packing::kBytes);
}

template <class Packing>
void storePacked(DecoderInfo& decoder, const PixelRow& row) {
    if (runsForward<Packing>(decoder)) return pack<Packing>(row, decoder.outPlane0);
    HeldRows& held = decoder.upsampler->held;
    // The corner is where the first held row belongs. It must be saved now, since finishRows moves
    // outPlane0 on even for rows that are only held.
    if (held.count == 0) held.corner = decoder.outPlane0;
    held.width = row.width;
    // Held rows lie end to end, so they must share one width: at 4 bytes and width 100, the third
    // row starts at byte 800.
    pack<Packing>(row, held.pixels + Packing::kBytes * held.width * held.count);
    if (++held.count == held.capacity) flushHeldRows(decoder);
}

void finishRows(DecoderInfo& decoder, int count) {
    decoder.outPlane0 += count * decoder.rowStep;
    decoder.progressRow += count;
}

}  // namespace

bool storesFormat(ColorSpace colorSpace, PixelFormat format) {
    if (format == KORVO_PIXEL_GRAY8) return colorSpace == ColorSpace::Gray;
    // The empty visitor makes withPacking a mere test of the format.
    return chromaSubsampling(format) || withPacking(format, [](auto) {});
}

bool hasHalfWidthChroma(PixelFormat format) {
    const auto subsampling = chromaSubsampling(format);
    return subsampling && subsampling->horizontal == 2;
}

void storeRow(DecoderInfo& decoder, PixelFormat format, const PixelRow& row) {
    if (chromaSubsampling(format)) {
        if (!storeYuvRow(decoder, format, row)) {
            ++decoder.progressRow;
            return;
        }
    } else if (format == KORVO_PIXEL_GRAY8 && row.model == RowModel::Gray) {
        // Gray output of a row in another model fails this test and finds no packing either, so it
        // is only counted.
        std::memcpy(decoder.outPlane0, row.channels[0], row.width);
    } else if (!withPacking(format, [&]<class Packing>(Packing) { storePacked<Packing>(decoder, row); })) {
        ++decoder.progressRow;
        return;
    }
    finishRows(decoder, 1);
}

void flushHeldRows(DecoderInfo& decoder) {
    HeldRows& held = decoder.upsampler->held;
    // Makes a call with nothing waiting harmless, so callers need not check.
    if (held.count == 0) return;
    // The pixel size comes from the decoder's format, so the held rows must have been packed in
    // that same format.
    const int bytes = bytesPerPixel(decoder.pixelFormat);
    imaging::copyTurned(imaging::packedPlane<const uint8_t>(held.pixels, held.width, bytes),
                        {held.width, held.count}, bytes, held.corner, decoder.pixelStep, decoder.rowStep);
    // The buffer is free again, and the next held row sets a new corner.
    held.count = 0;
}

void storeRowPair(DecoderInfo& decoder, PixelFormat format, const PixelRow& upper, const uint8_t* lowerLuma) {
    // The commonest case of all, 4:2:0 to upright pixels, converts the chroma once for both rows.
    bool stored = false;
    // `stored` carries the outcome, because withPacking also answers true when the visitor returns
    // early.
    withPacking(format, [&]<class Packing>(Packing) {
        stored = upper.model == RowModel::YCbCrHalfChroma && runsForward<Packing>(decoder);
        if (!stored) return;
        packOverHalfChroma<Packing, 2>(upper, {upper.channels[0], lowerLuma},
                                       {decoder.outPlane0, decoder.outPlane0 + decoder.rowStep});
    });
    if (stored) return finishRows(decoder, 2);

    // The lower row reuses the chroma pointers and the mid-pair flag. The upper must be stored
    // first, as that moves the cursor to the lower row's place.
    PixelRow lower = upper;
    lower.channels[0] = lowerLuma;
    storeRow(decoder, format, upper);
    storeRow(decoder, format, lower);
}

}  // namespace korvo
