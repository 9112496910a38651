/*
 * Repairs bad samples in images of one 16-bit plane; others are only copied. One opcode knows the
 * bad samples by a marker value, the other by a list of points and rectangles. The first reads the
 * source and writes to the copy, so the order of its repairs does not matter. The second works
 * inside the copy, points before rectangles, and picks its method by the defect's shape and by how
 * near other defects or the image edge are.
 */
#include "dng/opcodes/bad_pixels.h"

#include <utility>

#include "dng/base/error.h"
#include "dng/opcodes/bayer_repair.h"

namespace korvo::dng {
namespace {

bool isBayerImage(const KorvoDngImage& image) { return image.planes == 1 && image.pixelType == kTypeShort; }

// Saturates, and so stays outside the image, at the end of the coordinate range.
KorvoDngPoint operator+(const KorvoDngPoint& point, const KorvoDngPoint& offset) {
    return {saturateToInt32(int64_t{point.v} + offset.v), saturateToInt32(int64_t{point.h} + offset.h)};
}

}  // namespace

KorvoDngOpcodeFixBadPixelsConstant::KorvoDngOpcodeFixBadPixelsConstant(KorvoDngStream& stream)
    : KorvoDngFilterOpcode(OpcodeId::FixBadPixelsConstant, stream) {
    if (stream.get_UINT32() != sizeof mConstant + sizeof mBayerPhase) {
        ThrowBadFormat("KorvoDngOpcodeFixBadPixelsConstant::KorvoDngOpcodeFixBadPixelsConstant");
    }
    mConstant = stream.get_UINT32();
    mBayerPhase = stream.get_UINT32();
}

void KorvoDngOpcodeFixBadPixelsConstant::processArea(const StageContext& context, const KorvoDngImage& src,
                                                     KorvoDngImage& dst) const {
    // The copy comes first, since the loop below rewrites just the marked samples.
    dst.doPutBuffer(src.view);
    if (!isBayerImage(src)) return;
    const KorvoDngPixelBuffer from = placedView(context, src);
    const KorvoDngPixelBuffer to = placedView(context, dst);
    for (int32_t row = to.area.top; row < to.area.bottom; ++row) {
        uint16_t* sample = to.at<uint16_t>(row, to.area.left);
        for (int32_t col = to.area.left; col < to.area.right; ++col, ++sample) {
            // Neighbours are read from the source, where samples already repaired in the copy
            // still carry the marker and are passed over.
            if (*sample == static_cast<uint16_t>(mConstant)) *sample = repaired(from, {row, col});
        }
    }
}

// The mean of the nearest pixels of the same colour that are not marked themselves.
uint16_t KorvoDngOpcodeFixBadPixelsConstant::repaired(const KorvoDngPixelBuffer& src,
                                                      const KorvoDngPoint& point) const {
    const BayerSite site(src, point, mBayerPhase);
    const auto marker = static_cast<uint16_t>(mConstant);
    Mean mean;
    // Offsets are taken by value because those of a green site may change below. Only the first
    // ring is tried.
    for (KorvoDngPoint offset : ringsOf(site, kPointReach).front()) {
        // A green site mirrors an offset that would leave the image: at row 0, a step of -1
        // becomes 1. A changed sign keeps the parity of row and column, and with it the colour. At
        // other sites such offsets are dropped.
        if (site.isGreen()) {
            if (!src.area.contains({point.v + offset.v, point.h})) offset.v = -offset.v;
            if (!src.area.contains({point.v, point.h + offset.h})) offset.h = -offset.h;
        }
        // The bounds test has to stay in front, as it guards the read.
        if (src.area.contains(point + offset) && site[offset] != marker) mean.add(site[offset]);
    }
    // Without a usable neighbour the marker stays in place.
    return mean.isEmpty() ? marker : static_cast<uint16_t>(mean.value());
}

KorvoDngOpcodeFixBadPixelList::KorvoDngOpcodeFixBadPixelList(KorvoDngStream& stream)
    : KorvoDngFilterOpcode(OpcodeId::FixBadPixelsList, stream) {
    constexpr uint64_t kHeaderBytes = 12;
    constexpr uint64_t kPointBytes = 8;
    constexpr uint64_t kRectBytes = 16;
    const uint32_t paramBytes = stream.get_UINT32();
    mBayerPhase = stream.get_UINT32();
    const uint32_t points = stream.get_UINT32();
    const uint32_t rects = stream.get_UINT32();
    // The sum is taken in 64 bits, where no count can wrap it, and must match the stated size
    // before any entry is read: 2 points and 1 rectangle make 12 + 16 + 16 = 44.
    if (paramBytes != kHeaderBytes + points * kPointBytes + rects * kRectBytes) {
        ThrowBadFormat("KorvoDngOpcodeFixBadPixelList::KorvoDngOpcodeFixBadPixelList");
    }
    for (uint32_t i = 0; i < points; ++i) mList.addPoint(readPoint(stream));
    for (uint32_t i = 0; i < rects; ++i) mList.addRect(readRect(stream));
    mList.sort();
}

KorvoDngOpcodeFixBadPixelList::KorvoDngOpcodeFixBadPixelList(KorvoDngBadPixelList list, uint32_t bayerPhase)
    : KorvoDngFilterOpcode(OpcodeId::FixBadPixelsList), mBayerPhase(bayerPhase), mList(std::move(list)) {
    // The caller's list may come in any order, but the searches for points need it sorted.
    mList.sort();
}

void KorvoDngOpcodeFixBadPixelList::processArea(const StageContext& context, const KorvoDngImage& src,
                                                KorvoDngImage& dst) const {
    dst.view.copyBuffer(src.view);
    if (!isBayerImage(src)) return;
    const KorvoDngPixelBuffer buffer = placedView(context, dst);
    // Points go first: the repair of a rectangle shuns samples under any rectangle but accepts
    // listed points, which should hold their new values by then. After a cancel the remaining
    // defects stay as copied.
    for (uint32_t i = 0; i < mList.mPoints.size() && !context.cancel.isSet(); ++i) fixPoint(buffer, i);
    for (uint32_t i = 0; i < mList.mRects.size() && !context.cancel.isSet(); ++i) fixRect(buffer, i);
}

// Rectangles may lie on top of each other, and every repair searches all of them.
uint64_t KorvoDngOpcodeFixBadPixelList::workOn(const KorvoDngRect& bounds) const {
    const uint64_t search = mList.mRects.size();
    // A point inside `bounds` adds one search over the rectangles, and a rectangle adds a search
    // and its pixels inside. For 100 pixels, 1 point and 2 rectangles, of which one lies outside
    // and the other has 10 pixels inside, that is 100 + 2 + (2 + 10) = 114.
    uint64_t work = bounds.pixelCount();
    for (const KorvoDngPoint& point : mList.mPoints) {
        if (bounds.contains(point)) work += search;
    }
    for (const KorvoDngRect& rect : mList.mRects) {
        if (const uint64_t pixels = (rect & bounds).pixelCount()) work += search + pixels;
    }
    return work;
}

void KorvoDngOpcodeFixBadPixelList::fixPoint(const KorvoDngPixelBuffer& buffer, uint32_t index) const {
    const KorvoDngPoint& point = mList.mPoints[index];
    // The estimate for a lone point is kept for those with kPointReach pixels of image on every
    // side and no other defect that near. Points closer to the edge or in company go through the
    // rings, and points outside the buffer are ignored.
    if (buffer.area.grownBy(-kPointReach).contains(point) && mList.isPointIsolated(index, kPointReach)) {
        FixIsolatedPixel(buffer, point);
    } else if (buffer.area.contains(point)) {
        FixClusteredPixel(buffer, index);
    }
}

void KorvoDngOpcodeFixBadPixelList::fixRect(const KorvoDngPixelBuffer& buffer, uint32_t index) const {
    const KorvoDngRect& rect = mList.mRects[index];
    const KorvoDngRect inside = rect & buffer.area;
    if (inside.isEmpty()) return;
    // Isolation and shape are judged on the whole rectangle and not on the part inside the buffer:
    // one that is two columns wide, cut to one by the image edge, is still repaired as a cluster.
    const bool isIsolated = mList.isRectIsolated(index, kLineReach);
    if (isIsolated && rect.width() == 1) {
        FixSingleColumn(buffer, inside);
    } else if (isIsolated && rect.height() == 1) {
        FixSingleRow(buffer, inside);
    } else {
        FixClusteredRect(buffer, inside);
    }
}

void KorvoDngOpcodeFixBadPixelList::FixIsolatedPixel(const KorvoDngPixelBuffer& buffer,
                                                     const KorvoDngPoint& point) const {
    const BayerSite site(buffer, point, mBayerPhase);
    site.set(estimateIsolatedPixel(site));
}

void KorvoDngOpcodeFixBadPixelList::FixClusteredPixel(const KorvoDngPixelBuffer& buffer,
                                                      uint32_t index) const {
    const KorvoDngPoint& point = mList.mPoints[index];
    const BayerSite site(buffer, point, mBayerPhase);
    const auto isGood = [&](const KorvoDngPoint& offset) {
        // Passing `index` rules out all listed points, including those repaired earlier, so the
        // result does not depend on their order.
        return mList.isPointValid(point + offset, buffer.area, index);
    };
    // If the rings give no estimate, the pixel keeps its value.
    if (const auto estimate = estimateFromRings(site, ringsOf(site, kPointReach), isGood))
        site.set(*estimate);
}

void KorvoDngOpcodeFixBadPixelList::FixClusteredRect(const KorvoDngPixelBuffer& buffer,
                                                     const KorvoDngRect& badRect) const {
    // The rings are asked for with the same reach, so the window covers the pixels they need.
    // Offsets that leave the image also leave the window, and count as unusable.
    const RectCoverage coverage(mList.mRects, badRect.grownBy(kLineReach) & buffer.area);
    // Pixels deeper inside than the reach have only bad samples around them, so they are skipped
    // and keep their values. With a reach of 2, a 10 x 10 rectangle would have its middle 6 x 6
    // left out.
    const KorvoDngRect outOfReach = badRect.grownBy(-kLineReach);
    for (int32_t row = badRect.top; row < badRect.bottom; ++row) {
        for (int32_t col = badRect.left; col < badRect.right; ++col) {
            const KorvoDngPoint point = {row, col};
            if (outOfReach.contains(point)) continue;
            const BayerSite site(buffer, point, mBayerPhase);
            const auto isGood = [&](const KorvoDngPoint& offset) {
                return coverage.isUncovered(point + offset);
            };
            if (const auto estimate = estimateFromRings(site, ringsOf(site, kLineReach), isGood))
                site.set(*estimate);
        }
    }
}

// The rings serve those pixels of a line that are too near the edge for the better estimate.
void KorvoDngOpcodeFixBadPixelList::FixSingleColumn(const KorvoDngPixelBuffer& buffer,
                                                    const KorvoDngRect& badRect) const {
    FixClusteredRect(buffer, badRect);
    // Has to run second, so that its estimates replace those from the rings.
    refineColumn(buffer, badRect);
}

void KorvoDngOpcodeFixBadPixelList::FixSingleRow(const KorvoDngPixelBuffer& buffer,
                                                 const KorvoDngRect& badRect) const {
    FixClusteredRect(buffer, badRect);
    // With the view and the rectangle both transposed, the row is refined as a column.
    refineColumn(buffer.transposed(), badRect.transposed());
}

void KorvoDngOpcodeFixBadPixelList::refineColumn(const KorvoDngPixelBuffer& buffer,
                                                 const KorvoDngRect& column) const {
    // A column nearer than kLineReach to the left or right edge leaves nothing here, and one that
    // runs to the top or bottom loses its ends. Those pixels keep what the rings gave them.
    const KorvoDngRect inner = column & buffer.area.grownBy(-kLineReach);
    for (int32_t row = inner.top; row < inner.bottom; ++row) {
        const BayerSite site(buffer, {row, inner.left}, mBayerPhase);
        site.set(estimateInBadColumn(site));
    }
}

}  // namespace korvo::dng
