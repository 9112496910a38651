/*
 * Scaled output is drawn from source pixels without blending. ColumnChoice picks columns out of a
 * decoded row; the two functions at the end do the same for rows, one counting how many to pass
 * over and the other reading past them.
 */
#include "formats/png/selection.h"

#include <algorithm>
#include <cstring>

#include "formats/png/reader.h"

namespace korvo::formats::kpng {

ColumnChoice ColumnChoice::everyNth(uint32_t step, uint32_t imageWidth, uint32_t available, uint32_t limit) {
    // Step 4 over 10 columns starts at 2 and counts ceilDiv(8, 4) = 2, columns 2 and 6. An image
    // narrower than the step still gives its middle column.
    const uint32_t first = std::min(step, imageWidth) / 2;
    const uint32_t count = first < available ? ceilDiv(available - first, step) : 0;
    return {Stepper(first, step, 1), std::min(count, limit), available};
}

ColumnChoice ColumnChoice::spread(uint32_t imageWidth, uint32_t count) {
    return {PointSampler(imageWidth, count).sourcesFrom(0), count, imageWidth};
}

void ColumnChoice::gather(const uint8_t* row, uint8_t* destination) const {
    Stepper sources = sources_;
    if (sources.isUnitStep()) {
        if (destination != row) std::memmove(destination, row, count_ * kPixelSize);
        return;
    }
    const uint32_t last = available_ - 1;
    for (size_t x = 0, count = count_; x < count; ++x) {
        std::memmove(destination + x * kPixelSize, row + std::min(sources.next(), last) * kPixelSize,
                     kPixelSize);
    }
}

}  // namespace korvo::formats::kpng

using namespace korvo::formats::kpng;

void skip_src_rows(png_structp png, uint8_t* row, int32_t count) {
    Reader* reader = readerOf(png);
    for (int32_t i = 0; reader && i < count; ++i) {
        if (reader->index) {
            // Skipped rows are decoded too, because the filters of later rows refer to them.
            reader->index->rows().readRow({0, reader->header.width}, row, reader->bgr);
        } else {
            png_read_row(png, row, nullptr);
        }
    }
}

int32_t skip_src_rows_count(png_structp png, png_infop info, int32_t srcRows, int32_t dstRows) {
    Reader* reader = readerOf(png, info);
    if (!reader || srcRows < 1) return 0;
    const uint32_t sourceRowHeight = dstRows;
    // A source row is dstRows units high and samples lie srcRows units apart. With 10 rows to 4, a
    // sample at 5 and the source at 0, ahead is 5: one row is passed, the remainder is 1, and the
    // positions become 15 and 8. A sample behind the source wraps to a huge value and counts as
    // not found.
    const uint32_t ahead = reader->samplePosition - reader->sourcePosition;
    const bool found =
        dstRows > 0 && ahead <= INT32_MAX && ahead / sourceRowHeight < static_cast<uint32_t>(srcRows);

    const uint32_t passed = found ? ahead / sourceRowHeight : srcRows - 1;
    reader->rowRemainder = ahead - passed * sourceRowHeight;
    reader->sourcePosition += (passed + 1) * sourceRowHeight;
    if (!found) return 0;
    reader->samplePosition += srcRows;
    return static_cast<int32_t>(passed);
}
