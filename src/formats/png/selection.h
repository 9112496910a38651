// Which rows and columns of an image make up a scaled output.
#pragma once

#include <cstdint>

#include "formats/common/sampling.h"

namespace korvo::formats::kpng {

// The source is cut into bands, one for each of `count` output rows. Each takes the last row of its band,
// except those that the image may end in, which take their first.
class RowChoice {
public:
    // Bands of `step` rows from the first of `sourceRows`, which is the grid of a sample size: only the band
    // that the source ends in takes its first row, so that a band takes the same row however many follow.
    static RowChoice onGrid(uint32_t step, uint32_t sourceRows, uint32_t count) {
        return {step, 1, count, sourceRows > 0 ? (sourceRows - 1) / step : 0};
    }
    // The source spread over `count` bands, of which the last takes its first row.
    static RowChoice spread(uint32_t sourceRows, uint32_t count) {
        return {sourceRows, count, count, count > 0 ? count - 1 : 0};
    }

    uint32_t count() const { return count_; }
    uint64_t sourceRow(uint32_t row) const {
        return row < takingLast_ ? bandStart(row + 1) - 1 : bandStart(row);
    }

private:
    RowChoice(uint32_t numerator, uint32_t denominator, uint32_t count, uint32_t takingLast)
        : numerator_(numerator), denominator_(denominator), count_(count), takingLast_(takingLast) {}

    uint64_t bandStart(uint32_t row) const { return uint64_t{row} * numerator_ / denominator_; }

    uint32_t numerator_;  // over the denominator, the height of a band
    uint32_t denominator_;
    uint32_t count_;
    uint32_t takingLast_;  // the bands before this one take their last row
};

class ColumnChoice {
public:
    // The middle column of each `step`, from the start of a row of `available` pixels: at most `limit`.
    static ColumnChoice everyNth(uint32_t step, uint32_t imageWidth, uint32_t available, uint32_t limit);
    static ColumnChoice spread(uint32_t imageWidth, uint32_t count);

    // The same with `count` columns, any that lie beyond the row being its last one.
    ColumnChoice extendedTo(uint32_t count) const { return {sources_, count, available_}; }

    uint32_t count() const { return count_; }

    // Copies the chosen pixels. `destination` may be `row` itself when the choice is every column.
    void gather(const uint8_t* row, uint8_t* destination) const;

private:
    ColumnChoice(Stepper sources, uint32_t count, uint32_t available)
        : sources_(sources), count_(count), available_(available) {}

    Stepper sources_;
    uint32_t count_;
    uint32_t available_;
};

}  // namespace korvo::formats::kpng
