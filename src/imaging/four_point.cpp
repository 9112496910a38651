/*
 * Resamples a plane by adding four quartered samples, two rows by two columns, into each grid
 * sample. Down the image the source rows lead: walkRows finds the grid rows that each one feeds.
 * Across it the grid leads: two AxisSteppers list the source columns of each grid column. addRows
 * reads the walk through copies and leaves it where it was, so a caller that splits the rows must
 * move it on with skipRows.
 */
#include "imaging/four_point.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace korvo::imaging {
namespace {

// Columns are handled in runs of this many, so that their table fits on the stack.
constexpr int kColumnRun = 2048;

int64_t firstNumerator(int sourceLength) { return sourceLength >> 2; }
int64_t secondNumerator(int sourceLength) { return (3 * int64_t{sourceLength}) >> 2; }

// Yields (i * sourceLength + numerator) / gridLength for i = 0, 1, 2... without dividing again.
class AxisStepper {
public:
    AxisStepper(int64_t numerator, int sourceLength, int gridLength)
        : position_(uint32_t(numerator / gridLength)),
          remainder_(uint32_t(numerator % gridLength)),
          wholeStep_(sourceLength / gridLength),
          remainderStep_(sourceLength % gridLength),
          gridLength_(gridLength) {}

    // Steps the quotient and the remainder separately. With 10 source and 4 grid columns,
    // numerator 2 starts at position 0, remainder 2; the step is 2, remainder 2, so the remainder
    // reaches 4 and carries, and the next position is 3, which is (10 + 2) / 4.
    uint32_t next() {
        const uint32_t position = position_;
        remainder_ += remainderStep_;
        const bool carry = remainder_ >= gridLength_;
        remainder_ -= carry ? gridLength_ : 0;
        position_ += wholeStep_ + carry;
        return position;
    }

private:
    uint32_t position_;
    uint32_t remainder_;
    uint32_t wholeStep_;
    uint32_t remainderStep_;
    uint32_t gridLength_;
};

// The two source columns that a grid column samples.
struct SampleColumns {
    uint32_t first;
    uint32_t second;
};

// Calls `feed(row, offset)` for each grid row that samples one of the next `rows` source rows,
// which are counted from 0.
template <class Feed>
void walkRows(KorvoRowWalk& walk, const FourPointScale& scale, int rows, Feed feed) {
    const auto feedWaitingRows = [&](int row, int64_t& numerator, int64_t& offset) {
        // The division is kept multiplied out: a grid row samples the current source row once its
        // numerator is below (row + 1) * grid height. With 8 rows onto 4, source row 0 has product
        // 4, so numerator 2 feeds grid row 0, while 6 waits for row 1. When enlarging, one source
        // row feeds several grid rows here.
        for (; numerator < walk.product; numerator += scale.source.height) {
            feed(row, offset);
            offset += scale.targetPitch;
        }
    };
    for (int row = 0; row < rows; ++row, ++walk.row) {
        walk.product += scale.grid.height;
        feedWaitingRows(row, walk.first_numerator, walk.first_offset);
        feedWaitingRows(row, walk.second_numerator, walk.second_offset);
    }
}

template <int Bytes>
uint32_t loadSample(const uint8_t* at) {
    // A 4-byte load would read past the end of the last pixel, so the three bytes come as two and
    // one.
    if constexpr (Bytes == kRgbBytes) {
        return loadSample<2>(at) | loadSample<1>(at + 2) << 16;
    } else {
        uint32_t sample = 0;
        std::memcpy(&sample, at, Bytes);
        return sample;
    }
}

// No carry can cross a byte, so all the channels of a sample are added as one word.
template <int Bytes>
void addSamples(const uint8_t* __restrict source, std::span<const SampleColumns> columns,
                uint8_t* __restrict target) {
    const auto quarter = [source](size_t column) {
        // The shift pushes two bits of each byte into its neighbour, and the mask clears them. 255
        // becomes 63, and four of those make 252.
        return (loadSample<Bytes>(source + column * Bytes) >> 2) & 0x3F3F3F3F;
    };
    for (const SampleColumns& column : columns) {
        const uint32_t sum = loadSample<Bytes>(target) + quarter(column.first) + quarter(column.second);
        std::memcpy(target, &sum, Bytes);
        target += Bytes;
    }
}

constexpr std::array kAddSamples{addSamples<1>, addSamples<2>, addSamples<3>, addSamples<4>};

}  // namespace

KorvoRowWalk startWalk(int sourceHeight) {
    KorvoRowWalk walk{};
    walk.first_numerator = firstNumerator(sourceHeight);
    walk.second_numerator = secondNumerator(sourceHeight);
    return walk;
}

void skipRows(KorvoRowWalk& walk, const FourPointScale& scale, int rows) {
    // With a height of 0 the numerators would stand still, and the loop in walkRows might not end.
    if (scale.source.height > 0) walkRows(walk, scale, rows, [](int, int64_t) {});
}

void addRows(const KorvoRowWalk& walk, const FourPointScale& scale, int rows, ConstPlane source,
             uint8_t* target) {
    if (scale.source.empty() || scale.grid.empty()) return;
    rows = std::min(rows, scale.source.height - walk.row);
    const auto add = kAddSamples[scale.sampleBytes - 1];
    const int width = scale.source.width;
    AxisStepper first(firstNumerator(width), width, scale.grid.width);
    AxisStepper second(secondNumerator(width), width, scale.grid.width);

    std::array<SampleColumns, kColumnRun> table;
    for (int left = scale.grid.width; left > 0; left -= kColumnRun) {
        const std::span columns(table.data(), std::min(left, kColumnRun));
        for (SampleColumns& column : columns) column = {first.next(), second.next()};
        // Each run of columns goes down the same source rows again, so it needs a fresh copy of
        // the walk, while the column steppers carry on from the run before.
        KorvoRowWalk run = walk;
        walkRows(run, scale, rows,
                 [&](int row, int64_t offset) { add(source.row(row), columns, target + offset); });
        target += columns.size() * scale.sampleBytes;
    }
}

}  // namespace korvo::imaging
