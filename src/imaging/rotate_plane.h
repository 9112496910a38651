// Rotation of one packed plane into another.
#pragma once

#include "imaging/planes.h"

namespace korvo::imaging {

enum class Turn { By90, By180, By270 };  // clockwise

// Puts source rows [firstRow, endRow) of a plane of `size` units into their rotated places. A unit
// has 1, 2 or 4 bytes.
void rotateRows(const uint8_t* src, uint8_t* dst, Size size, int unitBytes, Turn turn, int firstRow,
                int endRow);

}  // namespace korvo::imaging
