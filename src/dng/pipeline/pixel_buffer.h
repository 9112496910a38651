// A view of samples in memory that someone else owns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dng/base/geometry.h"
#include "dng/container/tiff_types.h"

namespace korvo::dng {

// Like kPlanarRowInterleaved, with each plane's row rounded up by RoundUpForPixelSize. No file uses it.
inline constexpr uint32_t kPlanarRowInterleavedPadded = 100001;

enum class PaddingType { None = 0, WholeVectors = 1 };

// Bytes for `size.v` rows of `size.h` pixels. Raises the overflow error when they do not fit in 32 bits.
uint32_t ComputeBufferSize(uint32_t pixelType, const KorvoDngPoint& size, uint32_t planes,
                           PaddingType padding);

struct KorvoDngPixelBuffer {
    KorvoDngPixelBuffer() = default;
    KorvoDngPixelBuffer(const KorvoDngRect& viewArea, uint32_t firstPlane, uint32_t planeCount, uint32_t type,
                        uint32_t planarConfiguration, void* memory, uint32_t memorySize);

    // The address of a sample that lies inside the view. `Sample` has the view's pixel size.
    template <typename Sample>
    Sample* at(int32_t row, int32_t col, uint32_t samplePlane = 0) const {
        return reinterpret_cast<Sample*>(data) + offsetOf(row, col, samplePlane);
    }
    uint8_t* bytesAt(int32_t row, int32_t col, uint32_t samplePlane = 0) const {
        return data + offsetOf(row, col, samplePlane) * static_cast<ptrdiff_t>(pixelSize);
    }

    // The same samples under other coordinates.
    KorvoDngPixelBuffer movedBy(const KorvoDngPoint& offset) const;
    KorvoDngPixelBuffer transposed() const;

    // Copies all samples of a view of the same layout and size.
    void copyBuffer(const KorvoDngPixelBuffer& other);

    // The phase at the corner of `dstArea` of a pattern that repeats `srcArea`.
    static KorvoDngPoint RepeatPhase(const KorvoDngRect& srcArea, const KorvoDngRect& dstArea);
    // These two move no samples: they only raise an error for samples of a size that could not be repeated.
    void RepeatArea(const KorvoDngRect& srcArea, const KorvoDngRect& dstArea) const;
    void RepeatSubArea(const KorvoDngRect& subArea, uint32_t repeatV, uint32_t repeatH) const;

    KorvoDngRect area;
    uint32_t plane = 0;  // the first one held
    uint32_t planes = 1;
    int32_t rowStep = 1;  // steps count samples
    int32_t colStep = 1;
    int32_t planeStep = 1;
    uint32_t pixelType = kTypeUndefined;
    uint32_t pixelSize = 0;
    uint8_t* data = nullptr;  // the first plane of the area's corner
    uint32_t dataSize = 0;

private:
    ptrdiff_t offsetOf(int32_t row, int32_t col, uint32_t samplePlane) const {
        return ptrdiff_t{row - area.top} * rowStep + ptrdiff_t{col - area.left} * colStep +
               static_cast<ptrdiff_t>(samplePlane - plane) * planeStep;
    }
};

}  // namespace korvo::dng
