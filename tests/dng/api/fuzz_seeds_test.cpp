// Small files that declare far more work than their size: the starting points from which the fuzz targets
// find work and memory that trust what a file declares. The tests check that the files still declare it.
#include "dng/api/fixtures.h"
#include "support/failure_injection.h"

namespace korvo::test {
namespace {

struct SharedTiles {
    uint32_t compression;
    int tileSide;
    int across;  // and down
    bool pastPixelCap = false;
};

uint32_t readNumber(ByteSpan file, size_t at, size_t size, bool bigEndian) {
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) value |= uint32_t{file[at + i]} << 8 * (bigEndian ? size - 1 - i : i);
    return value;
}

void writeNumber(Bytes& file, size_t at, size_t size, uint32_t value, bool bigEndian) {
    for (size_t i = 0; i < size; ++i) file[at + i] = uint8_t(value >> 8 * (bigEndian ? size - 1 - i : i));
}

// A picture of across x across tiles, written as one tile whose offset and byte count the directory then
// repeats for all of them.
Bytes sharedTiles(const SharedTiles& shape) {
    const int side = shape.tileSide * shape.across;
    DngFile dng = {
        .raw = makeSamples(shape.tileSide, shape.tileSide, 1, [](int, int, int) { return 0; }),
        .storage = {
            .compression = shape.compression, .tileWidth = shape.tileSide, .tileLength = shape.tileSide}};
    dng.rawTags.set(tag::kImageWidth, dng::kTypeLong, {double(side)});
    dng.rawTags.set(tag::kImageLength, dng::kTypeLong, {double(side)});
    dng.rawTags.set(tag::kDefaultCropSize, dng::kTypeLong, {double(side), double(side)});
    Bytes file = dng.write();

    constexpr size_t kEntrySize = 12, kCountSize = 2;
    const bool bigEndian = file[0] == 'M';
    const size_t directory = readNumber(file, 4, 4, bigEndian);
    const auto tiles = static_cast<uint32_t>(shape.across * shape.across);
    for (uint32_t i = 0; i < readNumber(file, directory, kCountSize, bigEndian); ++i) {
        const size_t entry = directory + kCountSize + i * kEntrySize;
        const uint32_t code = readNumber(file, entry, 2, bigEndian);
        if (code != tag::kTileOffsets && code != tag::kTileByteCounts) continue;
        const size_t valueSize = dng::TagTypeSize(readNumber(file, entry + 2, 2, bigEndian));
        const uint32_t value = readNumber(file, entry + 8, valueSize, bigEndian);
        const size_t values = file.size();
        file.resize(values + size_t{4} * tiles);
        for (uint32_t tile = 0; tile < tiles; ++tile)
            writeNumber(file, values + 4 * tile, 4, value, bigEndian);
        writeNumber(file, entry + 2, 2, dng::kTypeLong, bigEndian);
        writeNumber(file, entry + 4, 4, tiles, bigEndian);
        writeNumber(file, entry + 8, 4, static_cast<uint32_t>(values), bigEndian);
    }
    return file;
}

TEST(FuzzSeeds, ManyTilesShareTheBytesOfOne) {
    // Few enough tiles that a decode which trusts them still ends within a fuzz target's time limit.
    const SharedTiles shapes[] = {
        {dng::kCompressionNone, 16, 64},
        {dng::kCompressionDeflate, 128, 8},
        {dng::kCompressionDeflate, 256, 64, true},  // 16384 pixels a side
    };
    for (const SharedTiles& shape : shapes) {
        SCOPED_TRACE(shape.tileSide);
        const Bytes file = sharedTiles(shape);
        for (const char* target : {"dng_decode", "dng_region", "dng_metadata"}) saveFuzzSeed(target, file);
        DngMetaDataSummary summary{};
        // Callers size their pictures by the summary, so none is given past the pixel cap.
        const int parsed = KDngParseMetaDataBA(charsOf(file), sizeOf(file), &summary);
        if (shape.pastPixelCap) {
            EXPECT_EQ(parsed, 0);
            continue;
        }
        ASSERT_EQ(parsed, 1);
        EXPECT_EQ(summary.width, shape.tileSide * shape.across);
        EXPECT_EQ(summary.height, shape.tileSide * shape.across);
    }
}

// Opcodes are cheap to store and dear to run, however little of the picture they select.
TEST(FuzzSeeds, ManyOpcodesThatMissThePicture) {
    // Near the most that the list is allowed, and small enough for a fuzz target's inputs.
    DngFile dng = sampleDng(64, 64);
    dng.opcodes[1] = std::vector(800, opcode::mapPolynomial({{100, 100, 101, 101}}, {0.1, 0.5}));
    const Bytes file = dng.write();
    for (const char* target : {"dng_decode", "dng_region"}) saveFuzzSeed(target, file);

    const size_t before = threadsStarted();
    EXPECT_EQ(develop(file).pixels, develop(sampleDng(64, 64)).pixels);
    const Regions regions(file);
    ASSERT_EQ(regions.result, KORVO_DNG_OK);
    regions.pixels({8, 8, 24, 24});
    // The stages of each decode start theirs, and none of the opcodes does.
    EXPECT_LT(threadsStarted() - before, 100U);
}

}  // namespace
}  // namespace korvo::test
