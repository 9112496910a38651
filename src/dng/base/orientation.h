// An image orientation in a form that can be inverted and composed.
#pragma once

#include <cstdint>

#include "dng/base/matrix.h"

namespace korvo::dng {

class KorvoDngOrientation {
public:
    KorvoDngOrientation() = default;
    explicit KorvoDngOrientation(uint32_t code) : code_(code) {}

    // Bits 0-1 count quarter turns and bit 2 marks a mirror. Code 8 is TIFF's "unknown" (9): no flips.
    uint32_t code() const { return code_; }

    // To and from the values of the TIFF Orientation tag; anything undefined counts as upright.
    void setTIFF(uint32_t value);
    uint32_t getTIFF() const;

    // The orientation as up to three flips, in the order horizontal, vertical, diagonal (a transpose).
    bool isFlipH() const { return isMirrored() != ((code_ & kHalfTurn) != 0); }
    bool isFlipV() const { return isFlipD() != ((code_ & kHalfTurn) != 0); }
    bool isFlipD() const { return (code_ & kQuarterTurn) != 0; }

    // The inverse, and this orientation followed by `next`.
    KorvoDngOrientation operator-() const;
    KorvoDngOrientation operator+(const KorvoDngOrientation& next) const;
    bool operator==(const KorvoDngOrientation&) const = default;

    // The transform of homogeneous image coordinates in 0..1; the larger form passes a third coordinate
    // through. Returns whether the orientation flips anything.
    bool calcForwardMatrix3by3(KorvoDngMatrix& matrix, bool horizontalFirst) const;
    bool calcForwardMatrix4by4(KorvoDngMatrix& matrix, bool horizontalFirst) const;

private:
    static constexpr uint32_t kQuarterTurn = 1;
    static constexpr uint32_t kHalfTurn = 2;
    static constexpr uint32_t kTurns = kQuarterTurn | kHalfTurn;
    static constexpr uint32_t kMirror = 4;

    bool isMirrored() const { return (code_ & kMirror) != 0; }
    bool calcForwardMatrix(uint32_t size, KorvoDngMatrix& matrix, bool horizontalFirst) const;

    uint32_t code_ = 0;
};

}  // namespace korvo::dng
