// The white of the profile connection space, which both the tag parsers and the colour code refer to.
#pragma once

namespace korvo::dng {

// A CIE 1931 chromaticity. (0, 0) stands for "not given".
struct KorvoDngXYCoord {
    double x = 0;
    double y = 0;

    bool isValid() const { return x > 0 && y > 0; }
    bool operator==(const KorvoDngXYCoord&) const = default;
};

// D50.
constexpr KorvoDngXYCoord PCStoXY() { return {0.3457, 0.3585}; }

}  // namespace korvo::dng
