/*
 * Builds opcodes whose parameters are already serialised: a function appends words and numbers to
 * a Parameters object in a fixed order and hands the bytes to an Opcode together with the id.
 * Nothing checks that areas, counts and value lists agree, so that is up to the caller. Version
 * and flags keep the defaults of Opcode.
 */
#include "support/dng_opcodes.h"

namespace korvo::test::opcode {
namespace {

using namespace dng;

struct Parameters : NumberWriter {
    template <class... Integer>
    Parameters& longs(Integer... values) {
        (integer(uint32_t(values), 4), ...);
        return *this;
    }
    Parameters& rect(const KorvoDngRect& r) { return longs(r.top, r.left, r.bottom, r.right); }
    Parameters& area(const Area& a) { return rect(a.rect).longs(a.plane, a.planes, a.rowPitch, a.colPitch); }
    // Wraps numbers so that the chain goes on as Parameters&, on which longs can follow.
    Parameters& doubles(const Values& values) {
        numbers(kTypeDouble, values);
        return *this;
    }
};

}  // namespace

Opcode warp(Id id, const std::vector<Values>& sets, KorvoDngPointReal64 centre) {
    Parameters parameters;
    // Writes one set per plane, and a set carries no length of its own: a single rectilinear set
    // of six gives 4 + 48 + 16 = 68 bytes.
    parameters.longs(sets.size());
    for (const Values& set : sets) parameters.doubles(set);
    return {id, parameters.doubles({centre.h, centre.v}).bytes};
}

Opcode vignette(const Values& coefficients, KorvoDngPointReal64 centre) {
    return {kFixVignetteRadial, Parameters().doubles(coefficients).doubles({centre.h, centre.v}).bytes};
}

Opcode badPixelsConstant(uint32_t constant, uint32_t bayerPhase) {
    return {kFixBadPixelsConstant, Parameters().longs(constant, bayerPhase).bytes};
}

Opcode badPixelsList(uint32_t bayerPhase, const std::vector<KorvoDngPoint>& points,
                     const std::vector<KorvoDngRect>& rects) {
    Parameters parameters;
    parameters.longs(bayerPhase, points.size(), rects.size());
    for (const KorvoDngPoint& point : points) parameters.longs(point.v, point.h);
    for (const KorvoDngRect& rect : rects) parameters.rect(rect);
    return {kFixBadPixelsList, parameters.bytes};
}

Opcode trimBounds(const KorvoDngRect& bounds) { return {kTrimBounds, Parameters().rect(bounds).bytes}; }

Opcode mapTable(const Area& area, const Values& table) {
    return {kMapTable, Parameters().area(area).longs(table.size()).numbers(kTypeShort, table).bytes};
}

// Writes the degree, not the count: three coefficients give 2. Pass at least one, as the size
// minus 1 of an empty vector wraps around.
Opcode mapPolynomial(const Area& area, const Values& coefficients) {
    return {kMapPolynomial,
            Parameters().area(area).longs(coefficients.size() - 1).doubles(coefficients).bytes};
}

Opcode gainMap(const Area& area, const GainGrid& grid) {
    Parameters parameters;
    // Rows come before columns. The gains must number points.v * points.h * planes, so 2 by 3
    // points in one plane need 6.
    parameters.area(area).longs(grid.points.v, grid.points.h);
    parameters.doubles({grid.spacing.v, grid.spacing.h, grid.origin.v, grid.origin.h}).longs(grid.planes);
    return {kGainMap, parameters.numbers(kTypeFloat, grid.gains).bytes};
}

Opcode perLine(Id id, const Area& area, const Values& values) {
    return {id, Parameters().area(area).longs(values.size()).numbers(kTypeFloat, values).bytes};
}

}  // namespace korvo::test::opcode
