// The point-sampling resizer.
#include <korvo/imaging/resize_rgba.h>

#include <cstring>

#include "imaging/planes.h"

namespace korvo::imaging {
namespace {

// Maps output coordinates along one axis to source coordinates, all of them inside the source.
class NearestAxis {
public:
    // A step of 2 or more starts inside its block: 10 source pixels onto 3 give step 3, offset 2
    // and the pixels 2, 5 and 8. A step of 1 has to start at 0, since with equal lengths an offset
    // of 1 would put the last coordinate past the source.
    NearestAxis(int source, int output)
        : source_(source), output_(output), step_(source / output), offset_(step_ > 1 ? halfUp(step_) : 0) {}

    ptrdiff_t operator()(int i) const {
        // A step of 0 means enlarging, where each coordinate is divided out by itself: 4 pixels
        // onto 6 give 0, 0, 1, 2, 2, 3.
        return step_ > 0 ? offset_ + i * step_ : static_cast<int>(int64_t{i} * source_ / output_);
    }

private:
    int source_;
    int output_;
    int step_;
    int offset_;
};

}  // namespace
}  // namespace korvo::imaging

using namespace korvo;
using namespace korvo::imaging;

void korvo_resize_nearest_rgba8888(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH) {
    if (src == nullptr || dst == nullptr || Size{srcW, srcH}.empty() || Size{dstW, dstH}.empty()) return;
    const ConstPlane source = packedPlane(src, srcW, kRgbaBytes);
    const NearestAxis column(srcW, dstW);
    const NearestAxis row(srcH, dstH);
    for (int y = 0; y < dstH; ++y) {
        const uint8_t* from = source.row(row(y));
        for (int x = 0; x < dstW; ++x, dst += kRgbaBytes) {
            std::memcpy(dst, from + column(x) * kRgbaBytes, kRgbaBytes);
        }
    }
}
