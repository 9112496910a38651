/*
 * Reads which rows, columns and planes an opcode touches, and cuts that down to the quadrant in
 * hand. getData refuses or trims values that would upset the later arithmetic, so the pitches it
 * leaves can serve as divisors. processArea narrows a copy of the spec and passes it, with a view
 * of the image, to the opcode's processSelection. getOverlap keeps the cut on the grid of the
 * whole area, so quadrants agree on what is selected.
 */
#include "dng/opcodes/area_spec.h"

#include <algorithm>
#include <utility>

#include "dng/base/error.h"
#include "dng/base/safe_math.h"

namespace korvo::dng {
namespace {

// Narrows `begin`..`end` so that its first and last positions lie on the grid that starts at `origin`.
std::pair<int32_t, int32_t> onGrid(int64_t begin, int64_t end, int64_t origin, int64_t pitch) {
    // With origin 10 and pitch 4, 15..25 becomes 18..23, which selects 18 and 22. 15..17 holds no
    // grid position and comes out reversed, as 18..15.
    const int64_t first = begin + phaseOf(origin - begin, pitch);
    const int64_t last = end - 1 - phaseOf(end - 1 - origin, pitch);
    return {saturateToInt32(first), saturateToInt32(last + 1)};
}

}  // namespace

void KorvoDngAreaSpec::getData(KorvoDngStream& stream) {
    area = readRect(stream);
    for (uint32_t* field : {&plane, &planes, &rowPitch, &colPitch}) *field = stream.get_UINT32();

    if (planes == 0) ThrowBadFormat("KorvoDngAreaSpec::getData 1");
    if (rowPitch == 0 || colPitch == 0) ThrowBadFormat("KorvoDngAreaSpec::getData 2");
    if (area.isEmpty()) ThrowBadFormat("KorvoDngAreaSpec::getData 3");
    KorvoDngPoint size;
    // The distance between two valid corners can exceed int32_t, and is refused before height()
    // and width() are used.
    if (!SafeInt32Sub(area.bottom, area.top, &size.v) || !SafeInt32Sub(area.right, area.left, &size.h)) {
        ThrowBadFormat("KorvoDngAreaSpec::getData 4");
    }
    // A pitch beyond the area selects just its first row or column, and still does once trimmed.
    rowPitch = std::min(rowPitch, area.height());
    colPitch = std::min(colPitch, area.width());
}

KorvoDngRect KorvoDngAreaSpec::getOverlap(const KorvoDngRect& tile) const {
    if (area.isEmpty()) return tile;
    const KorvoDngRect both = area & tile;
    if (both.isEmpty()) return {};
    const auto [top, bottom] = onGrid(both.top, both.bottom, area.top, rowPitch);
    const auto [left, right] = onGrid(both.left, both.right, area.left, colPitch);
    return KorvoDngRect{top, left, bottom, right} & both;
}

AreaOpcode::AreaOpcode(OpcodeId id, KorvoDngStream& stream)
    : KorvoDngInplaceOpcode(id, stream), paramBytes_(stream.get_UINT32()) {
    mAreaSpec.getData(stream);
}

// Skipped columns count too: a gain map is walked across them.
uint64_t AreaOpcode::workOn(const KorvoDngRect& bounds) const {
    const KorvoDngRect overlap = mAreaSpec.getOverlap(bounds);
    return uint64_t{SafeUint32DivideUp(overlap.height(), mAreaSpec.rowPitch)} * overlap.width();
}

void AreaOpcode::processArea(const StageContext& context, KorvoDngImage& image,
                             const KorvoDngRect& quadrant) const {
    KorvoDngAreaSpec spec = mAreaSpec;
    spec.area = mAreaSpec.getOverlap(quadrant.movedBy(context.stageOrigin(mStage)));
    if (spec.area.isEmpty() || spec.plane >= image.planes) return;
    // The subtraction cannot wrap, since a first plane outside the image has already returned.
    spec.planes = std::min(spec.planes, image.planes - spec.plane);
    spec.rowPitch = std::min(spec.rowPitch, spec.area.height());
    spec.colPitch = std::min(spec.colPitch, spec.area.width());
    // The overlap starts on a selected row, so rounding up gives the count: 5 rows at pitch 4 hold
    // 2 selected ones.
    processSelection({placedView(context, image), spec, SafeUint32DivideUp(spec.area.height(), spec.rowPitch),
                      SafeUint32DivideUp(spec.area.width(), spec.colPitch)});
}

}  // namespace korvo::dng
