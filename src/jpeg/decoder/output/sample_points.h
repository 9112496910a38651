#pragma once

#include <algorithm>
#include <cstdint>

namespace korvo {

// Where the pixels of a resampled row or column take one of their samples: output pixel i reads
// source pixel (i * step + offset) / divisor.
class SamplePoints {
public:
    // The point `quarters` / 4 of the way across each of `output` pixels that cover `source` pixels.
    static SamplePoints atQuarter(int quarters, int source, int output) {
        return {source, int64_t{quarters} * source / 4, output};
    }

    static SamplePoints atMiddle(int source, int output) { return atQuarter(2, source, output); }

    // The start of each pixel, stepping in 16.16 fixed point.
    static SamplePoints atStart(int source, int output) {
        constexpr int64_t kOne = 1 << 16;
        return {std::max<int64_t>(source * kOne / output, 1), 0, kOne};
    }

    // The first output pixel whose point lies in source pixel `index` or beyond.
    int64_t firstFrom(int index) const {
        const int64_t distance = index * divisor_ - offset_;
        return distance <= 0 ? 0 : (distance + step_ - 1) / step_;
    }

    // Yields the source pixels of consecutive output pixels, without a division for each.
    class Walk {
    public:
        Walk(const SamplePoints& points, int first)
            : divisor_(static_cast<uint32_t>(points.divisor_)),
              whole_(static_cast<uint32_t>(points.step_ / points.divisor_)),
              part_(static_cast<uint32_t>(points.step_ % points.divisor_)),
              index_(static_cast<uint32_t>((first * points.step_ + points.offset_) / points.divisor_)),
              rest_(static_cast<uint32_t>((first * points.step_ + points.offset_) % points.divisor_)) {}

        uint32_t next() {
            const uint32_t current = index_;
            rest_ += part_;
            const bool carry = rest_ >= divisor_;
            rest_ -= carry ? divisor_ : 0;
            index_ += whole_ + (carry ? 1 : 0);
            return current;
        }

    private:
        uint32_t divisor_, whole_, part_;
        uint32_t index_, rest_;
    };

private:
    SamplePoints(int64_t step, int64_t offset, int64_t divisor)
        : step_(step), offset_(offset), divisor_(divisor) {}

    int64_t step_, offset_, divisor_;
};

}  // namespace korvo
