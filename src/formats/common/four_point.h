// Scaling stored rows by four-point sampling, with one row of sums as the only working memory.
#pragma once

#include <algorithm>
#include <cstdint>

#include "formats/common/placement.h"
#include "formats/common/sampling.h"

namespace korvo::formats {

// For each output row y, sums four samples of every pixel into `sums` and calls emit(y).
// rowAt(n) gives source row n, or null at the end of the data, which makes the result false;
// sample(row, x) gives a pixel in a form that four of can be added without carries.
template <class RowAt, class Sample, class Emit>
bool scaleFourPoint(Size image, Size output, uint32_t* sums, RowAt rowAt, Sample sample, Emit emit) {
    const auto width = static_cast<uint32_t>(output.width);
    const QuarterPoints firstColumns(static_cast<uint32_t>(image.width), width);
    QuarterPoints rows(static_cast<uint32_t>(image.height), static_cast<uint32_t>(output.height));

    for (int32_t y = 0; y < output.height; ++y) {
        std::fill_n(sums, width, 0);
        for (const uint32_t sourceRow : {rows.first.next(), rows.second.next()}) {
            const uint8_t* row = rowAt(sourceRow);
            if (!row) return false;
            QuarterPoints columns = firstColumns;
            for (uint32_t x = 0; x < width; ++x) {
                sums[x] += sample(row, columns.first.next()) + sample(row, columns.second.next());
            }
        }
        emit(y);
    }
    return true;
}

}  // namespace korvo::formats
