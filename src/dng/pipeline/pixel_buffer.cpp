/*
 * Sizes blocks of samples and describes how they lie in memory. The constructor turns a planar
 * configuration into row, column and plane steps counted in samples, which at() and bytesAt()
 * multiply by the distance from the area's corner. Moving or transposing a view changes its area
 * or steps while the data pointer stays, so the result shares the same memory and must not outlive
 * it.
 */
#include "dng/pipeline/pixel_buffer.h"

#include <algorithm>
#include <utility>

#include "dng/base/error.h"
#include "dng/base/safe_math.h"

namespace korvo::dng {
namespace {

[[noreturn]] void failSetup() { ThrowOverflow("Arithmetic overflow in pixel buffer setup"); }

// Multiplies in 64 bits, where two 32-bit factors cannot overflow, and then requires the product
// to fit the signed step.
int32_t step(uint32_t samples, uint32_t times = 1) {
    int32_t result = 0;
    if (!storeIfItFits(uint64_t{samples} * times, &result)) failSetup();
    return result;
}

}  // namespace

uint32_t ComputeBufferSize(uint32_t pixelType, const KorvoDngPoint& size, uint32_t planes,
                           PaddingType padding) {
    if (size.v < 0 || size.h < 0) ThrowMemoryFull("Negative tile size");
    const uint32_t pixelSize = TagTypeSize(pixelType);
    uint32_t total = static_cast<uint32_t>(size.h);
    // The width is rounded up first, while `total` still holds one row, so that the padding counts
    // for every row. Without padding, a width of 100 and a height of 50 with 3 planes of 2 bytes
    // give 5000, 15000 and then 30000.
    const bool fits =
        (padding != PaddingType::WholeVectors || RoundUpForPixelSize(total, pixelSize, &total)) &&
        SafeUint32Mult(total, static_cast<uint32_t>(size.v), &total) &&
        SafeUint32Mult(total, planes, &total) && SafeUint32Mult(total, pixelSize, &total);
    if (!fits) ThrowOverflow("Arithmetic overflow computing buffer size.");
    return total;
}

KorvoDngPixelBuffer::KorvoDngPixelBuffer(const KorvoDngRect& viewArea, uint32_t firstPlane,
                                         uint32_t planeCount, uint32_t type, uint32_t planarConfiguration,
                                         void* memory, uint32_t memorySize)
    : area(viewArea),
      plane(firstPlane),
      planes(planeCount),
      pixelType(type),
      pixelSize(TagTypeSize(type)),
      data(static_cast<uint8_t*>(memory)),
      dataSize(memorySize) {
    uint32_t width = area.width();
    switch (planarConfiguration) {
        case kPlanarInterleaved:
            // Steps that a case does not set keep their default of 1. With 3 planes and a width of
            // 100, colStep is 3 and rowStep is 300.
            colStep = step(planes);
            rowStep = step(width, planes);
            break;
        case kPlanarSeparate:
            planeStep = step(width, area.height());
            rowStep = step(width);
            break;
        case kPlanarRowInterleavedPadded:
            // Has to happen before the steps are computed, because both must span the padding.
            if (!RoundUpForPixelSize(width, pixelSize, &width)) failSetup();
            [[fallthrough]];
        case kPlanarRowInterleaved:
            planeStep = step(width);
            rowStep = step(width, planes);
            break;
        default: ThrowProgramError("Invalid value for 'planarConfiguration'");
    }
}

KorvoDngPixelBuffer KorvoDngPixelBuffer::movedBy(const KorvoDngPoint& offset) const {
    KorvoDngPixelBuffer moved = *this;
    moved.area = area.movedBy(offset);
    return moved;
}

KorvoDngPixelBuffer KorvoDngPixelBuffer::transposed() const {
    KorvoDngPixelBuffer turned = *this;
    turned.area = area.transposed();
    std::swap(turned.rowStep, turned.colStep);
    return turned;
}

void KorvoDngPixelBuffer::copyBuffer(const KorvoDngPixelBuffer& other) {
    // The count is this view's own dataSize, so `other` must hold at least as many bytes.
    std::copy_n(other.data, dataSize, data);
}

KorvoDngPoint KorvoDngPixelBuffer::RepeatPhase(const KorvoDngRect& srcArea, const KorvoDngRect& dstArea) {
    if (srcArea.isEmpty()) return {};
    // Subtracted in 64 bits, because the difference of two int32_t corners may not fit in 32.
    return {phaseOf(int64_t{dstArea.top} - srcArea.top, srcArea.height()),
            phaseOf(int64_t{dstArea.left} - srcArea.left, srcArea.width())};
}

void KorvoDngPixelBuffer::RepeatArea(const KorvoDngRect& /*srcArea*/, const KorvoDngRect& /*dstArea*/) const {
    if (pixelSize != 1 && pixelSize != 2 && pixelSize != 4) ThrowNotYetImplemented();
}

void KorvoDngPixelBuffer::RepeatSubArea(const KorvoDngRect& subArea, uint32_t /*repeatV*/,
                                        uint32_t /*repeatH*/) const {
    // A view that lies wholly inside `subArea` needs no repeating, so its sample size is not
    // checked.
    if (area.top < subArea.top || area.bottom > subArea.bottom || area.left < subArea.left ||
        area.right > subArea.right) {
        RepeatArea(subArea, area);
    }
}

}  // namespace korvo::dng
