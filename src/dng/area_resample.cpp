#include "dng/area_resample.h"

#include <algorithm>
#include <new>
#include <vector>

#include "dng/base/error.h"

namespace korvo::dng {
namespace {

// On one axis, a source pixel is `outLength` units long and an output pixel `sourceLength` units, so that
// both cover the same line; an output pixel takes each source pixel by the units they share, which add up
// to `sourceLength`.
struct Taps {
    std::vector<uint32_t> first;   // for each output pixel, its first source pixel
    std::vector<uint32_t> offset;  // and where its weights start in `weight`, with one more at the end
    std::vector<uint32_t> weight;
    uint32_t widest = 0;

    Taps(uint32_t sourceLength, uint32_t outLength) {
        first.reserve(outLength);
        offset.reserve(size_t{outLength} + 1);
        for (uint64_t j = 0; j < outLength; ++j) {
            const uint64_t begin = j * sourceLength, end = begin + sourceLength;
            const uint64_t firstSource = begin / outLength;
            const uint64_t endSource = (end + outLength - 1) / outLength;
            first.push_back(static_cast<uint32_t>(firstSource));
            offset.push_back(static_cast<uint32_t>(weight.size()));
            for (uint64_t i = firstSource; i < endSource; ++i) {
                const uint64_t shared = std::min(end, (i + 1) * outLength) - std::max(begin, i * outLength);
                weight.push_back(static_cast<uint32_t>(shared));
            }
            widest = std::max(widest, static_cast<uint32_t>(endSource - firstSource));
        }
        offset.push_back(static_cast<uint32_t>(weight.size()));
    }

    uint32_t count(uint32_t j) const { return offset[j + 1] - offset[j]; }
    const uint32_t* weights(uint32_t j) const { return weight.data() + offset[j]; }
};

void resample(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint8_t* out,
              uint32_t outWidth, uint32_t outHeight, uint32_t channels) {
    const Taps columns(sourceWidth, outWidth), rows(sourceHeight, outHeight);
    const size_t rowLength = size_t{outWidth} * channels;
    const uint64_t total = uint64_t{sourceWidth} * sourceHeight;

    // The source rows of the current output row, resampled across, each in slot (row mod widest).
    std::vector<uint64_t> across(rows.widest * rowLength);
    std::vector<uint64_t> sums(rowLength);
    int64_t resampled = -1;  // the last source row in `across`
    const auto resampleAcross = [&](uint32_t y) {
        const uint8_t* line = source + size_t{y} * sourceWidth * channels;
        uint64_t* slot = across.data() + (y % rows.widest) * rowLength;
        for (uint32_t x = 0; x < outWidth; ++x) {
            const uint8_t* pixel = line + size_t{columns.first[x]} * channels;
            for (uint32_t c = 0; c < channels; ++c) {
                uint64_t sum = 0;
                for (uint32_t t = 0; t < columns.count(x); ++t)
                    sum += uint64_t{columns.weights(x)[t]} * pixel[size_t{t} * channels + c];
                slot[size_t{x} * channels + c] = sum;
            }
        }
    };

    for (uint32_t y = 0; y < outHeight; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (uint32_t t = 0; t < rows.count(y); ++t) {
            const uint32_t sourceRow = rows.first[y] + t;
            for (; resampled < int64_t{sourceRow}; ++resampled)
                resampleAcross(static_cast<uint32_t>(resampled + 1));
            const uint64_t* slot = across.data() + (sourceRow % rows.widest) * rowLength;
            const uint64_t weight = rows.weights(y)[t];
            for (size_t i = 0; i < rowLength; ++i) sums[i] += weight * slot[i];
        }
        uint8_t* line = out + y * rowLength;
        for (size_t i = 0; i < rowLength; ++i) line[i] = static_cast<uint8_t>((sums[i] + total / 2) / total);
    }
}

}  // namespace

void resampleByArea(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint8_t* out,
                    uint32_t outWidth, uint32_t outHeight, uint32_t channels) {
    try {
        resample(source, sourceWidth, sourceHeight, out, outWidth, outHeight, channels);
    } catch (const std::bad_alloc&) {
        ThrowMemoryFull();
    }
}

}  // namespace korvo::dng
