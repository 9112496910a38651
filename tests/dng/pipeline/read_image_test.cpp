#include "dng/pipeline/read_image.h"

#include "dng/container/container.h"
#include "dng/pipeline/byte_codes.h"
#include "korvo/convenience.h"
#include "support/dng_images.h"
#include "support/failure_injection.h"
#include "support/guarded_buffer.h"
#include "support/log_capture.h"

namespace korvo::dng {
namespace {

using namespace test;

KorvoDngStream streamOver(ByteSpan bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size())};
}

// The samples of the first directory.
RawSamples read(const Bytes& file) {
    const GuardedBuffer guarded(file);
    KorvoDngContainer container(std::make_unique<KorvoDngStream>(streamOver(guarded)));
    EXPECT_TRUE(container.parse());
    container.postParse();
    return toSamples(*readStoredImage(container.mIfdList.front(), *container.mStream));
}

// dcraw gives the active area only.
RawSamples samplesByDcraw(const std::string& path) {
    const Bytes pgm = run("dcraw -D -4 -t 0 -c '" + path + "'");
    int width = 0, height = 0;
    EXPECT_EQ(std::sscanf(toText(pgm).c_str(), "P5 %d %d", &width, &height), 2);
    size_t next = pgm.size() - size_t(2) * width * height;
    return makeSamples(width, height, 1, [&](int, int, int) {
        next += 2;
        return pgm[next - 2] << 8 | pgm[next - 1];
    });
}

DngFile fileOf(const RawSamples& raw, const Storage& storage) {
    return {.raw = raw, .storage = storage, .cfa = raw.planes == 1 ? kRggb : CfaRows{}};
}

// Reads the coding back in both byte orders, with one plane and three, and cut up in every way.
void expectRoundTrips(Storage coding, const std::function<RawSamples(int planes)>& makeRaw) {
    const Storage layouts[] = {{},
                               {.tileLength = 1},
                               {.tileLength = 8, .rowInterleave = 3},
                               {.tileWidth = 16, .tileLength = 16},
                               {.tileWidth = 8, .tileLength = 20, .planarConfiguration = kPlanarSeparate}};
    for (const int planes : {1, 3}) {
        const RawSamples raw = makeRaw(planes);
        for (const Storage& layout : layouts) {
            for (const bool bigEndian : {false, true}) {
                Storage storage = {
                    coding.bits,         coding.isFloat,   bigEndian,         coding.compression,
                    coding.predictor,    layout.tileWidth, layout.tileLength, layout.planarConfiguration,
                    layout.rowInterleave};
                EXPECT_TRUE(sameSamples(read(fileOf(raw, storage).write()), raw))
                    << coding.bits << " bits, predictor " << coding.predictor << ", " << planes
                    << " planes, layout " << &layout - layouts << ", big-endian " << bigEndian;
            }
        }
    }
    coding.tileWidth = coding.tileLength = 8;
    saveFuzzSeed("dng_decode", fileOf(crop(makeRaw(1), {0, 0, 10, 12}), coding).write());
}

// An odd width, and enough rows for their offsets not to be held in the directory.
constexpr int kWidth = 21;
constexpr int kHeight = 35;

TEST(DngReadImage, UncompressedIntegersOfEveryDepth) {
    for (const int bits : {8, 9, 10, 12, 14, 15, 16, 17, 24, 31, 32}) {
        expectRoundTrips({.bits = bits},
                         [=](int planes) { return randomSamples(kWidth, kHeight, planes, bits); });
    }
    const RawSamples raw = randomSamples(kWidth, kHeight, 3, 12);
    EXPECT_TRUE(sameSamples(
        read(fileOf(raw, {.bits = 12, .planarConfiguration = kPlanarRowInterleaved}).write()), raw));
}

TEST(DngReadImage, DeflatedIntegersWithEveryPredictor) {
    for (const int bits : {8, 16, 32}) {
        for (const int predictor : {1, 2, 34892, 34893}) {
            expectRoundTrips({.bits = bits, .compression = kCompressionDeflate, .predictor = predictor},
                             [=](int planes) { return randomSamples(kWidth, kHeight, planes, bits); });
        }
    }
}

TEST(DngReadImage, FloatsOfEveryWidthWithEveryPredictor) {
    for (const auto& [bits, precision] : {std::pair{16, 11}, {24, 17}, {32, 24}}) {
        const auto makeRaw = [precision = precision](int planes) {
            RawSamples raw = randomSamples(kWidth, kHeight, planes, precision);
            for (double& value : raw.values) value = std::ldexp(value, -precision) - 0.25;
            return raw;
        };
        expectRoundTrips({.bits = bits, .isFloat = true}, makeRaw);
        for (const int predictor : {1, 3, 34894, 34895}) {
            expectRoundTrips(
                {.bits = bits, .isFloat = true, .compression = kCompressionDeflate, .predictor = predictor},
                makeRaw);
        }
    }
}

TEST(DngReadImage, OneLongStripIsReadInPieces) {
    DngFile file = fileOf(randomSamples(700, 201, 1, 14), {.bits = 14});
    file.rawTags.set(tag::kRowsPerStrip, kTypeLong, {UINT32_MAX});
    for (const double blockRows : {0, 1, 7, 1000}) {
        file.rawTags.set(tag::kSubTileBlockSize, kTypeShort, {blockRows, 1});
        EXPECT_TRUE(sameSamples(read(file.write()), file.raw)) << blockRows;
    }
}

// The writer of the fixtures could share a misreading of the format with the reader.
TEST(DngReadImage, AgreesWithOtherPrograms) {
    for (const int bits : {10, 12, 14, 16}) {
        const Bytes file = fileOf(randomSamples(48, 30, 1, bits), {.bits = bits}).write();
        EXPECT_TRUE(sameSamples(read(file), samplesByDcraw(TempFile(file).path()))) << bits;
    }

    const RawSamples raw = randomSamples(40, 37);
    for (const auto& [isFloat, options] :
         {std::pair{false, "-B -c zip:2 -t -w 16 -l 16"}, {true, "-c zip:3 -r 5"}}) {
        const Storage storage = {.bits = isFloat ? 32 : 16, .isFloat = isFloat};
        const TempFile plain(
            writeTiff({imageDirectory(raw, storage, kSubFileMainImage, kPhotometricBlackIsZero)}));
        const TempFile deflated;
        run(std::string("tiffcp ") + options + " " + plain.path() + " " + deflated.path());
        EXPECT_TRUE(sameSamples(read(deflated.read()), raw)) << options;
    }
}

TEST(DngReadImage, AgreesWithDcrawOnTheMosaicsOfRealCameras) {
    for (const std::string& path : corpusFiles("dng")) {
        KorvoDngContainer container(std::make_unique<KorvoDngStream>(path));
        ASSERT_TRUE(container.parse());
        container.postParse();
        const KorvoDngIFD& ifd = container.mainIfd();
        const bool isPlainMosaic = ifd.mCompression == kCompressionNone && ifd.mSamplesPerPixel == 1 &&
                                   ifd.mLinearizationTableCount == 0;
        if (!isPlainMosaic) continue;
        const RawSamples stored = toSamples(*readStoredImage(ifd, *container.mStream));
        EXPECT_TRUE(sameSamples(crop(stored, ifd.mActiveArea), samplesByDcraw(path))) << path;
    }
}

TEST(DngReadImage, JpegTilesEqualTheLibrarysOwnDecodeOfEach) {
    for (const int planes : {1, 3}) {
        const Picture scene = samplePicture(kWidth, kHeight, planes);
        const RawSamples raw =
            makeSamples(kWidth, kHeight, planes, [&](int x, int y, int p) { return scene.at(x, y)[p]; });
        const Storage storage = {
            .bits = 8, .compression = kCompressionLossyJpeg, .tileWidth = 16, .tileLength = 24};
        const TiffDirectory directory =
            imageDirectory(raw, storage, kSubFileMainImage, kPhotometricLinearRaw);

        std::vector<Picture> tiles;
        for (const Bytes& jpeg : directory.blocks.at(tag::kTileOffsets)) {
            Picture& tile = tiles.emplace_back(Picture{16, 24, 4, Bytes(16 * 24 * 4)});
            ASSERT_TRUE(
                KjpgDecodeBuffer(jpeg.data(), tile.pixels.data(), int(jpeg.size()), KORVO_PIXEL_RGBA8888, 1));
        }
        const auto expected = [&](int x, int y, int p) {
            return tiles[y / 24 * 2 + x / 16].at(x % 16, y % 24)[p];
        };
        EXPECT_TRUE(
            sameSamples(read(writeTiff({directory})), makeSamples(kWidth, kHeight, planes, expected)));
        saveFuzzSeed("dng_decode", fileOf(raw, storage).write());
    }
}

TEST(DngReadImage, JpegTilesMustFillAllTheirSamples) {
    Storage storage = {.bits = 8, .compression = kCompressionLossyJpeg};
    DngFile tooNarrow = fileOf(randomSamples(16, 8, 3, 8), storage), tooFewPlanes = tooNarrow;
    tooNarrow.rawTags.set(tag::kImageWidth, kTypeLong, {17});
    tooFewPlanes.rawTags.set(tag::kSamplesPerPixel, kTypeShort, {4});
    storage.planarConfiguration = kPlanarSeparate;
    for (const DngFile& file : {tooNarrow, tooFewPlanes, fileOf(tooNarrow.raw, storage)}) {
        EXPECT_TRUE(isRefused([&] { read(file.write()); }, "KorvoDngReadImage::readTile 4"));
    }
}

TEST(DngReadImage, AJpegTileLargerThanItsTileIsRefusedBeforeItsPixelsCost) {
    constexpr uint16_t kPrivateTag = 65000;
    const Storage storage = {
        .bits = 8, .compression = kCompressionLossyJpeg, .tileWidth = 16, .tileLength = 16};
    const RawSamples raw = randomSamples(16, 16, 3, 8);
    DngFile file = fileOf(raw, storage);
    // Enough bytes for the pixels that the JPEG claims, if any of them could be used.
    file.rawTags.setBytes(kPrivateTag, Bytes(4096));
    Bytes bytes = file.write();
    EXPECT_EQ(read(bytes).values.size(), raw.values.size());

    const Bytes frame = {0xFF, 0xC0, 0, 17, 8, 0, 16, 0, 16};
    const auto found = std::ranges::search(bytes, frame).begin();
    ASSERT_NE(found, bytes.end());
    found[5] = found[7] = 2048 >> 8;
    found[6] = found[8] = 0;
    const size_t before = bytesRequested();
    EXPECT_TRUE(isRefused([&] { read(bytes); }, "KorvoDngReadImage::readTile 4"));
    EXPECT_LT(bytesRequested() - before, bytes.size() * 16);
}

TEST(DngReadImage, RefusesWhatItCannotDecodeWithoutAllocatingForIt) {
    struct Case {
        const char* check;
        Storage storage;
        std::vector<std::pair<uint16_t, double>> tags;
    };
    constexpr Storage kDeflate = {.compression = kCompressionDeflate};
    const Case cases[] = {
        {"read 1", {}, {{tag::kStripOffsets, 100000}}},
        {"read 1", {}, {{tag::kRowsPerStrip, 1}}},
        {"read", {.tileWidth = 16}, {{tag::kImageWidth, INT32_MAX}, {tag::kImageLength, INT32_MAX}}},
        {"read", {}, {{tag::kImageWidth, 30001}, {tag::kImageLength, 1}}},
        {"read", {}, {{tag::kImageWidth, 30000}, {tag::kImageLength, 7501}}},
        {"read 2", kDeflate, {{tag::kStripByteCounts, 0}}},
        {"read 2", kDeflate, {{tag::kStripByteCounts, 100000}}},
        {"read 4", {}, {{tag::kImageWidth, 30000}}},
        {"read 4", kDeflate, {{tag::kImageWidth, 30000}, {tag::kStripByteCounts, 100}}},
        {"read 4", {.compression = kCompressionDeflate, .tileWidth = 16}, {{tag::kTileWidth, UINT32_MAX}}},
        {"readTile 1", {.bits = 12, .compression = kCompressionDeflate}},
        {"readTile 2", kDeflate, {{tag::kStripByteCounts, 20}}},
        {"readTile 3", kDeflate, {{tag::kImageWidth, 17}}},
        {"readTile 4", {.bits = 4}},
        {"readTile 4", {.bits = 12}, {{tag::kSampleFormat, kSampleFormatFloat}}},
        {"readTile 4", {.compression = kCompressionLzw}},
        {"readTile 4", {.compression = kCompressionPackBits}},
        {"readTile 4", {.compression = kCompressionOldDeflate}},
        {"readTile 4", {.bits = 8, .compression = kCompressionJpeg}},
        {"readTile 4", {.compression = kCompressionLossyJpeg}},
        {"readTile 4", {.bits = 8}, {{tag::kCompression, kCompressionLossyJpeg}}},
        {"decodePredictor", kDeflate, {{tag::kPredictor, 4}}},
        {"decodePredictor", {.isFloat = true, .compression = kCompressionDeflate, .predictor = 2}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(&one - cases);
        DngFile file = fileOf(randomSamples(16, 16, 1, 4), one.storage);
        for (const auto& [number, value] : one.tags) file.rawTags.set(number, kTypeLong, {value});
        const Bytes bytes = file.write();
        const size_t before = bytesRequested();
        EXPECT_TRUE(isRefused([&] { read(bytes); }, std::string("KorvoDngReadImage::") + one.check));
        EXPECT_LT(bytesRequested() - before, 100000U);
    }
}

// A picture of `tiles` x `tiles` tiles whose offsets all point at the bytes of one, kept in a field of the
// directory.
Bytes sharingOneTile(const Storage& storage, int tiles) {
    constexpr uint16_t kPrivateTag = 65000;
    const int side = storage.tileWidth;
    const RawSamples one = makeSamples(side, side, 1, [](int, int, int) { return 7; });
    const Bytes tile =
        imageDirectory(one, storage, kSubFileMainImage, kPhotometricCfa).blocks.at(tag::kTileOffsets).front();
    DngFile file = fileOf(one, storage);
    file.rawTags.set(tag::kImageWidth, kTypeLong, {double(side * tiles)});
    file.rawTags.set(tag::kImageLength, kTypeLong, {double(side * tiles)});
    file.rawTags.setBytes(kPrivateTag, tile);
    const auto count = size_t(tiles) * tiles;
    file.rawTags.set(tag::kTileByteCounts, kTypeLong, std::vector(count, double(tile.size())));
    // Offsets of a fixed size: the tile stays where the first writing put it.
    const auto withOffsets = [&](double offset) {
        file.rawTags.set(tag::kTileOffsets, kTypeLong, std::vector(count, offset));
        return file.write();
    };
    const Bytes first = withOffsets(0);
    return withOffsets(double(std::ranges::search(first, tile).begin() - first.begin()));
}

TEST(DngReadImage, TilesThatShareTheirBytesPayForThemOnce) {
    // Pictures of 2048 x 2048 samples from a few kilobytes, which the sum of the byte counts would pay for.
    const std::pair<Storage, int> cases[] = {
        {{.bits = 8, .tileWidth = 16, .tileLength = 16}, 128},
        {{.bits = 8, .compression = kCompressionDeflate, .tileWidth = 128, .tileLength = 128}, 16},
    };
    for (const auto& [storage, tiles] : cases) {
        const Bytes file = sharingOneTile(storage, tiles);
        const size_t before = bytesRequested();
        EXPECT_TRUE(isRefused([&] { read(file); }, "KorvoDngReadImage::read 4")) << storage.compression;
        // The table of tiles is in proportion to the file, the picture of 4 MB is not.
        EXPECT_LT(bytesRequested() - before, file.size() * 16) << storage.compression;
        // The same tiles stored apart are read.
        const RawSamples raw = randomSamples(storage.tileWidth * 2, storage.tileWidth * 2, 1, 8);
        EXPECT_TRUE(sameSamples(read(fileOf(raw, storage).write()), raw));
    }
}

TEST(DngReadImage, SurvivesRunningOutOfMemory) {
    const Storage storages[] = {{.bits = 12, .tileLength = 4, .rowInterleave = 2},
                                {.isFloat = true, .compression = kCompressionDeflate, .predictor = 3},
                                {.bits = 8, .compression = kCompressionLossyJpeg, .tileLength = 8}};
    const LogCapture quiet;
    for (const Storage& storage : storages) {
        const Bytes file = fileOf(randomSamples(16, 16, 3, 8), storage).write();
        const RawSamples expected = read(file);
        KorvoDngContainer container(std::make_unique<KorvoDngStream>(streamOver(file)));
        ASSERT_TRUE(container.parse());
        container.postParse();
        const auto attempt = [&] {
            std::unique_ptr<KorvoDngImage> image;
            resultOrErrorCode([&] {
                image = readStoredImage(container.mIfdList.front(), *container.mStream);
                return KORVO_DNG_OK;
            });
            return image;
        };
        failEachInTurn(Resource::Memory, attempt, [&](const auto& image, bool disturbed) {
            EXPECT_TRUE(image ? bool(sameSamples(toSamples(*image), expected)) : disturbed) << storage.bits;
        });
    }
}

TEST(DngReadImage, AFailedChecksumIsAnError) {
    TiffDirectory directory = imageDirectory(randomSamples(8, 8), {.compression = kCompressionDeflate}, 0, 1);
    directory.blocks[tag::kStripOffsets].front().back() ^= 1;
    EXPECT_TRUE(isRefused([&] { read(writeTiff({directory})); }, "KorvoDngReadImage::readTile 2"));
}

TEST(DngByteCodes, DeltasAddUpGroupByGroup) {
    Bytes bytes = {200, 1, 100, 2, 3, 4, 9, 9};
    DecodeDeltaBytes(bytes.data(), 3, 2);
    EXPECT_EQ(bytes, (Bytes{200, 1, 44, 3, 47, 7, 9, 9}));
}

TEST(DngByteCodes, PackBitsRunsMustFit) {
    const Bytes packed = {1, 7, 8, 0xFE, 9, 0x80, 5};
    Bytes expected = {7, 8, 9, 9, 9};
    expected.resize(expected.size() + 129, 5);
    for (const size_t size : {expected.size(), expected.size() - 1}) {
        KorvoDngStream stream = streamOver(packed);
        const GuardedBuffer out(size);
        EXPECT_EQ(DecodePackBits(stream, out.data(), int32_t(size)), size == expected.size());
        EXPECT_EQ(out.bytes() == expected, size == expected.size());
    }
}

}  // namespace
}  // namespace korvo::dng
