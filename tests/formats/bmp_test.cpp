#include "decoding.h"
#include "fixtures.h"
#include "support/log_capture.h"

namespace korvo::test {
namespace {

constexpr uint32_t kRle8 = 1;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;
constexpr Pixel kTopSixBits{0xFC, 0xFC, 0xFC, 0xFF};

Decoded decodeBmp(const BmpFile& file, Ask ask) { return decode(ZIRUDERORI_DecodeBMP, file.write(), ask); }
Picture plain(const BmpFile& file) { return decodeBmp(file, {file.width, std::abs(file.height)}).picture; }

Picture turnedClockwise(const Picture& picture) {
    return draw(picture.height, picture.width,
                [&](int x, int y) { return pixelOf(picture, y, picture.height - 1 - x); });
}

TEST(Bmp, EveryLayoutEqualsImageMagickInEveryFormatFromEverySource) {
    const struct {
        BmpFile file;
        Pixel mask = {0xFF, 0xFF, 0xFF, 0xFF};
    } cases[] = {
        {{37, 9, 1}},
        {{37, 9, 4}},
        {{37, -9, 8}},
        {{.width = 37, .height = 9, .depth = 8, .gap = 40000}},
        {{.width = 37, .height = 9, .depth = 4, .infoSize = 12}},
        {{37, 9, 16}, {0xF8, 0xF8, 0xF8, 0xFF}},
        {{37, 9, 16, kBitFields, {0xF800, 0x07E0, 0x001F}, 108}, {0xF8, 0xFC, 0xF8, 0xFF}},
        {{37, 9, 16, kBitFields, {0x0F00, 0x00F0, 0x000F}, 108}, {0xF0, 0xF0, 0xF0, 0xFF}},
        {{101, 60, 24}},  // more than one block of rows
        {{37, 9, 32, kBitFields, {0xFF0000, 0xFF00, 0xFF}, 108}},
        // Bytes in other orders, and bit fields with alpha, whose fourth mask is not read.
        {{37, 9, 32, kBitFields, {0xFF, 0xFF00, 0xFF0000}, 108}},
        {{37, 9, 32, kAlphaBitFields, {0xFF00, 0xFF0000, 0xFF000000, 0xFF}, 124}},
        {{37, 9, 32, kAlphaBitFields, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 56}},
        {{37, 9, 16, kAlphaBitFields, {0xF800, 0x07E0, 0x001F, 0}, 56}, {0xF8, 0xFC, 0xF8, 0xFF}},
        {{37, 9, 24, kBitFields, {0xFF0000, 0xFF00, 0xFF}, 108}},
    };
    for (const auto& [file, mask] : cases) {
        SCOPED_TRACE(testing::Message() << file.depth << " bits, header of " << file.infoSize);
        saveFuzzSeed("bmp", file.write());
        const int height = std::abs(file.height);
        // ImageMagick reads the masks of bit fields with alpha only under the code of plain bit fields.
        BmpFile asBitFields = file;
        if (file.compression == kAlphaBitFields) asBitFields.compression = kBitFields;
        const Picture expected = masked(
            toRgba(fromPnm(run("convert -quiet bmp:- -alpha off -depth 8 ppm:-", asBitFields.write()))),
            mask);
        for (const PixelFormat format : {0, 1, 5, 6, 7, 8}) {
            EXPECT_TRUE(samePixels(decodeBmp(file, {file.width, height, 0, format}).picture,
                                   inFormat(expected, format)));
        }
        for (const InputSourceType source : {KORVO_SOURCE_PATH, KORVO_SOURCE_STDIO, KORVO_SOURCE_CALLBACKS}) {
            const Decoded decoded =
                decodeBmp(file, {.width = file.width, .height = height, .source = source});
            EXPECT_EQ(decoded.result, 1);
            EXPECT_TRUE(samePixels(decoded.picture, expected));
        }
    }
}

// Cut two rows and a half into its pixels: those two rows are kept, at the bottom of a file stored bottom
// first, and every other row is opaque black, whatever the buffer held. Scaled, only the output rows whose
// samples all lie in the kept rows are the picture's.
TEST(Bmp, RowsPastTheEndOfTheDataAreOpaqueBlack) {
    constexpr int kWidth = 13, kHeight = 6, kKept = 2;
    const struct {
        int width, height;
        int keptBottomUp, keptTopDown, keptCount;  // output rows
    } sizes[] = {{kWidth, kHeight, kHeight - kKept, 0, kKept}, {7, 3, 2, 0, 1}};
    for (const int depth : {1, 4, 8, 16, 24, 32}) {
        for (const int height : {kHeight, -kHeight}) {
            const Bytes file = BmpFile{kWidth, height, depth}.write();
            const size_t rowSize = (kWidth * depth + 31) / 32 * 4;
            const ByteSpan cut =
                ByteSpan(file).first(file.size() - (kHeight - kKept) * rowSize + rowSize / 2);
            for (const auto& size : sizes) {
                for (const PixelFormat format :
                     {KORVO_PIXEL_RGBA8888, KORVO_PIXEL_BGRA8888, KORVO_PIXEL_RGB565}) {
                    SCOPED_TRACE(testing::Message()
                                 << depth << " bits, height " << height << ", format " << format << ", at "
                                 << size.width << " x " << size.height);
                    const Picture whole =
                        decodeBmp({kWidth, height, depth}, {size.width, size.height, 0, format}).picture;
                    const Picture black = inFormat(draw(size.width, size.height,
                                                        [](int, int) {
                                                            return Pixel{0, 0, 0, 0xFF};
                                                        }),
                                                   format);
                    const int firstKept = height < 0 ? size.keptTopDown : size.keptBottomUp;
                    Bytes wanted = black.pixels;
                    const size_t outputRowSize = wanted.size() / size.height;
                    for (int y = firstKept; y < firstKept + size.keptCount; ++y) {
                        std::copy_n(whole.pixels.begin() + y * outputRowSize, outputRowSize,
                                    wanted.begin() + y * outputRowSize);
                    }
                    for (const uint8_t fill : {kUnwritten, uint8_t(~kUnwritten)}) {
                        TestSource source(cut);
                        const DecInfoPtr info = source.open(format);
                        const GuardedBuffer out(wanted.size(), fill);
                        EXPECT_EQ(ZIRUDERORI_DecodeBMP(info.get(), out.data(), size.width, size.height), 1);
                        EXPECT_TRUE(sameBytes(out.bytes(), wanted)) << "over " << int(fill);
                    }
                }
            }
        }
    }
}

TEST(Bmp, FitsTheRequestAndLeavesTheMarginsAlone) {
    const struct {
        int width, height;
        Ask ask;
        int outputWidth, outputHeight, left, top;
    } cases[] = {
        {100, 50, {40, 40}, 40, 20, 0, 10},
        {50, 100, {45, 40, KORVO_OPTION_FILL}, 20, 40, 12, 0},
        {100, 201, {49, 100}, 49, 100, 0, 0},
        {30, 20, {61, 41}, 30, 20, 15, 10},
        {30, 20, {61, 41, KORVO_OPTION_STRETCH}, 61, 41, 0, 0},
        // Boxes of the image's own shape, with sides rounded either way, are filled; no side shrinks to 0.
        {6, 3, {3, 2}, 3, 2, 0, 0},
        {3, 6, {2, 3}, 2, 3, 0, 0},
        {1000, 1, {500, 1}, 500, 1, 0, 0},
        {10, 5, {1, 1}, 1, 1, 0, 0},
        {1000, 1, {10, 10}, 10, 1, 0, 4},
    };
    for (const auto& c : cases) {
        const BmpFile file{c.width, -c.height};
        const Decoded decoded = decodeBmp(file, c.ask);
        EXPECT_EQ(decoded.outputSize, std::pair(c.outputWidth, c.outputHeight));
        const Picture scaled = fourPointScaled(plain(file), c.outputWidth, c.outputHeight);
        EXPECT_TRUE(samePixels(decoded.picture, placed(scaled, c.ask.width, c.ask.height, c.left, c.top)));
    }

    Bytes packed = plain({30, 20}).pixels;
    packed.resize(61 * 41 * 4, kUnwritten);
    EXPECT_TRUE(sameBytes(decodeBmp({30, 20}, {61, 41, KORVO_OPTION_FIT_TIGHT}).picture.pixels, packed));
}

TEST(Bmp, ScalesEveryDepthAtTheSamePlacesInEitherRowOrder) {
    for (const int depth : {1, 4, 8, 16, 24, 32}) {
        for (const int height : {90, -90}) {
            SCOPED_TRACE(testing::Message() << depth << " bits, height " << height);
            const BmpFile file{67, height, depth};
            const Picture expected =
                fourPointScaled(depth == 32 ? masked(plain(file), kTopSixBits) : plain(file), 29, 7);
            for (const InputSourceType source : {KORVO_SOURCE_MEMORY, KORVO_SOURCE_CALLBACKS}) {
                const Decoded decoded =
                    decodeBmp(file, {29, 7, KORVO_OPTION_STRETCH, KORVO_PIXEL_RGBA8888, source});
                EXPECT_TRUE(samePixels(decoded.picture, expected));
            }
        }
    }
}

// Two rows of five: a run and padded literals, then literals and a run that passes the row's end.
const BmpFile kRuns{.width = 5,
                    .height = 2,
                    .depth = 8,
                    .compression = kRle8,
                    .data = Bytes{2, 9, 0, 3, 1, 2, 3, 0, 0, 0, 0, 4, 4, 5, 6, 7, 200, 8, 0, 0, 5, 1}};
const BmpFile kRunsTwin{
    .width = 5, .height = 2, .depth = 8, .data = Bytes{9, 9, 1, 2, 3, 0, 0, 0, 4, 5, 6, 7, 8, 0, 0, 0}};

TEST(Bmp, RotatesAndCentresRowsAndRunsAlike) {
    for (const BmpFile& file : {kRunsTwin, kRuns}) {
        Picture expected = plain(kRunsTwin);
        for (uint32_t options = 0; options <= KORVO_OPTION_ROTATE_270; options += KORVO_OPTION_ROTATE_90) {
            const Picture canvas =
                placed(expected, 8, 9, (8 - expected.width) / 2, (9 - expected.height) / 2);
            for (const PixelFormat format : {KORVO_PIXEL_RGBA8888, KORVO_PIXEL_RGB888}) {
                EXPECT_TRUE(
                    samePixels(decodeBmp(file, {8, 9, options, format}).picture, inFormat(canvas, format)));
            }
            const Ask tight{expected.width, expected.height, options, KORVO_PIXEL_RGB565, KORVO_SOURCE_PATH};
            EXPECT_TRUE(samePixels(decodeBmp(file, tight).picture, inFormat(expected, KORVO_PIXEL_RGB565)));
            expected = turnedClockwise(expected);
        }
    }
}

TEST(Bmp, ScaledRunsKeepTheirShapeAndStayOpaque) {
    const Bytes file = run("convert ppm:- -colors 20 -compress RLE bmp3:-", toPnm(samplePicture(40, 20)));
    ASSERT_EQ(file[30], kRle8);
    saveFuzzSeed("bmp", file);
    const Picture full = reference("bmp", file, 40, 20);
    EXPECT_TRUE(samePixels(decode(ZIRUDERORI_DecodeBMP, file, {40, 20}).picture, full));
    EXPECT_TRUE(samePixels(decode(ZIRUDERORI_DecodeBMP, file, {16, 16}).picture,
                           placed(fourPointScaled(masked(full, kTopSixBits), 16, 8), 16, 16, 0, 4)));
}

TEST(Bmp, RunsOfNibblesAndDeltas) {
    const BmpFile runs{.width = 6,
                       .height = 2,
                       .depth = 4,
                       .compression = kRle8,
                       .data = Bytes{3, 0x12, 0, 2, 0, 1, 0, 3, 0x34, 0x50, 0, 2, 0, 1, 6, 0x77}};
    const Picture colors =
        plain({.width = 6, .height = 2, .depth = 4, .data = Bytes{0x12, 0x10, 0, 0, 0, 0x03, 0x45, 0}});
    const Picture expected = draw(6, 2, [&](int x, int y) {
        const bool painted = (y == 1) == (x < 3);
        return painted ? pixelOf(colors, x, y) : Pixel{0, 0, 0, 0xFF};
    });
    EXPECT_TRUE(samePixels(plain(runs), expected));
}

// A row decoder serves only the stored rows of its own depth: run-length data are not rows.
TEST(Bmp, ARowDecoderRefusesAStateItDoesNotServe) {
    using RowDecoder = int (*)(BMPDecoderInfo*, void*, int);
    const std::pair<int, RowDecoder> decoders[] = {
        {1, DRAVI_BMP_Decode1bitBMP},   {4, DRAVI_BMP_Decode4bitBMP},   {8, DRAVI_BMP_Decode8bitBMP},
        {16, DRAVI_BMP_Decode16bitBMP}, {24, DRAVI_BMP_Decode24bitBMP}, {32, DRAVI_BMP_Decode32bitBMP},
    };
    const BmpFile runsOfNibbles{.width = 5,
                                .height = 2,
                                .depth = 4,
                                .compression = kRle8,
                                .data = Bytes{5, 0x12, 0, 0, 5, 0x34, 0, 1}};
    for (const BmpFile& file : {kRuns, runsOfNibbles, kRunsTwin, BmpFile{5, 2, 4}}) {
        const Bytes bytes = file.write();
        for (const PixelFormat format : {KORVO_PIXEL_RGBA8888, KORVO_PIXEL_RGB565}) {
            for (const auto& [depth, decoder] : decoders) {
                TestSource source(bytes);
                const DecInfoPtr info = source.open(format);
                const GuardedBuffer out(size_t(file.width) * file.height * 4);
                const Owned<BMPDecoderInfo, DRAVI_BMP_DeleteDecInfo> state(
                    DRAVI_BMP_Initialize(info.get(), file.width, file.height, out.data()));
                ASSERT_TRUE(state);
                ZIRUDERORI_AbortBMPIter(info.get());
                const bool serves = depth == file.depth && file.compression != kRle8;
                EXPECT_EQ(decoder(state.get(), state->outputStart, state->outputHeight),
                          serves ? KORVO_BMP_ROWS_DONE : KORVO_BMP_ROWS_FAILED)
                    << depth << " bits on a file of " << file.depth << ", compression " << file.compression;
                if (!serves) {
                    EXPECT_EQ(out.bytes(), Bytes(out.bytes().size(), kUnwritten));
                }
            }
        }
    }
}

TEST(Bmp, RefusesWhatItCannotWrite) {
    const std::pair<BmpFile, Ask> cases[] = {
        {{8, 8, 2}, {8, 8}},
        {{8, 8, 4, 2}, {8, 8}},
        {{8, 8, 24, kRle8}, {8, 8}},
        {{8, 8, 16, kBitFields, {0x00FF, 0xFF00, 0}}, {8, 8}},
        {{8, 8, 32, kBitFields, {0xFF, 0xFF, 0xFF0000}}, {8, 8}},
        {{8, 8, 32, kAlphaBitFields, {0x3FF00000, 0xFFC00, 0x3FF, 0}, 56}, {8, 8}},
        {{8, 8, 24, kBitFields, {0xFF, 0xFF00, 0xFF0000}}, {8, 8}},
        {{8, 8, 24, kAlphaBitFields, {0xFF, 0xFF00, 0xFF0000, 0}, 108}, {8, 8}},
        // Two-dimensional Huffman codes of one bit, and the codes that no decoder here reads.
        {{8, 8, 1, kBitFields, {}, 64}, {8, 8}},
        {{8, 8, 4, kBitFields}, {8, 8}},
        {{8, 8, 8, kAlphaBitFields}, {8, 8}},
        {{8, 8, 32, 11}, {8, 8}},
        {{8, 8, 8, 12}, {8, 8}},
        {{-8, 8}, {8, 8}},
        {{8, 8}, {8, 8, 0, KORVO_PIXEL_GRAY8}},
        {{8, 8}, {8, 8, 0, KORVO_PIXEL_RGBA8888, KORVO_SOURCE_OWNED_MEMORY}},
    };
    for (const auto& [file, ask] : cases) {
        const Decoded decoded = decodeBmp(file, ask);
        EXPECT_EQ(decoded.result, 0) << file.depth;
        EXPECT_EQ(decoded.picture.pixels, Bytes(decoded.picture.pixels.size(), kUnwritten));
    }

    const LogCapture log;
    EXPECT_EQ(decodeBmp({.width = 8, .height = 8, .infoSize = 20}, {8, 8}).result, 0);
    EXPECT_TRUE(log.contains("DRAVI_BMP_Initialize : lineBytes is zero"));
}

// An indexed file whose pixels start where its colour table should be has no colours to show: it is refused,
// at every depth and from every source, rather than painted black from its own table bytes.
TEST(Bmp, RefusesPixelsThatStartBeforeTheColourTable) {
    for (const int depth : {1, 4, 8}) {
        for (const uint32_t offset : {54u, 50u, 57u}) {
            Bytes file = BmpFile{.width = 8, .height = 8, .depth = depth}.write();
            std::copy_n(reinterpret_cast<const uint8_t*>(&offset), 4, file.begin() + 10);
            for (const InputSourceType source : {KORVO_SOURCE_MEMORY, KORVO_SOURCE_PATH}) {
                const Decoded decoded =
                    decode(ZIRUDERORI_DecodeBMP, file, {8, 8, 0, KORVO_PIXEL_RGBA8888, source});
                EXPECT_EQ(decoded.result, 0) << depth << " " << offset;
                EXPECT_EQ(decoded.picture.pixels, Bytes(decoded.picture.pixels.size(), kUnwritten));
            }
        }
    }
    // One entry is enough.
    Bytes file = BmpFile{.width = 8, .height = 8, .depth = 8}.write();
    const uint32_t oneEntry = 58;
    std::copy_n(reinterpret_cast<const uint8_t*>(&oneEntry), 4, file.begin() + 10);
    EXPECT_EQ(decode(ZIRUDERORI_DecodeBMP, file, {8, 8}).result, 1);
}

// Sixteen-bit pixels keep five bits of each channel, or six of green: white is 248, 248, 248 or 248, 252,
// 248.
TEST(Bmp, SixteenBitWhiteKeepsTheBitsItHas) {
    const struct {
        uint32_t compression;
        std::vector<uint32_t> masks;
        uint16_t white;
        Pixel expected;
    } cases[] = {{0, {}, 0x7FFF, {248, 248, 248, 255}},
                 {kBitFields, {0xF800, 0x07E0, 0x001F}, 0xFFFF, {248, 252, 248, 255}}};
    for (const auto& [compression, masks, white, expected] : cases) {
        Bytes rows;
        for (int i = 0; i < 4 * 2; ++i) rows.insert(rows.end(), {uint8_t(white), uint8_t(white >> 8)});
        const BmpFile file = {
            .width = 4, .height = 2, .depth = 16, .compression = compression, .masks = masks, .data = rows};
        const Decoded decoded = decodeBmp(file, {4, 2});
        ASSERT_EQ(decoded.result, 1);
        EXPECT_EQ(pixelOf(decoded.picture, 3, 1), expected);
    }
}

TEST(Bmp, ItsStepsCanBeCalledOneByOne) {
    Bytes file = BmpFile{8, 8}.write();
    file.erase(file.end() - 30, file.end());
    TestSource source(file, KORVO_SOURCE_PATH);
    const DecInfoPtr info = source.open();
    info->source->size += 30;
    const GuardedBuffer out(8 * 8 * 4);
    const Owned<BMPDecoderInfo, DRAVI_BMP_DeleteDecInfo> state(
        DRAVI_BMP_Initialize(info.get(), 8, 8, out.data()));
    ASSERT_EQ(info->formatState, state.get());
    EXPECT_EQ(DRAVI_BMP_Decode24bitBMP(state.get(), state->outputStart, 8), KORVO_BMP_ROWS_STALLED);
    EXPECT_EQ(ZIRUDERORI_AbortBMPIter(info.get()), 1);
    EXPECT_EQ(info->formatState, nullptr);

    const uint8_t table[] = {1, 2, 3, 0, 4, 5, 6, 0};
    const uint8_t nibbles[] = {0x10, 0x10};
    const uint32_t sums = 1020 << 20 | 43 << 10 | 7;
    Bytes pixels(15);
    EXPECT_EQ(DRAVI_BMP_Write4bitOutput(nibbles, &pixels[6], 3, -3, table, KORVO_PIXEL_RGB888), nibbles + 2);
    putPixel(pixels.data(), table, 3, 0, KORVO_PIXEL_RGB888);
    DRAVI_BMP_WriteResizedOutput(&sums, &pixels[12], 1, 3, KORVO_PIXEL_RGB888);
    EXPECT_EQ(pixels, (Bytes{6, 5, 4, 3, 2, 1, 6, 5, 4, 3, 2, 1, 255, 10, 1}));
}

}  // namespace
}  // namespace korvo::test
