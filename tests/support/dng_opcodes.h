// The opcodes of DNG, for `DngFile::opcodes`.
#pragma once

#include "dng/base/geometry.h"
#include "support/dng_writer.h"

namespace korvo::test::opcode {

enum Id : uint32_t {
    kWarpRectilinear = 1,
    kWarpFisheye,
    kFixVignetteRadial,
    kFixBadPixelsConstant,
    kFixBadPixelsList,
    kTrimBounds,
    kMapTable,
    kMapPolynomial,
    kGainMap,
    kDeltaPerRow,
    kDeltaPerColumn,
    kScalePerRow,
    kScalePerColumn
};

using Values = std::vector<double>;

struct Area {
    dng::KorvoDngRect rect;
    int plane = 0;
    int planes = 4;
    int rowPitch = 1;
    int colPitch = 1;
};

struct GainGrid {
    dng::KorvoDngPoint points;
    Values gains;  // row by row, with the planes of a point together
    int planes = 1;
    dng::KorvoDngPointReal64 spacing = {1, 1};
    dng::KorvoDngPointReal64 origin;
};

inline constexpr dng::KorvoDngPointReal64 kMiddle = {0.5, 0.5};

// One set of coefficients for each plane: six for the rectilinear warp, four for the fisheye.
Opcode warp(Id id, const std::vector<Values>& sets, dng::KorvoDngPointReal64 centre = kMiddle);
Opcode vignette(const Values& coefficients, dng::KorvoDngPointReal64 centre = kMiddle);
Opcode badPixelsConstant(uint32_t constant, uint32_t bayerPhase);
Opcode badPixelsList(uint32_t bayerPhase, const std::vector<dng::KorvoDngPoint>& points,
                     const std::vector<dng::KorvoDngRect>& rects = {});
Opcode trimBounds(const dng::KorvoDngRect& bounds);
Opcode mapTable(const Area& area, const Values& table);
Opcode mapPolynomial(const Area& area, const Values& coefficients);
Opcode gainMap(const Area& area, const GainGrid& grid);
// A delta or a scale, for each row or each column.
Opcode perLine(Id id, const Area& area, const Values& values);

}  // namespace korvo::test::opcode
