// Rotation of one packed plane into another.
#pragma once

#include "imaging/planes.h"

namespace korvo::imaging {

enum class Turn { By90, By180, By270 };  // clockwise

// Puts source rows [firstRow, endRow) of a plane of `size` units into their rotated places. A unit
// has 1, 2 or 4 bytes.
void rotateRows(const uint8_t* src, uint8_t* dst, Size size, int unitBytes, Turn turn, int firstRow,
                int endRow);

// Copies `size` units so that unit (x, y) lands at corner + x * unitStep + y * rowStep. The steps are in
// bytes, and those of a turn by 90, 180 or 270 degrees.
void copyTurned(ConstPlane from, Size size, int unitBytes, uint8_t* corner, ptrdiff_t unitStep,
                ptrdiff_t rowStep);

}  // namespace korvo::imaging
