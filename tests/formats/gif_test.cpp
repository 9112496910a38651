/*
 * Checks the GIF decoder against outside tools, against LZW code sequences whose output can be
 * worked out by hand, and against pictures computed here from the known palette and indices. A
 * GifFile describes an image, write() turns it into bytes, and the decoder's output comes back as
 * a Picture to compare. Scaled output is compared with pointScaled of the full-size picture, so
 * the scaling tests rest on the full-size ones. Animations keep their progress in one DecInfo from
 * call to call until ZIRUDERORI_DeleteGIFInfo ends the play, and the adapter's size and colour
 * queries need its header parse first.
 */
#include "decoding.h"
#include "fixtures.h"

namespace korvo::test {
namespace {

constexpr int kClear = GifFile::kClear;
constexpr int kEnd = GifFile::kEnd;
constexpr uint8_t kBackground = GifFile::kBackground;

Decoded decodeGif(const GifFile& file, Ask ask) { return decode(ZIRUDERORI_DecodeGIF, file.write(), ask); }
// Asks for the file's own screen size, so nothing is scaled or padded; other tests scale this
// picture or compare with it.
Picture plain(const GifFile& file) { return decodeGif(file, {file.width, file.height}).picture; }
GifFile still(int width, int height) { return {width, height, {{0, 0, width, height}}}; }

// The lowest bit of red is dropped because the first byte of a 32-bit output pixel is expected
// with that bit clear: a red of 0xFF comes out as 0xFE, while green and blue stay whole. In BGRA
// order the first byte is blue, so there blue loses the bit instead.
Pixel globalColor(int index) {
    const Bytes colors = GifFile::globalColors();
    return {uint8_t(colors[3 * index] & 0xFE), colors[3 * index + 1], colors[3 * index + 2], 0xFF};
}

// Takes the source pixel under the middle of each output pixel, in whole numbers. From 7 columns
// to 4 that is 3 / 4 = 0, 10 / 4 = 2, 17 / 4 = 4 and 24 / 4 = 6. The quotient stays below the
// source size whether the picture shrinks or grows, so no clamping is needed.
Picture pointScaled(const Picture& picture, int width, int height) {
    return draw(width, height, [&](int x, int y) {
        return pixelOf(picture, (x * picture.width + picture.width / 2) / width,
                       (y * picture.height + picture.height / 2) / height);
    });
}

TEST(Gif, CompressedImagesEqualNetpbmInEveryFormatFromEverySource) {
    // Noise fills the code table several times; a flat picture makes strings many rows long.
    const Picture flat{3, 3000, 3, Bytes(3 * 3000 * 3, 77)};
    for (const Picture& picture : {samplePicture(157, 120), flat}) {
        // A GIF colour table holds at most 256 colours, so the picture has to be reduced before it
        // can be encoded.
        const Bytes file = run("pnmquant -quiet 256 | pamtogif -quiet", toPnm(picture));
        // The expected colours come from netpbm's reading of the same file, because the reduction
        // may have changed those of the original picture.
        const Picture colors = toRgba(fromPnm(run("giftopnm", file)));
        const auto pixels = [&](PixelFormat format, InputSourceType source = KORVO_SOURCE_MEMORY) {
            return decode(ZIRUDERORI_DecodeGIF, file, {colors.width, colors.height, 0, format, source})
                .picture;
        };
        for (const InputSourceType source : kAllSourceTypes) {
            EXPECT_TRUE(samePixels(pixels(KORVO_PIXEL_RGBA8888, source), asGif(colors)));
        }
        // The channels are reordered before asGif is applied, since the cleared bit belongs to the
        // first byte in memory and not to a particular colour.
        EXPECT_TRUE(samePixels(pixels(KORVO_PIXEL_BGRA8888), asGif(inFormat(colors, KORVO_PIXEL_BGRA8888))));
        for (const PixelFormat format : {KORVO_PIXEL_RGB565, KORVO_PIXEL_RGB888}) {
            EXPECT_TRUE(samePixels(pixels(format), inFormat(colors, format)));
        }
    }
}

// Interlaced rows come in four passes, starting at rows 0, 4, 2 and 1, so small heights leave some
// of them empty: a height of 2 has only rows 0 and 1, the second pass gets its first row at height
// 5, and the first pass its second row at height 9.
TEST(Gif, InterlacedImagesOfEveryHeightEqualImageMagick) {
    for (int height = 1; height <= 10; ++height) {
        const GifFile file{
            5, height, {{.width = 5, .height = height, .interlaced = true, .localColors = true}}};
        EXPECT_TRUE(samePixels(plain(file), asGif(reference("gif", file.write(), 5, height)))) << height;
    }
}

// The first free code is 18. In the first case 1 and 2 are written as they are and 18 becomes "1
// 2"; code 18 then writes that, and 20, which is just being defined, writes "1 2 1". That makes
// seven pixels for an image of six, and the last is dropped. In the third case 20 comes while 18
// is the next free code, and is read as if it were 18: the previous string and its first pixel
// again.
TEST(Gif, OddCodeSequences) {
    const std::pair<std::vector<int>, Bytes> cases[] = {
        {{1, 2, 18, 20, kEnd}, {1, 2, 1, 2, 1, 2}},                    // no clear code; surplus pixels
        {{kClear, kClear, 3, 18, kClear, 4, 18}, {3, 3, 3, 4, 4, 4}},  // no end code
        {{kClear, 1, 20, 2, 3, 4}, {1, 1, 1, 2, 3, 4}},                // a code beyond the next free one
        {{kClear, 1, 2, 3, 4, kEnd}, {1, 2, 3, 4, kBackground, kBackground}},
        {{kClear, 1, 2, 3, kEnd}, {1, 2, 3, kBackground, kBackground, kBackground}},
    };
    for (const auto& [codes, expected] : cases) {
        const GifFile file{3, 2, {{.width = 3, .height = 2, .codes = codes}}};
        // Indices are asked for, not colours, so that each expected list can be read straight from
        // the codes. Pixels that the data never reach hold the background index, and the result is
        // still 1.
        const Decoded decoded = decodeGif(file, {3, 2, 0, KORVO_PIXEL_INDEX8});
        EXPECT_EQ(decoded.result, 1);
        EXPECT_EQ(decoded.picture.pixels, expected);
    }
    const GifFile neverCleared = still(80, 70);
    EXPECT_EQ(decodeGif(neverCleared, {80, 70, 0, KORVO_PIXEL_INDEX8}).picture.pixels,
              neverCleared.frames[0].indices());
}

// A frame wholly or partly outside the screen leaves the screen's background where it is not.
TEST(Gif, AFrameOutsideTheScreenShowsTheBackground) {
    const Picture background = draw(10, 10, [](int, int) { return globalColor(kBackground); });
    for (const GifFrame& frame :
         {GifFrame{65000, 65000, 4, 4}, GifFrame{8, 0, 4, 4}, GifFrame{0, 10, 4, 4}}) {
        SCOPED_TRACE(testing::Message() << "at " << frame.left << ", " << frame.top);
        const GifFile file{10, 10, {frame}};
        const Decoded decoded = decodeGif(file, {10, 10});
        EXPECT_EQ(decoded.result, 1);
        // The frame at 8, 0 still covers columns 8 and 9, so only its result is checked. The other
        // two begin beyond the last column or row and must leave all 100 pixels as background.
        if (frame.left >= 10 || frame.top >= 10) {
            EXPECT_TRUE(samePixels(decoded.picture, background));
        }
    }
}

TEST(Gif, AFileCutAfterItsLastSubBlockOfDataIsWhole) {
    for (const GifFile& file : {still(10, 10), still(100, 60)}) {
        const Picture whole = plain(file);
        const Bytes cut = file.write();
        for (const size_t missing : {1, 2}) {  // the trailer, and the empty sub-block before it
            for (const InputSourceType source : kAllSourceTypes) {
                const Decoded decoded =
                    decode(ZIRUDERORI_DecodeGIF, ByteSpan(cut).first(cut.size() - missing),
                           {file.width, file.height, 0, KORVO_PIXEL_RGBA8888, source});
                EXPECT_EQ(decoded.result, 1);
                EXPECT_TRUE(samePixels(decoded.picture, whole)) << file.width << ", " << missing;
            }
        }
    }
}

TEST(Gif, FitsTheRequestOverTheBackground) {
    // The output size is that of the image inside the requested box, and left and top say where it
    // lies. 100 x 50 in 40 x 40 becomes 40 x 20 with (40 - 20) / 2 = 10 rows above it. 30 x 20 in
    // 100 x 100 is not enlarged, only centred. 200 x 1 in 10 x 3 keeps one row, although its share
    // would be a twentieth of one.
    const struct {
        int width, height;
        Ask ask;
        int outputWidth, outputHeight, left, top;
    } cases[] = {
        {100, 50, {40, 40}, 40, 20, 0, 10},
        {30, 20, {100, 100}, 30, 20, 35, 40},
        {7, 3, {4, 2}, 4, 2, 0, 0},
        {7, 5, {17, 10, KORVO_OPTION_STRETCH}, 17, 10, 0, 0},
        {200, 1, {10, 3}, 10, 1, 0, 1},
        // Boxes of the image's own shape, with sides rounded either way, are filled.
        {6, 3, {3, 2}, 3, 2, 0, 0},
        {3, 6, {2, 3}, 2, 3, 0, 0},
        {13, 8, {6, 4}, 6, 4, 0, 0},
        {1000, 1, {500, 1}, 500, 1, 0, 0},
    };
    for (const auto& c : cases) {
        const GifFile file = still(c.width, c.height);
        const Decoded decoded = decodeGif(file, c.ask);
        EXPECT_EQ(decoded.outputSize, std::pair(c.outputWidth, c.outputHeight));
        const Picture scaled = pointScaled(plain(file), c.outputWidth, c.outputHeight);
        EXPECT_TRUE(samePixels(decoded.picture, placed(scaled, c.ask.width, c.ask.height, c.left, c.top,
                                                       globalColor(kBackground))));
    }
}

TEST(Gif, AnImageIsClippedToTheScreenAndItsTransparencyIsZero) {
    // Scaled, colours and indices alike show the screen pixel under the middle of each output pixel, whether
    // the image starts on one of those or not.
    for (const int left : {6, 5}) {
        SCOPED_TRACE(left);
        // The screen cuts the frame to its first four rows, and to four columns from left 6 or
        // five from left 5.
        const GifFrame frame{.left = left, .top = 2, .width = 9, .height = 7, .transparentIndex = 3};
        const GifFile file{10, 6, {frame}};
        const Bytes indices = frame.indices();
        // Screen pixels outside the frame count as index 3, the transparent one, so they are
        // expected as zeros and not as the background colour.
        const auto indexAt = [&](int x, int y) {
            return x < left || y < 2 ? 3 : indices[(y - 2) * 9 + x - left];
        };
        const Picture expected = draw(
            10, 6, [&](int x, int y) { return indexAt(x, y) == 3 ? Pixel{} : globalColor(indexAt(x, y)); });
        EXPECT_TRUE(samePixels(plain(file), expected));
        EXPECT_TRUE(samePixels(decodeGif(file, {5, 3}).picture, pointScaled(expected, 5, 3)));
        // Output pixel 4, 2 shows column (4 * 10 + 5) / 5 = 9 and row (2 * 6 + 3) / 3 = 5 of the
        // screen.
        EXPECT_EQ(*decodeGif(file, {5, 3, 0, KORVO_PIXEL_INDEX8}).picture.at(4, 2), indexAt(9, 5));
    }

    // A transparent index beyond the colour table can match no pixel and is reported as no
    // transparency.
    for (const auto& [index, transparent] : {std::pair(3, 1u), {GifFile::kColors + 1, 0u}}) {
        TestSource source(GifFile{1, 1, {{.width = 1, .height = 1, .transparentIndex = index}}}.write());
        const DecInfoPtr info = source.open();
        uint32_t pixel = 0;
        EXPECT_EQ(ZIRUDERORI_DecodeGIF(info.get(), &pixel, 1, 1), 1);
        EXPECT_EQ(info->gifTransparent, transparent);
    }
}

TEST(Gif, RefusesBadHeadersAndWhatItCannotWrite) {
    // The control block follows 13 bytes of header and the global colour table. Its byte 2 is its
    // length, which must be 4. It is 8 bytes long and the frame's descriptor 10, so byte 18 is the
    // code size; 12 would make the first codes 13 bits wide, one more than LZW in GIF allows.
    constexpr size_t kControl = 13 + 3 * GifFile::kColors;
    const std::pair<size_t, uint8_t> damages[] = {{0, 'g'}, {4, 'x'},          {5, '{'},
                                                  {6, 0},   {kControl + 2, 5}, {kControl + 18, 12}};
    for (const auto& [offset, value] : damages) {
        Bytes file = still(4, 4).write();
        file[offset] = value;
        EXPECT_EQ(decode(ZIRUDERORI_DecodeGIF, file, {4, 4}).result, 0) << offset;
    }
    EXPECT_EQ(decodeGif({4, 4}, {4, 4}).result, 0);
    // The frame's own width is refused here, while a small frame placed at 65000 is accepted and
    // shows nothing.
    EXPECT_EQ(decodeGif({4, 4, {{0, 0, 4200, 1}}}, {4, 4}).result, 0);
    EXPECT_EQ(decodeGif(still(4, 4), {4, 4, 0, KORVO_PIXEL_ARGB8888}).result, 0);
    EXPECT_EQ(decodeGif(still(4, 4), {4, 4, KORVO_OPTION_ROTATE_90}).result, 0);
}

TEST(Gif, TheStringTableCanBeDrivenByHand) {
    const Owned<GIFDecoderInfo, DRAVI_DelGIFDecoderInfo> state(allocateRecord<GIFDecoderInfo>().release());
    ASSERT_EQ(DRAVI_CreateGIFDecoderInfo(state.get()), 1);
    GIFTranslationTable* table = state->translation;
    // A code size of 4 leaves 0 to 15 for single pixels and takes 16 and 17 for clear and end, so
    // strings are added from 18 on.
    ASSERT_EQ(DRAVI_InitializeTransTBL(4, table), 1);
    // The result is the length of the new string: 18 stands for "7 8", and 19 extends it to "7 8
    // 9".
    EXPECT_EQ(DRAVI_AddToTranslationTable(7, 8, 18, table), 2);
    EXPECT_EQ(DRAVI_AddToTranslationTable(18, 9, 19, table), 3);

    const GuardedBuffer line(4);
    int error = 0;
    DRAVI_WriteCharacter(6, 0, line.data());
    // Writes the three pixels of code 19 from position 1 and returns the first of them, which an
    // LZW decoder needs for its next table entry.
    EXPECT_EQ(DRAVI_TranslateCode(19, table, 1, line.data(), &error, 4), 7);
    EXPECT_EQ(line.bytes(), (Bytes{6, 7, 8, 9}));
    EXPECT_EQ(error, 0);
    // Three pixels from position 2 would end at 5 in a line of 4, so the call reports an error.
    // The flag is then set back to 0, or the next check would pass on the old value.
    EXPECT_EQ(DRAVI_TranslateCode(19, table, 2, line.data(), &error, 4), 0);
    EXPECT_EQ(std::exchange(error, 0), -1);
    // A prefix that is no valid code must end the walk with an error instead of being followed.
    table->prefix[19] = KORVO_GIF_CODE_COUNT;
    DRAVI_TranslateCode(19, table, 0, line.data(), &error, 4);
    EXPECT_EQ(error, -1);
}

// Each disposal method, with and without transparency, and frames that leave rows or the screen out.
const GifFile kAnimation{
    12,
    10,
    {
        {.width = 12, .height = 10, .transparentIndex = 2, .delay = 10},
        {.left = 1,
         .top = 1,
         .width = 5,
         .height = 7,
         .disposal = 2,
         .transparentIndex = 4,
         .delay = 300,
         .interlaced = true},
        {.left = 3, .top = 2, .width = 6, .height = 3, .disposal = 3, .delay = 30, .localColors = true},
        {.left = 8,
         .top = 6,
         .width = 9,
         .height = 9,
         .disposal = 0,
         .transparentIndex = 1,
         .interlaced = true},
        {.left = 0, .top = 4, .width = 4, .height = 5, .disposal = 2, .interlaced = true},
        {.left = 2, .top = 0, .width = 3, .height = 6, .transparentIndex = 0},
    }};

TEST(GifAnimation, FramesEqualImageMagickAtAnySize) {
    saveFuzzSeed("gif", kAnimation.write());
    const std::vector<Picture> expected = referenceFrames("gif", kAnimation.write(), 12, 10);
    TestSource source(kAnimation.write());
    for (const auto& [width, height] : {std::pair(12, 10), {6, 5}, {29, 13}}) {
        // Stretching is asked for because 29 x 13 has not the shape of the 12 x 10 screen and
        // would otherwise get borders that the scaled reference lacks.
        const std::vector<Decoded> frames =
            playGif(source.open(KORVO_PIXEL_RGBA8888, KORVO_OPTION_STRETCH).get(), width, height);
        ASSERT_EQ(frames.size(), expected.size());
        EXPECT_EQ(frames.back().result, KORVO_GIF_LAST_FRAME);
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_TRUE(samePixels(asGif(frames[i].picture), pointScaled(asGif(expected[i]), width, height)))
                << i;
        }
    }
    // Both pixels were last touched by a frame with disposal 2 and lie outside the frames after
    // it. The fifth frame, without a transparent index, leaves 0, 8 white with zero alpha; the
    // second, which has one, leaves 1, 1 all zero.
    const Picture last = playGif(source.open().get(), 12, 10).back().picture;
    EXPECT_EQ(pixelOf(last, 0, 8), (Pixel{0xFF, 0xFF, 0xFF, 0}));  // after an opaque frame
    EXPECT_EQ(pixelOf(last, 1, 1), Pixel{});                       // after a transparent one
}

TEST(GifAnimation, AFrameOffTheScreenShowsTheCanvas) {
    TestSource source(GifFile{4, 4, {{0, 0, 4, 4}, {20, 1, 2, 2}, {1, 20, 2, 2}}}.write());
    for (const Decoded& frame : playGif(source.open().get(), 4, 4)) {
        EXPECT_TRUE(samePixels(frame.picture, plain(still(4, 4))));
    }
}

// A state that frames have been played from has no first image left, part way through or after the last: the
// still is refused, nothing is written, and the frames go on.
TEST(GifAnimation, AStillAfterFramesIsRefusedAndWritesNothing) {
    const Bytes file = GifFile{4, 4, {{0, 0, 4, 4}, {1, 1, 2, 2}}}.write();
    for (const int frames : {1, 2}) {
        TestSource source(file);
        const DecInfoPtr info = source.open();
        uint32_t pixels[16];
        for (int i = 0; i < frames; ++i) EXPECT_NE(ZIRUDERORI_DecodeAGIF(info.get(), pixels, 4, 4), 0);
        const Decoded still = decodeInto(4, 4, KORVO_PIXEL_RGBA8888, [&](uint8_t* out) {
            return ZIRUDERORI_DecodeGIF(info.get(), out, 4, 4);
        });
        EXPECT_EQ(still.result, 0) << frames;
        EXPECT_EQ(still.picture.pixels, Bytes(still.picture.pixels.size(), kUnwritten));
        // After one frame the second is still to come and is the last. After two there is nothing
        // left, and the result is 0.
        EXPECT_EQ(ZIRUDERORI_DecodeAGIF(info.get(), pixels, 4, 4), frames == 1 ? KORVO_GIF_LAST_FRAME : 0);
        EXPECT_EQ(ZIRUDERORI_DeleteGIFInfo(info.get()), 1);
    }
}

TEST(GifAnimation, ReportsTheNextDelayAndSeesNoFramesInOtherData) {
    // The decoy starts with the mark of a frame but stands where no frame can start, so a search
    // for that byte alone would count frames that do not exist.
    const Bytes decoy{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 4, 1, 1, 0};
    Bytes blocks{0x3B, 0x21, 0xFE, 0, 0x21, 0x55, uint8_t(decoy.size())};
    append(blocks, decoy);
    append(blocks, Bytes{0, 0x2C, 0x40, 0x9C, 0, 0, 0, 0, 0, 0, 0});  // 40000 is too far to the right
    TestSource source(GifFile{2,
                              2,
                              {{.width = 2, .height = 2, .delay = 10, .after = decoy},
                               {.width = 2, .height = 2, .delay = 20, .before = blocks},
                               {.width = 2, .height = 2, .delay = 300}}}
                          .write());
    const DecInfoPtr info = source.open();
    uint32_t pixels[4];
    // Each call reports the delay of the frame that comes next, in milliseconds: after the first
    // frame the second's 20 hundredths give 200. The last frame has no successor and reports 0, as
    // does the call after it.
    for (const auto& [result, delay] : {std::pair(1, 200u), {1, 3000u}, {3, 0u}, {0, 0u}}) {
        EXPECT_EQ(ZIRUDERORI_DecodeAGIF(info.get(), pixels, 2, 2), result);
        EXPECT_EQ(info->gifDuration, delay);
    }
    ZIRUDERORI_DeleteGIFInfo(info.get());
}

TEST(GifAdapter, DecodesAStillAtTheSampledOrAGivenSize) {
    const GifFile file = still(100, 10);
    for (const auto& [width, height] : {std::pair(33, 3), {120, 7}}) {
        TestSource source(file.write());
        const DecInfoPtr info = source.open();
        EXPECT_EQ(ZIRUDERORI_ParseGIFHeader_SKIA(info->source, info.get(), 0, 0), 0);
        // A sample size of 3 gives 100 / 3 = 33 by 10 / 3 = 3, rounded down, while a size of 0 is
        // refused above.
        ASSERT_EQ(ZIRUDERORI_ParseGIFHeader_SKIA(info->source, info.get(), 3, 0), 1);
        EXPECT_EQ(std::tuple(info->imageWidth, info->outputWidth, info->outputHeight),
                  std::tuple(100u, 33u, 3u));
        if (width != 33) ZIRUDERORI_SetGIF_SKIA(info.get(), width, height);
        const GuardedBuffer out(width * height * 4);
        EXPECT_EQ(ZIRUDERORI_DecodeGIF(info.get(), out.data(), width, height), 1);
        EXPECT_TRUE(samePixels(out, pointScaled(plain(file), width, height)));
        // The size can be set only between the header parse and the decode; afterwards the call is
        // refused.
        EXPECT_EQ(ZIRUDERORI_SetGIF_SKIA(info.get(), 1, 1), 0);
    }

    // The header parse fixes the output at 100 x 10, so a buffer of 100 x 9 has to be refused
    // rather than overrun.
    const Decoder intoTooSmallABuffer = [](DecInfo* info, void* out, int width, int height) -> int {
        return ZIRUDERORI_ParseGIFHeader_SKIA(info->source, info, 1, 0) &&
               ZIRUDERORI_DecodeGIF(info, out, width, height);
    };
    EXPECT_EQ(decode(intoTooSmallABuffer, file.write(), {100, 9}).result, 0);
}

TEST(GifAdapter, DescribesAndPlaysAnAnimation) {
    TestSource source(kAnimation.write());
    const DecInfoPtr info = source.open(KORVO_PIXEL_BGRA8888);
    EXPECT_EQ(ZIRUDERORI_GetColorMap(info.get()), nullptr);
    ASSERT_EQ(ZIRUDERORI_ParseGIFHeader_SKIA(info->source, info.get(), 2, 1), 1);
    int colors = 0, transparentIndex = 0, delay = 0;
    EXPECT_EQ(ZIRUDERORI_GetColorInfo(info.get(), &colors, &transparentIndex, &delay), 1);
    // These describe the first frame, whose 10 hundredths of a second are reported as 100
    // milliseconds.
    EXPECT_EQ(std::tuple(colors, transparentIndex, delay), std::tuple(GifFile::kColors, 2, 100));
    const Bytes triples = GifFile::globalColors();
    EXPECT_EQ(ZIRUDERORI_GetColorMap(info.get())[0] & 0xFF, triples[0]);
    EXPECT_EQ(ZIRUDERORI_GetColorMap(info.get())[0] & 0xFF, triples[2] & 0xFE);

    const std::vector<Decoded> frames = playGif(info.get(), 6, 5);
    // The same animation played without the adapter; sampling 12 x 10 by 2 gives the 6 x 5 asked
    // for here.
    const std::vector<Decoded> expected = playGif(source.open(KORVO_PIXEL_BGRA8888).get(), 6, 5);
    ASSERT_EQ(frames.size(), expected.size());
    EXPECT_TRUE(samePixels(frames.back().picture, expected.back().picture));

    EXPECT_EQ(ZIRUDERORI_SetDecodeAGIFBuffer(nullptr, nullptr, 5), nullptr);
    void** table = ZIRUDERORI_SetDecodeAGIFBuffer(nullptr, nullptr, 4);
    EXPECT_EQ(table[3], nullptr);
    // Nothing here frees this block: it is left to ZIRUDERORI_DeleteGIFInfo_SKIA together with the
    // table.
    table[3] = std::malloc(1);
    ZIRUDERORI_DeleteGIFInfo_SKIA(table, 4);
}

}  // namespace
}  // namespace korvo::test
