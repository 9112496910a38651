// Whites: as chromaticities, as XYZ, as colour temperatures, and the adaptation from one to another.
#pragma once

#include "dng/base/matrix.h"
#include "dng/base/pcs.h"

namespace korvo::dng {

// Black, which has no chromaticity, gives the PCS white.
KorvoDngXYCoord XYZtoXY(const KorvoDngVector3& xyz);
// At Y = 1. An impossible chromaticity is first moved to a possible one.
KorvoDngVector3 XYtoXYZ(const KorvoDngXYCoord& coord);
KorvoDngVector3 PCStoXYZ();

// Adapts XYZ seen under white1 to XYZ under white2, by the Bradford transform.
KorvoDngMatrix3x3 MapWhiteMatrix(const KorvoDngXYCoord& white1, const KorvoDngXYCoord& white2);

// A white as the nearest black body and its distance from that, by Robertson's method.
struct KorvoDngTemperature {
    void set_xy_coord(const KorvoDngXYCoord& white);
    KorvoDngXYCoord get_xy_coord() const;

    double temperature = 0;  // kelvin
    double tint = 0;
};

// The share, 0..1, of the calibration at `low` kelvin in a blend with the one at `high` kelvin for `white`.
double weightOfLowerTemperature(const KorvoDngXYCoord& white, double low, double high);

}  // namespace korvo::dng
