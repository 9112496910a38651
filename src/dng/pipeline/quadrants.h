// How the pipeline uses threads: four of them, one for each quadrant of the image being written.
#pragma once

#include <array>
#include <cstddef>
#include <functional>

#include "dng/base/geometry.h"

namespace korvo::dng {

inline constexpr size_t kQuadrants = 4;

using QuadrantTask = std::function<void(const KorvoDngRect& quadrant)>;

// Top left, top right, bottom left, bottom right of an image at the origin. Some are empty if a side is 1.
std::array<KorvoDngRect, kQuadrants> quadrantsOf(const KorvoDngRect& bounds);

// Calls `task` once for each quadrant, all at the same time, and waits for them. If any throws, the error of
// the first such quadrant is rethrown here. A quadrant whose thread cannot start runs on the caller's.
void runQuadrants(const KorvoDngRect& bounds, const QuadrantTask& task);

// The same, one quadrant after the other on the calling thread, for work too small to be worth a thread.
// The quadrants are those of runQuadrants(), so that the result is the same to the bit.
void runQuadrantsHere(const KorvoDngRect& bounds, const QuadrantTask& task);

}  // namespace korvo::dng
