// Four-point supersampling of one plane, by a walk down its source rows.
//
// Each source row is added into the grid rows that sample it, so the target must start out as
// zeros. A sample is shifted right by 2 before it is added, so four of them cannot overflow a byte.
#pragma once

#include <korvo/imaging/row_walk.h>

#include "imaging/planes.h"
#include "imaging/strips.h"

namespace korvo::imaging {

// The four-point resizers spread a source of this many rows or more over threads.
constexpr int kFourPointThreadedRows = 1024;

inline Threads fourPointThreads(int sourceHeight) { return Threads{sourceHeight >= kFourPointThreadedRows}; }

// A plane of `source` samples mapped onto `grid` samples.
struct FourPointScale {
    Size source;
    Size grid;
    int sampleBytes;      // 1 to 4
    int64_t targetPitch;  // bytes from grid row to grid row
};

// The state of a walk at source row 0.
KorvoRowWalk startWalk(int sourceHeight);

// Moves a walk on by `rows` source rows without touching pixels.
void skipRows(KorvoRowWalk& walk, const FourPointScale& scale, int rows);

// Adds the next `rows` rows of a walk, or as many as are left, into the grid at `target`. `source` starts at
// the first.
void addRows(const KorvoRowWalk& walk, const FourPointScale& scale, int rows, ConstPlane source,
             uint8_t* target);

}  // namespace korvo::imaging
