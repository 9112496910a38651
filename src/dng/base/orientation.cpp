/*
 * Keeps an orientation as a code of quarter turns plus a mirror bit, so that combining and undoing
 * are small integer sums. TIFF values are translated by table on the way in and out, and the
 * matrices are built from the flip tests.
 */
#include "dng/base/orientation.h"

#include <algorithm>
#include <array>
#include <utility>

namespace korvo::dng {
namespace {

// Indexed by code: the first four are clockwise quarter turns, the next four the same turns made
// after a mirroring.
constexpr std::array<uint32_t, 9> kTiffValueOfCode = {1, 6, 3, 8, 2, 7, 4, 5, 9};

}  // namespace

// A value not in the table, such as 0, becomes code 0, which reads back as 1.
void KorvoDngOrientation::setTIFF(uint32_t value) {
    const auto* found = std::ranges::find(kTiffValueOfCode, value);
    code_ = found == kTiffValueOfCode.end() ? 0 : static_cast<uint32_t>(found - kTiffValueOfCode.begin());
}

uint32_t KorvoDngOrientation::getTIFF() const {
    return kTiffValueOfCode[code_ < kTiffValueOfCode.size() ? code_ : 0];
}

KorvoDngOrientation KorvoDngOrientation::operator-() const {
    // Every mirrored orientation is a reflection, and so undoes itself.
    return isMirrored() ? *this : KorvoDngOrientation((0 - code_) & kTurns);
}

KorvoDngOrientation KorvoDngOrientation::operator+(const KorvoDngOrientation& next) const {
    // Seen in a mirror, the turns made so far run the other way.
    const uint32_t turns = next.isMirrored() ? next.code_ - code_ : next.code_ + code_;
    // Two mirrors cancel in the XOR. Order matters: value 6 then 2 gives 5, but 2 then 6 gives 7.
    return KorvoDngOrientation((turns & kTurns) | ((code_ ^ next.code_) & kMirror));
}

bool KorvoDngOrientation::calcForwardMatrix(uint32_t size, KorvoDngMatrix& matrix,
                                            bool horizontalFirst) const {
    matrix.setIdentity(size);
    // Maps a coordinate x to 1 - x, so 0.2 becomes 0.8; the last column holds the shift, for
    // coordinates that run from 0 to 1.
    const auto mirror = [&](uint32_t axis) {
        matrix[axis][axis] = -1;
        matrix[axis][size - 1] = 1;
    };
    if (isFlipH()) mirror(horizontalFirst ? 0 : 1);
    if (isFlipV()) mirror(horizontalFirst ? 1 : 0);
    // Swapped last, so that each row takes its mirror and shift along.
    if (isFlipD()) std::swap(matrix[0], matrix[1]);
    return isFlipH() || isFlipV() || isFlipD();
}

bool KorvoDngOrientation::calcForwardMatrix3by3(KorvoDngMatrix& matrix, bool horizontalFirst) const {
    return calcForwardMatrix(3, matrix, horizontalFirst);
}

bool KorvoDngOrientation::calcForwardMatrix4by4(KorvoDngMatrix& matrix, bool horizontalFirst) const {
    return calcForwardMatrix(4, matrix, horizontalFirst);
}

}  // namespace korvo::dng
