/*
 * Allocates the memory of an image and copies samples into it. The constructor rejects a shape
 * without samples before it computes a size, then lays the view over the new memory. Both ways of
 * putting a buffer share one row loop and differ only in whether the area is clipped first.
 * Trimming builds a cut-out copy and swaps it in.
 */
#include "dng/pipeline/image.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "dng/base/error.h"
#include "dng/pipeline/samples.h"
#include "foundation/huge_pages.h"

namespace korvo::dng {
namespace {

template <typename Sample>
void copyStrided(const Sample* from, ptrdiff_t fromStep, ptrdiff_t count, Sample* to, ptrdiff_t toStep) {
    for (ptrdiff_t i = 0; i < count; ++i) to[i * toStep] = from[i * fromStep];
}

}  // namespace

KorvoDngImage::KorvoDngImage(const KorvoDngRect& imageBounds, uint32_t planeCount, uint32_t type)
    : bounds(imageBounds), planes(planeCount), pixelType(type) {
    if (bounds.isEmpty() || planes == 0 || getPixelSize() == 0)
        ThrowBadFormat("KorvoDngImage::KorvoDngImage");
    const uint32_t memorySize =
        ComputeBufferSize(pixelType, bounds.size(), planes, PaddingType::WholeVectors);
    memory_ = std::make_unique_for_overwrite<uint8_t[]>(memorySize);
    preferHugePages(memory_.get(), memorySize);
    view = KorvoDngPixelBuffer(bounds, 0, planes, pixelType, kPlanarInterleaved, memory_.get(), memorySize);
}

// The view points into heap memory, which keeps its address when its owner changes, so each
// image's view still matches its own memory after the swap.
void KorvoDngImage::swapDngImage(KorvoDngImage& other) noexcept { std::swap(*this, other); }

void KorvoDngImage::putBuffer(const KorvoDngPixelBuffer& src) { copyIn(src, src.area & bounds); }
void KorvoDngImage::doPutBuffer(const KorvoDngPixelBuffer& src) { copyIn(src, src.area); }

void KorvoDngImage::copyIn(const KorvoDngPixelBuffer& src, const KorvoDngRect& area) {
    if (area.isEmpty() || src.plane >= planes) return;
    // Subtracting first keeps a large plane count from wrapping. Three planes that start at plane
    // 1 of a two-plane image give 1 + min(3, 1) = 2, so just plane 1 is copied.
    const uint32_t endPlane = src.plane + std::min(src.planes, planes - src.plane);
    // Whole pixels can be copied at once only if both sides hold the same planes at the same
    // spacing; otherwise each plane is copied with its own steps.
    const bool sameLayout = src.plane == 0 && src.planes == planes && src.colStep == view.colStep;

    for (int32_t row = area.top; row < area.bottom; ++row) {
        if (sameLayout) {
            std::memcpy(view.bytesAt(row, area.left), src.bytesAt(row, area.left),
                        size_t{view.pixelSize} * planes * area.width());
            continue;
        }
        withSampleType(pixelType, [&]<typename Sample>() {
            for (uint32_t plane = src.plane; plane < endPlane; ++plane) {
                copyStrided(src.at<Sample>(row, area.left, plane), src.colStep, area.size().h,
                            view.at<Sample>(row, area.left, plane), view.colStep);
            }
        });
    }
}

std::unique_ptr<KorvoDngImage> KorvoDngImage::copyOf(const KorvoDngRect& area) const {
    if ((area & bounds) != area) ThrowBadFormat("KorvoDngImage::copyOf");
    auto copy = makeDngImage(boundsOfSize(area.height(), area.width()), planes, pixelType);
    // For an area that starts at row 10, column 20, the view moves by -10 and -20, and clipping to
    // the copy's bounds drops the rest.
    copy->putBuffer(view.movedBy({-area.top, -area.left}));
    return copy;
}

// If the copy throws, this image is unchanged. The old memory is freed at the end of the
// statement, so buffers taken from the earlier view must not be used afterwards.
void KorvoDngImage::doTrim(const KorvoDngRect& trim) { swapDngImage(*copyOf(trim)); }

}  // namespace korvo::dng
