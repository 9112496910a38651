/*
 * Copies the units of a packed plane to their places after a turn. rotateRows expresses the turn
 * of a range of rows as a destination corner and two byte steps, and copyTurned chooses the code
 * for the unit size. From the steps, turnUnits then tells a half turn, which writes rows in
 * reverse, from the quarter turns, which are transpositions with either the source or the
 * destination walked from its last row upwards. Source and destination must not overlap, as units
 * are written while others are still unread.
 */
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

// Changes only the view: row 0 is now the last row, and the negative pitch leads back up from
// there.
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

// Reads and writes a full square of kTile by kTile units, so both planes need that much room.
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
    // Whole tiles first, then the columns and rows left over. With 4 lanes, 10 x 7 units split
    // into 8 x 4 in tiles, 2 x 4 on the right and 10 x 3 below.
    const Size tiled{roundDown(size.width, kTile), roundDown(size.height, kTile)};
    for (int top = 0, bottom = 0; top < tiled.height; top = bottom) {
        bottom += std::min(kBandRows, tiled.height - top);
        for (int x = 0; x < tiled.width; x += kTile) {
            for (int y = top; y < bottom; y += kTile) {
                transposeTile<Unit>(from.from(x * kBytes, y), to.from(y * kBytes, x));
            }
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
    // What is left to copy is also the offset to write at: three 4-byte units go to offsets 8, 4
    // and 0.
    for (; bytes > 0; from += sizeof(Unit)) {
        bytes -= sizeof(Unit);
        std::memcpy(to + bytes, from, sizeof(Unit));
    }
}

template <class Unit>
void turnUnits(ConstPlane from, Size size, uint8_t* corner, ptrdiff_t unitStep, ptrdiff_t rowStep) {
    constexpr ptrdiff_t kBytes = sizeof(Unit);
    // Also true for a 270-degree turn of a plane one row high, where reversing that single row is
    // the right result.
    if (unitStep == -kBytes) {
        const Plane to{corner + (size.width - 1) * unitStep, rowStep};
        for (int y = 0; y < size.height; ++y) reverseUnits<Unit>(from.row(y), to.row(y), size.width * kBytes);
    } else if (rowStep == -kBytes) {
        // The steps run right to left along a destination row, so the source is flipped and the
        // corner moved to the leftmost unit.
        transposePlane<Unit>(upsideDown(from, size.height), {corner + (size.height - 1) * rowStep, unitStep},
                             size);
    } else {
        transposePlane<Unit>(from, {corner, unitStep}, size);
    }
}

}  // namespace

void copyTurned(ConstPlane from, Size size, int unitBytes, uint8_t* corner, ptrdiff_t unitStep,
                ptrdiff_t rowStep) {
    if (size.empty()) return;
    const auto turn = unitBytes == 1   ? turnUnits<uint8_t>
                      : unitBytes == 2 ? turnUnits<uint16_t>
                                       : turnUnits<uint32_t>;
    turn(from, size, corner, unitStep, rowStep);
}

void rotateRows(const uint8_t* src, uint8_t* dst, Size size, int unitBytes, Turn turn, int firstRow,
                int endRow) {
    const Size strip{size.width, endRow - firstRow};
    if (strip.empty()) return;
    const ConstPlane from = packedPlane(src, size.width, unitBytes).from(0, firstRow);
    const Plane to = packedPlane(dst, turn == Turn::By180 ? size.width : size.height, unitBytes);
    // The corner is where the strip's first unit lands. For 3 x 2 units turned by 90 degrees, row
    // 0 has one row below it and goes to column 1, and row 1 goes to column 0.
    const ptrdiff_t unit = unitBytes, right = size.width - 1, rowsBelow = size.height - 1 - firstRow;
    switch (turn) {
        case Turn::By90:
            return copyTurned(from, strip, unitBytes, to.data + rowsBelow * unit, to.pitch, -unit);
        case Turn::By180:
            return copyTurned(from, strip, unitBytes, to.row(rowsBelow) + right * unit, -unit, -to.pitch);
        case Turn::By270:
            return copyTurned(from, strip, unitBytes, to.row(right) + firstRow * unit, -to.pitch, unit);
    }
}

}  // namespace korvo::imaging
