/*
 * Brings one iMCU row of the caller's pixels into the components' sample rows, by copying planes,
 * splitting interleaved samples or converting RGB. Each reader checks its input first, then takes
 * rows, which moves the source pointers on, and finally pads the edges. The readers use the
 * encoder's position but do not move it, so each must be called once for an iMCU row, before the
 * position goes to the next.
 */
#include "jpeg/encoder/readers.h"

#include <algorithm>
#include <utility>

#include "foundation/arithmetic.h"
#include "jpeg/encoder/encoder.h"
#include "jpeg/encoder/neon/row_kernels.h"

namespace korvo::encoder {
namespace {

// Luma factors, horizontal then vertical.
constexpr Sampling k420 = {2, 2};
constexpr Sampling k422 = {2, 1};

// Rows of the current iMCU row that lie inside the image.
int realRows(const JEInfo& encoder, const Component& component) {
    // With 16 rows to an iMCU row, a component 20 rows high has 16 real rows in the first and 4 in
    // the second. The result is positive only while rows are left, which is why the readers check
    // that first.
    const int rowsAbove = encoder.position.imcuRow * component.rowsPerImcuRow();
    return std::min(component.rowsPerImcuRow(), component.height - rowsAbove);
}

// The pointer is taken by reference, so the encoder itself remembers where the next call has to
// start.
const uint8_t* takeRow(const uint8_t*& source, int stride) { return std::exchange(source, source + stride); }

bool hasRowToRead(const JEInfo& encoder) { return encoder.source[0] && !encoder.allRowsCoded(); }

bool canRead(const JEInfo& encoder, Sampling luma) { return hasRowToRead(encoder) && encoder.isYCbCr(luma); }

void copyPlane(JEInfo& encoder, const Component& component) {
    // Source rows are packed: each is component.width bytes long, with no gap before the next.
    for (int row = 0; row < realRows(encoder, component); ++row) {
        std::copy_n(takeRow(encoder.source[component.index], component.width), component.width,
                    component.rows[row]);
    }
}

// Repeating the edges keeps them from ringing, and makes a block's samples independent of earlier rows.
void padEdges(JEInfo& encoder) {
    // Needs at least one real row and one real column. The columns go first, because the rows
    // below are then copied at full padded width, corner included. A row 13 samples wide in two
    // blocks has its sample 12 repeated in 13 to 15.
    for (const Component& component : encoder.frameComponents()) {
        const int rowCount = realRows(encoder, component);
        const int paddedWidth = component.widthInBlocks * kBlockSide;
        for (uint8_t* row : std::span(component.rows, rowCount)) {
            std::fill(row + component.width, row + paddedWidth, row[component.width - 1]);
        }
        for (int row = rowCount; row < component.rowsPerImcuRow(); ++row) {
            std::copy_n(component.rows[rowCount - 1], paddedWidth, component.rows[row]);
        }
    }
}

bool readRgb(JEInfo& encoder, int bytesPerPixel, void (*convert)(const RowPair&)) {
    if (!canRead(encoder, k420)) return false;
    const auto& [y, cb, cr] = encoder.components;
    const int stride = encoder.width * bytesPerPixel;
    const int rowCount = realRows(encoder, y);
    // Rows go in pairs because two luma rows share one chroma row. If 5 rows are left, the last
    // pair is row 4 with itself, so its chroma comes from that row alone and no input past the
    // image is read.
    for (int row = 0; row < rowCount; row += 2) {
        const uint8_t* top = takeRow(encoder.source[0], stride);
        const uint8_t* bottom = row + 1 < rowCount ? takeRow(encoder.source[0], stride) : top;
        convert({{top, bottom},
                 encoder.width,
                 {y.rows[row], y.rows[row + 1]},
                 cb.rows[row / 2],
                 cr.rows[row / 2]});
    }
    padEdges(encoder);
    return true;
}

bool readYuyv(JEInfo& encoder, Sampling luma) {
    if (!canRead(encoder, luma)) return false;
    const auto& [y, cb, cr] = encoder.components;
    // Two pixels share a group of four bytes, so an odd width still takes a whole last group: 5
    // pixels need 12 bytes.
    const int stride = 2 * roundUp(encoder.width, 2);
    const int rowCount = realRows(encoder, y);
    // Takes all the rows at once, so that the loop can index them from the last to the first.
    const uint8_t* top = takeRow(encoder.source[0], rowCount * stride);
    // Upwards, so that where two rows share their chroma the even one has the last word.
    for (int row = rowCount - 1; row >= 0; --row) {
        // With luma.v of 1 each row has its own chroma row. With 2, rows 3 and 2 both write chroma
        // row 1, and row 2 writes last.
        splitYuyv(top + row * stride, encoder.width, y.rows[row], cb.rows[row / luma.v],
                  cr.rows[row / luma.v]);
    }
    padEdges(encoder);
    return true;
}

}  // namespace
}  // namespace korvo::encoder

using namespace korvo::encoder;

int __rav_jpeg_enc_get_raw_data(JEInfo* encoder) {
    // For gray the last plane is also the first.
    if (!hasRowToRead(*encoder) || !encoder->source[encoder->componentCount - 1]) return 0;
    for (const Component& component : encoder->frameComponents()) copyPlane(*encoder, component);
    padEdges(*encoder);
    return 1;
}

int __rav_jpeg_enc_get_raw_yuv420_nv21_data(JEInfo* encoder) {
    if (!canRead(*encoder, k420) || !encoder->source[1]) return 0;
    const auto& [y, cb, cr] = encoder->components;
    copyPlane(*encoder, y);
    // The two layouts differ only in which chroma sample leads, so swapping the destinations
    // serves both. Any format but NV21 is read with Cb first.
    const bool crFirst = encoder->format->code == KORVO_PIXEL_NV21;
    for (int row = 0; row < realRows(*encoder, cb); ++row) {
        // A chroma row holds cb.width pairs, so the source moves on by twice that.
        splitPairs(takeRow(encoder->source[1], 2 * cb.width), cb.width, (crFirst ? cr : cb).rows[row],
                   (crFirst ? cb : cr).rows[row]);
    }
    padEdges(*encoder);
    return 1;
}

// The number is the bytes in a pixel, from which readRgb gets its stride.
int __rav_jpeg_enc_get_raw_rgb565_data(JEInfo* encoder) { return readRgb(*encoder, 2, convertRgb565); }
int __rav_jpeg_enc_get_raw_rgb888_data(JEInfo* encoder) { return readRgb(*encoder, 3, convertRgb888); }
int __rav_jpeg_enc_get_raw_rgba8888_data(JEInfo* encoder) { return readRgb(*encoder, 4, convertRgba); }
int __rav_jpeg_enc_get_raw_bgra8888_data(JEInfo* encoder) { return readRgb(*encoder, 4, convertBgra); }

int __rav_jpeg_enc_get_raw_yuyv_data(JEInfo* encoder) { return readYuyv(*encoder, k422); }
int __rav_jpeg_enc_get_raw_lumaview422_data_for_yuv422(JEInfo* encoder) { return readYuyv(*encoder, k422); }
// Reads the same groups as the two above, but needs 4:2:0 components and keeps half the chroma
// rows.
int __rav_jpeg_enc_get_raw_lumaview422_data(JEInfo* encoder) { return readYuyv(*encoder, k420); }
