#include "dng/pipeline/tile_table.h"

#include <algorithm>
#include <array>

#include "dng/base/error.h"
#include "foundation/header_probes.h"

namespace korvo::dng {
namespace {

constexpr const char* kBadOffset = "KorvoDngReadImage::read 1";
constexpr const char* kBadByteCount = "KorvoDngReadImage::read 2";
constexpr const char* kBeyondSource = "KorvoDngReadImage::read 4";

// A tag with one value for each tile. The directory holds the values of a short one.
struct PerTileTag {
    uint32_t type;
    uint32_t count;
    uint64_t offset;
    const std::array<uint32_t, kMaxInlineTiles>& inlineValues;
};

// The first `tiles` values, each of which must be in `least`..`most`.
std::vector<uint32_t> readValues(KorvoDngStream& stream, const PerTileTag& tag, uint64_t tiles,
                                 uint32_t least, int64_t most, const char* failure) {
    if (tiles > tag.count) ThrowBadFormat(failure);
    const bool isInline = tag.count <= kMaxInlineTiles;
    if (!isInline) {
        stream.mPosition = tag.offset;
        stream.requireAvailable(tiles * std::max(TagTypeSize(tag.type), 1U));
    }
    std::vector<uint32_t> values(static_cast<size_t>(tiles));
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = isInline ? tag.inlineValues[i] : stream.getTagValue_UINT32(tag.type);
        if (values[i] < least || values[i] > most) ThrowBadFormat(failure);
    }
    return values;
}

// The bytes that some tile covers, each counted once however many tiles share it.
uint64_t coveredBytes(const std::vector<StoredTile>& tiles) {
    std::vector<std::pair<uint64_t, uint64_t>> extents(tiles.size());
    std::ranges::transform(tiles, extents.begin(), [](const StoredTile& tile) {
        return std::pair<uint64_t, uint64_t>{tile.offset, uint64_t{tile.offset} + tile.byteCount};
    });
    std::ranges::sort(extents);
    uint64_t covered = 0;
    uint64_t reached = 0;
    for (const auto& [start, end] : extents) {
        covered += end - std::clamp(reached, start, end);
        reached = std::max(reached, end);
    }
    return covered;
}

// Tiles may share their bytes and overhang the image, so the sum over all of them is what bounds the work,
// and only the bytes that they cover pay for it.
void requireProportion(const std::vector<StoredTile>& tiles) {
    uint64_t allowance = coveredBytes(tiles) * kMaxSamplesPerSourceByte;
    for (const StoredTile& tile : tiles) {
        const uint64_t work =
            std::max<uint64_t>(tile.piece.area.pixelCount() * tile.piece.planes, tile.byteCount);
        if (work > allowance) ThrowBadFormat(kBeyondSource);
        allowance -= work;
    }
}

}  // namespace

std::vector<StoredTile> locateTiles(const KorvoDngIFD& ifd, KorvoDngStream& stream, uint32_t planes) {
    if (ifd.mSamplesPerPixel < 1 || ifd.mSamplesPerPixel > kMaxSamplesPerPixel ||
        !isWithinPixelCap(ifd.mImageWidth, ifd.mImageLength)) {
        ThrowBadFormat("KorvoDngReadImage::read");
    }
    const bool isPlanar = ifd.mPlanarConfiguration == kPlanarSeparate;
    const uint32_t separatePlanes = isPlanar ? ifd.mSamplesPerPixel : 1;
    const uint32_t planesPerTile = isPlanar ? 1 : ifd.mSamplesPerPixel;
    const uint32_t across = ifd.getTilesAcross();
    const uint32_t down = ifd.TilesDown();
    const uint64_t count = uint64_t{across} * down * separatePlanes;

    const PerTileTag offsetTag = {ifd.mTileOffsetsType, ifd.mTileOffsetsCount, ifd.mTileOffsetsOffset,
                                  ifd.mTileOffset};
    const PerTileTag byteCountTag = {ifd.mTileByteCountsType, ifd.mTileByteCountsCount,
                                     ifd.mTileByteCountsOffset, ifd.mTileByteCount};
    const auto offsets = readValues(stream, offsetTag, count, 0, int64_t{stream.length()} - 1, kBadOffset);
    // The size of an uncompressed tile follows from its area, whatever the file says.
    const bool isCompressed = ifd.getTileByteCount(ifd.getTileArea(0, 0)) == 0;
    const auto byteCounts =
        readValues(stream, byteCountTag, isCompressed ? count : 0, 1, stream.length(), kBadByteCount);

    std::vector<StoredTile> tiles(offsets.size() / separatePlanes * std::min(separatePlanes, planes));
    for (uint32_t index = 0; index < tiles.size(); ++index) {
        const KorvoDngRect area = ifd.getTileArea(index / across % down, index % across);
        const uint64_t byteCount = isCompressed ? byteCounts[index] : ifd.getTileByteCount(area);
        if (!stream.contains(offsets[index], byteCount)) ThrowBadFormat(kBeyondSource);
        tiles[index] = {
            {area, index / across / down, planesPerTile}, offsets[index], static_cast<uint32_t>(byteCount)};
    }
    requireProportion(tiles);
    return tiles;
}

}  // namespace korvo::dng
