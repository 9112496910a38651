// Which rows and columns of an image make up a scaled output.
#pragma once

#include <algorithm>
#include <cstdint>

#include "formats/common/sampling.h"

namespace korvo::formats::kpng {

// The source is cut into bands, one for each of `count` output rows, and each takes the last row of its band
// that the source has: a band that the source ends in takes the source's last row, as a cell that the image
// ends in takes the image's last column.
class RowChoice {
public:
    // Bands of `step` rows from the first of `sourceRows`, which is the grid of a sample size, so that a band
    // takes the same row however many follow.
    static RowChoice onGrid(uint32_t step, uint32_t sourceRows, uint32_t count) {
        return {step, 1, count, sourceRows};
    }
    // The source spread over `count` bands.
    static RowChoice spread(uint32_t sourceRows, uint32_t count) {
        return {sourceRows, count, count, sourceRows};
    }

    uint32_t count() const { return count_; }
    uint64_t sourceRow(uint32_t row) const {
        const uint64_t last = sourceRows_ > 0 ? sourceRows_ - 1 : 0;
        return std::min(bandStart(row + 1) - 1, last);
    }

private:
    RowChoice(uint32_t numerator, uint32_t denominator, uint32_t count, uint32_t sourceRows)
        : numerator_(numerator), denominator_(denominator), count_(count), sourceRows_(sourceRows) {}

    uint64_t bandStart(uint32_t row) const { return uint64_t{row} * numerator_ / denominator_; }

    uint32_t numerator_;  // over the denominator, the height of a band
    uint32_t denominator_;
    uint32_t count_;
    uint32_t sourceRows_;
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
