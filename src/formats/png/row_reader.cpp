/*
 * Rows are inflated from the IDAT stream, unfiltered against the row above and expanded to output
 * pixels. readRow drives this and steps on to the next row or pass, while save and restore carry
 * the stream's bookmark and the row above. start must come first, since it allocates the buffers
 * that the rest use.
 */
#include "formats/png/row_reader.h"

#include <algorithm>
#include <utility>

#include "formats/png/expand.h"
#include "formats/png/unfilter.h"

namespace korvo::formats::kpng {

void RowReader::start(uint32_t firstChunkPosition) {
    for (Buffer<uint8_t>* buffer : {&filtered_, &row_, &spare_}) {
        *buffer = Buffer<uint8_t>::zeroed(1 + header_.storedSize(header_.width) + kRowPadding);
        if (!*buffer) outOfMemory(png_);
    }
    stream_.start(firstChunkPosition);
}

void RowReader::readRow(Range columns, uint8_t* out, bool bgr) {
    if (pass_ >= static_cast<uint32_t>(header_.passCount()))
        png_error(png_, "Invalid attempt to read row data");
    const PassGrid pass = grid();
    // A row outside the pass, or a pass too narrow to hold a pixel, has no bytes in the stream,
    // not even a filter byte.
    if (pass.hasRow(rowNumber_) && storedRowSize() > 0) {
        const Range pixels{pass.pixelsBefore(columns.begin), pass.pixelsBefore(columns.end)};
        reconstructRow(pixels.end);
        if (out && pixels.size() > 0) {
            // For a pass with first column 4 and step 8, columns 10 to 30 hold pass pixels 1 to 4,
            // and the first lands at 4 + 8 - 10 = 2, image column 12.
            const size_t offset = pass.firstColumn + pixels.begin * pass.columnStep - columns.begin;
            expandPixels(header_, bgr, row_.data(), pixels, out + offset * kPixelSize,
                         pass.columnStep * kPixelSize);
        }
    }
    stepRow();
}

void RowReader::reconstructRow(uint32_t pixels) {
    // Damage that shows only in the last row, a wrong checksum above all, is not worth the whole image.
    const bool tolerant = rowNumber_ == header_.height - 1;
    // The whole stored row is taken even if few pixels are wanted, or the next read would start in
    // the middle of it.
    stream_.read({filtered_.data(), 1 + storedRowSize()}, tolerant);
    if (!unfilter(filtered_[0], &filtered_[1], row_.data(), spare_.data(), header_.storedSize(pixels),
                  header_.storedSize(1))) {
        png_error(png_, "bad adaptive filter value");
    }
    std::swap(row_, spare_);
}

void RowReader::stepRow() {
    if (++rowNumber_ < header_.height) return;
    ++pass_;
    if (header_.interlaced) rowNumber_ = 0;
    // The first row of a pass is filtered against zeros, not against the last row of the pass
    // before.
    std::fill(row_.begin(), row_.end(), 0);
}

void RowReader::save(PngIndexPoint& point) {
    stream_.save(point.bookmark);
    point.previousRow = Buffer<uint8_t>::uninitialized(storedRowSize());
    if (!point.previousRow) outOfMemory(png_);
    std::copy_n(row_.data(), point.previousRow.size(), point.previousRow.data());
}

void RowReader::restore(PngIndexPoint& point, uint32_t pass, uint32_t row) {
    pass_ = pass;
    rowNumber_ = row;
    std::copy(point.previousRow.begin(), point.previousRow.end(), row_.data());
    stream_.restore(point.bookmark);
}

}  // namespace korvo::formats::kpng
