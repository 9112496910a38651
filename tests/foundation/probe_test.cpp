/*
 * Gives pictures and hand-made headers to the library's parsers and checks the type, size and
 * details they report. Sample makes its files by piping one fixed picture through command line
 * converters, and probe() opens such bytes as a given kind of source and returns the answer
 * together with the global error. Tests that need the state left in the DecInfo, or several calls
 * on it, open the source themselves. The last test compares the results with ImageMagick's on the
 * corpus folders that have files.
 */
#include <gtest/gtest.h>
#include <korvo/probe.h>

#include <map>
#include <sstream>

#include "foundation/header_probes.h"
#include "support/failure_injection.h"
#include "support/log_capture.h"
#include "support/picture.h"
#include "support/sources.h"

namespace korvo::test {
namespace {

// 137 = 17 * 8 + 1 and 9 = 8 + 1, so both sides run one pixel into a further 8 x 8 JPEG block, and
// a row of one-bit pixels ends inside its 18th byte.
constexpr int kWidth = 137;
constexpr int kHeight = 9;

// A command that turns a PNM picture on its standard input into a file, with what the probe should
// report for it. The defaults describe a still picture that is not progressive.
struct Sample {
    const char* command;
    ImageTypeCode type;
    uint32_t frames = 1;
    uint32_t progressive = 0;

    Bytes file() const { return run(command, toPnm(samplePicture(kWidth, kHeight))); }
};

// The delay counts hundredths of a second, so each of the two frames is shown for 30 ms, which the
// test of GIF delays relies on.
constexpr const char* kAnimation = "convert -delay 3 - \\( +clone -negate \\) gif:-";

// The allocation test takes the first entry as its JPEG, so a plain JPEG must stay in front. An
// interlaced PNG counts as progressive.
const Sample kSamples[] = {
    {"cjpeg", KORVO_IMAGE_JPEG},
    {"cjpeg -progressive", KORVO_IMAGE_JPEG, 1, 1},
    {"pnmquant 4 | pnmtopng", KORVO_IMAGE_PNG},
    {"pnmquant 4 | pnmtopng -interlace", KORVO_IMAGE_PNG, 1, 1},
    {"pnmquant 4 | ppmtobmp", KORVO_IMAGE_BMP},
    {"pnmquant 4 | ppmtobmp -os2", KORVO_IMAGE_BMP},
    {"pnmquant 4 | pamtogif -comment note", KORVO_IMAGE_GIF},
    {kAnimation, KORVO_IMAGE_ANIMATED_GIF, 2},
    {"ppmtopgm | pgmtopbm -threshold | pbmtowbmp", KORVO_IMAGE_WBMP},
};

struct Probed {
    ImageTypeCode type;
    ParseInfo found;
    int32_t error;
};

Probed probe(ByteSpan file, InputSourceType sourceType = KORVO_SOURCE_MEMORY) {
    TestSource source(file, sourceType);
    Probed probed{};
    probed.type = ZIRUDEROR_Parser(source.open().get(), &probed.found);
    // The error is global, so it is copied before another call into the library can change it.
    probed.error = gZIRUDEROR_Error;
    return probed;
}

// Makes the first 26 bytes of a BMP, just enough to reach the end of the height at 22 + 4. The
// info header's size stands at 14, after the 14 bytes of the file header. All bytes not set here
// stay zero, the second one of the signature included.
Bytes bmpHeader(uint8_t infoSize, int32_t width, int32_t height) {
    Bytes header(26);
    header[0] = 'B';
    header[14] = infoSize;
    storeUnaligned(&header[18], width);
    storeUnaligned(&header[22], height);
    return header;
}

TEST(Probe, FindsTypeAndSizeOfEveryFormatFromEverySource) {
    for (const Sample& sample : kSamples) {
        const Bytes file = sample.file();
        saveFuzzSeed("probe", file);
        for (const InputSourceType sourceType : kAllSourceTypes) {
            const auto [type, found, error] = probe(file, sourceType);
            EXPECT_EQ(
                std::tuple(type, found.width, found.height, found.frames, found.progressive,
                           found.sourceSize),
                std::tuple(sample.type, kWidth, kHeight, sample.frames, sample.progressive, file.size()))
                << sample.command << ", source " << sourceType;
        }
    }
}

TEST(Probe, ATruncatedFileIsRefusedOrHasItsTrueSize) {
    for (const Sample& sample : kSamples) {
        const Bytes file = sample.file();
        // Cuts the file at every length short of the whole, so the end falls inside each header
        // field once.
        for (size_t size = 1; size < file.size(); ++size) {
            const auto [type, found, error] = probe(ByteSpan(file).first(size));
            if (size < kSignatureSize) {
                // Too short to tell any format, so here the exact error is asked for, not just a
                // refusal.
                ASSERT_EQ(std::pair(type, error), std::pair(0u, int32_t{KORVO_ERROR_NOT_RECOGNIZED}));
            } else if (type != KORVO_IMAGE_UNKNOWN) {
                // A cut file may still be accepted when its header is whole, but then its size
                // must be right, not made up from missing bytes.
                ASSERT_EQ(std::tuple(found.width, found.height), std::tuple(kWidth, kHeight))
                    << sample.command << size;
            }
        }
    }
}

// Its decoder refuses one that is cut short, and callers make the picture first.
TEST(Probe, AWbmpMustHoldItsRows) {
    // After a header of four bytes, 9 pixels take two bytes a row, so two rows need 4 + 4 = 8
    // bytes and seven are too few. In the last case each side takes two bytes of seven bits: 0x75
    // * 128 + 0x18 = 15000.
    const std::pair<Bytes, ImageTypeCode> cases[] = {
        {{0, 0, 9, 2, 0, 0, 0, 0}, KORVO_IMAGE_WBMP},  // two bytes a row
        {{0, 0, 9, 2, 0, 0, 0}, KORVO_IMAGE_UNKNOWN},
        {{0, 0, 0xF5, 0x18, 0xF5, 0x18, 0, 0, 0, 0}, KORVO_IMAGE_UNKNOWN},  // 15000 x 15000
    };
    for (const auto& [file, type] : cases) {
        saveFuzzSeed("probe", file);
        EXPECT_EQ(probe(file).type, type) << file.size();
    }
}

TEST(Probe, AppliesTheSizeLimits) {
    // 30000 x 7500 is exactly 225 million pixels and passes; one row more does not, nor does a
    // side of 30001 however small the area. A negative height is valid in a BMP, where it means
    // rows from the top down. INT32_MIN as a width has no positive counterpart.
    const std::tuple<int32_t, int32_t, bool> cases[] = {{30000, 7500, true}, {30000, 7501, false},
                                                        {30001, 1, false},   {0, 5, false},
                                                        {5, -200, true},     {INT32_MIN, 1, false}};
    for (const auto& [width, height, accepted] : cases) {
        TestSource source(bmpHeader(40, width, height));
        const DecInfoPtr info = source.open();
        ParseInfo found;
        EXPECT_EQ(ZIRUDEROR_Parser(info.get(), &found) != KORVO_IMAGE_UNKNOWN, accepted)
            << width << " x " << height;
        // The type and the height are reported for refused sizes too, the height without its sign:
        // -200 gives 200.
        EXPECT_EQ(info->imageType, KORVO_IMAGE_BMP);
        EXPECT_EQ(found.height, uint32_t(std::abs(height)));
    }
    // Must exist before the probe whose message it is to catch.
    const LogCapture log;
    EXPECT_EQ(probe(bmpHeader(16, 1, 1)).type, KORVO_IMAGE_UNKNOWN);
    EXPECT_TRUE(log.contains("[DRAV_Parse:577]"));
}

TEST(Probe, ReadsTheJpegSummaryAcrossABlockBoundary) {
    // Colour with 2x1 sampling and a restart every 5 blocks, so each value checked below differs
    // from what a plain grayscale file would give.
    const Bytes jpeg = run("cjpeg -sample 2x1 -restart 5B", toPnm(samplePicture(kWidth, kHeight)));
    // Moves the JPEG's own headers along, one byte at a time: they start at 4 + padding, from 181
    // down to 152 bytes before the end of the first block, so the boundary falls at 30 different
    // places in them.
    for (size_t padding = KORVO_STREAM_BLOCK_SIZE - 185; padding < KORVO_STREAM_BLOCK_SIZE - 155; ++padding) {
        // A start marker and a comment segment, whose two length bytes count themselves but not
        // the marker. That is why the file is then filled up to 4 + padding.
        Bytes file = {0xFF, marker::kSoi, 0xFF, marker::kCom, uint8_t(padding >> 8), uint8_t(padding)};
        // A comment full of 0xFF looks like marker prefixes to a parser that searches it instead
        // of skipping it by its length.
        file.resize(4 + padding, 0xFF);
        // Leaves out the JPEG's own start marker, since the file already begins with one.
        file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
        for (const InputSourceType sourceType : kAllSourceTypes) {
            const ParseInfo found = probe(file, sourceType).found;
            ASSERT_EQ(std::tuple(found.width, found.maxHSampling, found.maxVSampling, found.components,
                                 found.restartInterval),
                      std::tuple(kWidth, 2, 1, 3, 5))
                << padding << ", source " << sourceType;
        }
    }
}

TEST(Probe, JpegProbesLookPastLeadingAndTrailingBytes) {
    // The junk ends in 0xFF, right before the 0xFF of the start marker, so the search must not
    // lose the marker by pairing the wrong two bytes. printf does not read its input, which leaves
    // the picture to cjpeg.
    Bytes file = run("printf 'junk\\377' ; cjpeg -grayscale -sample 2x2; printf trailer",
                     toPnm(samplePicture(kWidth, kHeight)));
    TestSource source(file);
    const DecInfoPtr info = source.open();
    ParseInfo found;
    // The general parser wants the signature at the very start; only the JPEG parser below
    // searches for it.
    EXPECT_EQ(ZIRUDEROR_Parser(info.get(), &found), KORVO_IMAGE_UNKNOWN);
    ASSERT_EQ(ZIRUDEROR_JpgParser(info.get(), &found), 1);
    // The sampling is 1 although 2x2 was asked for, as the picture has a single component.
    EXPECT_EQ(std::tuple(info->imageType, info->imageWidth, info->maxHSampling),
              std::tuple(KORVO_IMAGE_JPEG, kWidth, 1));
    // The offset lies just behind the end marker, with the 7 bytes of "trailer" after it.
    EXPECT_EQ(DRAVJ_GetEOIOffset(info->source, &found), std::ssize(file) - 7);
}

TEST(Probe, AddsUpGifDelays) {
    TestSource source(Sample{kAnimation}.file());
    const DecInfoPtr info = source.open();
    // Two frames of 30 ms make 60. A minimum of 50 raises each to 50, which makes 100. The second
    // pass on the same DecInfo must start its sum afresh, or it would give 160.
    for (const auto& [minimumDelay, duration] : {std::pair(0, 60u), {50, 100u}}) {
        EXPECT_EQ(ZIRUDEROR_SimpleParserGIF(info.get(), nullptr, minimumDelay), KORVO_IMAGE_ANIMATED_GIF);
        EXPECT_EQ(info->gifDuration, duration);
    }
    // This call does not tell an animated GIF from a still one.
    EXPECT_EQ(ZIRUDEROR_GetImageType(info.get()), KORVO_IMAGE_GIF);
}

TEST(Probe, AllocatesNothingForMemoryAndSurvivesFailedAllocationsForFiles) {
    const Bytes file = kSamples[0].file();
    ParseInfo found;
    TestSource memory(file);
    const DecInfoPtr info = memory.open();
    // Counted after the source is open, so that only what the parser itself requests is compared.
    const size_t before = bytesRequested();
    EXPECT_EQ(ZIRUDEROR_Parser(info.get(), &found), KORVO_IMAGE_JPEG);
    EXPECT_EQ(bytesRequested(), before);

    TestSource path(file, KORVO_SOURCE_PATH);
    // Opening is part of the repeated action, so its allocations fail in turn as well. The right
    // type must come out exactly when no allocation was made to fail.
    const int allocations = failEachInTurn(
        Resource::Memory, [&] { return ZIRUDEROR_Parser(path.open().get(), &found); },
        [](ImageTypeCode type, bool disturbed) { EXPECT_EQ(type == KORVO_IMAGE_JPEG, !disturbed); });
    // Shows that there were allocations to fail; with none, the check above would say little.
    EXPECT_GT(allocations, 2);
}

TEST(Probe, AgreesWithImageMagickOnTheCorpus) {
    const std::pair<const char*, ImageTypeCode> folders[] = {{"jpeg", KORVO_IMAGE_JPEG},
                                                             {"png", KORVO_IMAGE_PNG},
                                                             {"bmp", KORVO_IMAGE_BMP},
                                                             {"gif", KORVO_IMAGE_GIF}};
    for (const auto& [folder, expectedType] : folders) {
        const std::vector<std::string> paths = corpusFiles(folder);
        if (paths.empty()) continue;
        // A line for each frame of each file that it can read. A GIF's size is that of its screen.
        std::string command = expectedType == KORVO_IMAGE_GIF ? "identify -ping -format '%i %W %H\n'"
                                                              : "identify -ping -format '%i %w %h\n'";
        for (const std::string& path : paths) command += " '" + path + "'";
        // identify reports an error when it cannot read one of the files, and that must not
        // discard the lines for the others.
        std::istringstream lines(toText(run(command + " || true")));
        std::map<std::string, ParseInfo> identified;
        // Each line is one frame, so a path that comes up again adds to its count. The size kept
        // is that of its last line.
        for (std::string path; lines >> path; ++identified[path].frames)
            lines >> identified[path].width >> identified[path].height;
        // Guards against passing on nothing, as when identify fails for nearly all of the files.
        EXPECT_GT(identified.size(), paths.size() / 2);

        for (const std::string& path : paths) {
            // Probed before asking whether identify knows the file, so that broken files go
            // through the parser too.
            const auto [type, found, error] = probe(readFile(path));
            if (!identified.contains(path)) continue;  // broken on purpose: there is only no crash to ask for
            const ParseInfo& expected = identified[path];
            EXPECT_EQ(std::tuple(found.width, found.height, found.frames),
                      std::tuple(expected.width, expected.height, expected.frames))
                << path;
            EXPECT_EQ(type, expected.frames > 1 ? ImageTypeCode{KORVO_IMAGE_ANIMATED_GIF} : expectedType)
                << path;
        }
    }
}

}  // namespace
}  // namespace korvo::test
