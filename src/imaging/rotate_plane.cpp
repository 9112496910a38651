#include "imaging/rotate_plane.h"

#include <algorithm>
#include <cstring>

#include "foundation/arithmetic.h"
#include "simd/simd.h"

namespace korvo::imaging {
namespace {

using namespace simd;

// A quarter turn takes this many source rows at a time: few enough to stay in the cache, and enough to
// write whole cache lines.
constexpr int kBandRows = 64;

template <class Byte>
PlaneOf<Byte> upsideDown(PlaneOf<Byte> plane, int height) {
    return {plane.row(height - 1), -plane.pitch};
}

template <class Unit>
void transposeUnits(ConstPlane from, Plane to, Size size) {
    for (ptrdiff_t x = 0; x < size.width; ++x) {
        for (ptrdiff_t y = 0; y < size.height; ++y) {
            std::memcpy(to.row(x) + y * sizeof(Unit), from.row(y) + x * sizeof(Unit), sizeof(Unit));
        }
    }
}

template <class Unit>
KORVO_INLINE void transposeTile(ConstPlane from, Plane to) {
    constexpr int kTile = Vec<Unit>::kLanes;
    Vec<Unit> rows[kTile];
    for (int i = 0; i < kTile; ++i) rows[i] = as<Unit>(load(from.row(i)));
    transpose(rows);
    for (int i = 0; i < kTile; ++i) store(to.row(i), as<uint8_t>(rows[i]));
}

// Column x of the `size` units at `from` becomes row x at `to`.
template <class Unit>
void transposePlane(ConstPlane from, Plane to, Size size) {
    constexpr int kTile = Vec<Unit>::kLanes;
    constexpr ptrdiff_t kBytes = sizeof(Unit);
    const Size tiled{roundDown(size.width, kTile), roundDown(size.height, kTile)};
    for (int top = 0, bottom = 0; top < tiled.height; top = bottom) {
        bottom += std::min(kBandRows, tiled.height - top);
        for (int x = 0; x < tiled.width; x += kTile) {
            for (int y = top; y < bottom; y += kTile)
                transposeTile<Unit>(from.from(x * kBytes, y), to.from(y * kBytes, x));
        }
    }
    if (const int x = tiled.width; x < size.width) {
        transposeUnits<Unit>(from.from(x * kBytes, 0), to.from(0, x), {size.width - x, tiled.height});
    }
    if (const int y = tiled.height; y < size.height) {
        transposeUnits<Unit>(from.from(0, y), to.from(y * kBytes, 0), {size.width, size.height - y});
    }
}

// Copies `bytes` bytes, the units in reverse order.
template <class Unit>
void reverseUnits(const uint8_t* from, uint8_t* to, size_t bytes) {
    for (; bytes >= kVectorBytes; from += kVectorBytes) {
        bytes -= kVectorBytes;
        store(to + bytes, as<uint8_t>(reverse(as<Unit>(load(from)))));
    }
    for (; bytes > 0; from += sizeof(Unit)) {
        bytes -= sizeof(Unit);
        std::memcpy(to + bytes, from, sizeof(Unit));
    }
}

template <class Unit>
void rotateUnits(const uint8_t* src, uint8_t* dst, Size size, Turn turn, int firstRow, int endRow) {
    constexpr ptrdiff_t kBytes = sizeof(Unit);
    const Size strip{size.width, endRow - firstRow};
    const int rowsBelow = size.height - endRow;
    const ConstPlane from = packedPlane(src, size.width, kBytes).from(0, firstRow);
    const Plane turned = packedPlane(dst, size.height, kBytes);
    switch (turn) {
        case Turn::By90:
            return transposePlane<Unit>(upsideDown(from, strip.height), turned.from(rowsBelow * kBytes, 0),
                                        strip);
        case Turn::By180:
            return reverseUnits<Unit>(from.data, dst + rowsBelow * from.pitch, strip.area() * kBytes);
        case Turn::By270:
            return transposePlane<Unit>(from, upsideDown(turned, size.width).from(firstRow * kBytes, 0),
                                        strip);
    }
}

}  // namespace

void rotateRows(const uint8_t* src, uint8_t* dst, Size size, int unitBytes, Turn turn, int firstRow,
                int endRow) {
    if (firstRow >= endRow) return;
    const auto rotate = unitBytes == 1   ? rotateUnits<uint8_t>
                        : unitBytes == 2 ? rotateUnits<uint16_t>
                                         : rotateUnits<uint32_t>;
    rotate(src, dst, size, turn, firstRow, endRow);
}

}  // namespace korvo::imaging
