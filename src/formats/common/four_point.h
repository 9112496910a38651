// Scaling stored rows by four-point sampling, with one row of sums as the only working memory.
#pragma once

#include <algorithm>
#include <cstdint>

#include "formats/common/placement.h"
#include "formats/common/sampling.h"

namespace korvo::formats {

// The order in which the rows of an image are stored.
enum class StoredOrder { TopFirst, BottomFirst };

// For each output row, in the order that its source rows are stored, sums four samples of every pixel into
// `sums` and calls emit(i) for the i-th row so made. The samples lie at the same places of the image in
// either order. rowAt(n) gives stored row n, or null at the end of the data, which makes the result false;
// sample(row, x) gives a pixel in a form that four of can be added without carries. The image is divided
// into the cells of `grid` (see gridLength), of which the output takes the top left ones.
template <class RowAt, class Sample, class Emit>
bool scaleFourPoint(Size image, Size output, Size grid, uint32_t* sums, RowAt rowAt, Sample sample, Emit emit,
                    StoredOrder order = StoredOrder::TopFirst) {
    const auto width = static_cast<uint32_t>(output.width);
    const auto height = static_cast<uint32_t>(image.height),
               outputHeight = static_cast<uint32_t>(output.height),
               gridHeight = static_cast<uint32_t>(grid.height);
    const QuarterPoints firstColumns(static_cast<uint32_t>(image.width), static_cast<uint32_t>(grid.width));
    const bool bottomFirst = order == StoredOrder::BottomFirst;

    for (uint32_t i = 0; i < outputHeight; ++i) {
        // The image rows a quarter and three quarters of the way through the output row.
        const uint64_t start = uint64_t{bottomFirst ? outputHeight - 1 - i : i} * height;
        const auto first = static_cast<uint32_t>((start + height / 4) / gridHeight);
        const auto second = static_cast<uint32_t>((start + uint64_t{height} * 3 / 4) / gridHeight);
        std::fill_n(sums, width, 0);
        for (const uint32_t sourceRow :
             {bottomFirst ? height - 1 - second : first, bottomFirst ? height - 1 - first : second}) {
            const uint8_t* row = rowAt(sourceRow);
            if (!row) return false;
            QuarterPoints columns = firstColumns;
            for (uint32_t x = 0; x < width; ++x) {
                sums[x] += sample(row, columns.first.next()) + sample(row, columns.second.next());
            }
        }
        emit(static_cast<int32_t>(i));
    }
    return true;
}

}  // namespace korvo::formats
