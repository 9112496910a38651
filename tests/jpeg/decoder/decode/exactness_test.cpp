// Full-size decodes equal an independent decoder's, however the file is coded and wherever it comes from.
#include <korvo/probe.h>

#include <filesystem>
#include <set>

#include "support/jpeg_parts.h"

namespace korvo::test {
namespace {

// Codes synthetic pictures as JPEG, decodes them at full size and compares the pixels with those
// of a reference decoder. jpegtran rewrites coefficients without loss, so a single reference
// picture can serve several codings of the same file, and decodesTo opens a new source for every
// check. Where jpegtran alone can't give the wanted file, piecesOf cuts two files at their markers
// and restartsChangeAfterScan splices them. Tests that reuse a handle or pass options open the
// source themselves, because decodesTo hides the handle. The last test applies the comparison to
// stored files and names the ones that must be refused.
testing::AssertionResult decodesTo(const Bytes& file, const Picture& expected,
                                   InputSourceType type = KORVO_SOURCE_MEMORY) {
    TestSource source(file, type);
    const Decoded pixels = decodeWhole(*source.open(), expected.width, expected.height);
    // A refused decode has no pixels to compare, so it gets a message of its own.
    return pixels ? samePixels(*pixels, expected) : testing::AssertionFailure() << "refused";
}

TEST(Exactness, EveryLayoutAndCoding) {
    // One factor pair sets the first component and leaves the others at 1x1; lists such as
    // 1x1,2x2,1x1 also make chroma finer than luma. The sides 77 and 53 are multiples of none of
    // the MCU sides here, so each layout has ragged right and bottom edges. With 2x2, 77 is four
    // MCUs of 16 and 13 pixels over.
    for (const std::string layout :
         {"-grayscale", "-grayscale -sample 2x2", "-rgb", "-sample 1x1", "-sample 2x1", "-sample 1x2",
          "-sample 2x2", "-sample 4x1", "-sample 1x4", "-sample 4x2", "-sample 3x1", "-sample 2x2,1x2,1x2",
          "-sample 1x2,1x2,1x2", "-sample 2x2,2x1,1x1", "-sample 1x1,2x2,1x1"}) {
        // The leading space matters, as these are appended to the layout. A restart interval with
        // B counts MCUs, one without it counts MCU rows.
        for (const char* coding : {"", " -restart 3B", " -progressive", " -progressive -restart 1"}) {
            const Bytes file = sampleJpeg(77, 53, layout + coding);
            EXPECT_TRUE(decodesTo(file, referenceDecode(file))) << layout << coding;
            saveFuzzSeed("jpeg_decode", file);
            saveFuzzSeed("jpeg_region", file);
        }
    }
}

TEST(Exactness, TinyAndThinImages) {
    // With cjpeg's default 2x2 sampling an MCU is 16 x 16, so 16 x 16 is exactly one, while 17 x
    // 15 needs a second column for a single pixel and lacks a line at the bottom.
    for (const auto& [width, height] : {std::pair(1, 1), {2, 2}, {1, 40}, {40, 1}, {16, 16}, {17, 15}}) {
        for (const char* coding : {"", "-progressive"}) {
            const Bytes file = sampleJpeg(width, height, coding);
            EXPECT_TRUE(decodesTo(file, referenceDecode(file))) << width << "x" << height << coding;
        }
    }
}

TEST(Exactness, LosslessRewritesFromEverySource) {
    const Bytes plain = sampleJpeg(411, 301);
    // The file must span more than two stream blocks, or the sources that read in blocks would not
    // be tested across a refill.
    ASSERT_GT(plain.size(), 2u * KORVO_STREAM_BLOCK_SIZE);
    const Picture expected = referenceDecode(plain);

    // The second image follows the first one's EOI, so a decoder that reads on past it would go
    // wrong.
    Bytes withSecondImage = run("jpegtran -progressive", plain);
    withSecondImage.insert(withSecondImage.end(), plain.begin(), plain.end());
    // Each entry reads component: first-last coefficient, high bit, low bit. A progressive AC scan
    // may hold one component only, hence three of them.
    const std::string acScans = "0: 1-63, 0, 0; 1: 1-63, 0, 0; 2: 1-63, 0, 0;";
    // Entries without coefficient ranges, such as 0; 1 2;, make sequential scans; a list such as 0
    // 1 interleaves those components in one scan.
    const std::pair<const char*, Bytes> variants[] = {
        {"plain", plain},
        {"optimised, with restarts", run("jpegtran -optimize -restart 1", plain)},
        {"progressive, with another image after it", withSecondImage},
        {"a DC scan for each component",
         withScans(plain, "0: 0-0, 0, 0; 1: 0-0, 0, 0; 2: 0-0, 0, 0;" + acScans, "-restart 5B")},
        {"two components in the first scan", withScans(plain, "0 1: 0-0, 0, 0; 2: 0-0, 0, 0;" + acScans)},
        {"luma and chroma in two sequential scans", withScans(plain, "0; 1 2;")},
    };
    for (const auto& [name, file] : variants) {
        for (const InputSourceType type : kAllSourceTypes) {
            EXPECT_TRUE(decodesTo(file, expected, type)) << name << ", source " << type;
        }
    }
}

// A segment, or a scan header with the entropy-coded data that follows it.
struct Piece {
    uint8_t code;
    // Starts with the marker itself, so pieces can be copied into a new file as they are.
    Bytes bytes;
};

// The pieces between SOI and EOI, each running to the next marker that is not a restart.
std::vector<Piece> piecesOf(const Bytes& file) {
    std::vector<Segment> markers = segmentsOf(file);
    // Restart markers lie inside a scan's data; left in the list, they would split one scan into
    // many pieces.
    std::erase_if(markers, [](const Segment& segment) { return marker::isRestart(segment.code); });
    std::vector<Piece> pieces;
    // Index 0 is SOI. A piece needs the following marker as its end, so the last marker never
    // starts one, and nothing after EOI is taken.
    for (size_t i = 1; i + 1 < markers.size() && markers[i].code != marker::kEoi; ++i) {
        const auto start = file.begin() + ptrdiff_t(markers[i].offset);
        pieces.push_back({markers[i].code, Bytes(start, file.begin() + ptrdiff_t(markers[i + 1].offset))});
    }
    return pieces;
}

// The first `scans` scans of `before`, a DRI of `interval`, and the later scans of `after`, with the tables
// that `after` defined for them. Both are progressive copies of one file by the same script.
Bytes restartsChangeAfterScan(const Bytes& before, const Bytes& after, int scans, int interval) {
    Bytes file = markerBytes(marker::kSoi);
    int scan = 0;
    for (const auto& [code, bytes] : piecesOf(before)) {
        // Tested before copying, so tables that stand between the last wanted scan and the next
        // are left out; those of the other file take their place.
        if (scan == scans) break;
        std::ranges::copy(bytes, std::back_inserter(file));
        scan += code == marker::kSos;
    }
    // Stands after the copied scans, so it governs only what follows. An interval of 0 turns
    // restarts off.
    std::ranges::copy(jpegSegment(marker::kDri, bigEndian16(interval)), std::back_inserter(file));
    scan = 0;
    for (const auto& [code, bytes] : piecesOf(after)) {
        // Counted before the test below, unlike in the first loop: with scans = 2, the first SOS
        // copied is the third.
        scan += code == marker::kSos;
        // Tables of the skipped scans are copied too, since a later scan may still use them; a
        // newer definition replaces an older one. The frame header and quantisation tables came
        // with the first file, and this file's own DRI is dropped so that the one written above
        // stays in force.
        if (code == marker::kDht || (code == marker::kSos && scan > scans))
            std::ranges::copy(bytes, std::back_inserter(file));
    }
    return joined({file, markerBytes(marker::kEoi)});
}

TEST(Exactness, EachProgressiveScanKeepsTheRestartIntervalInForceAtItsStart) {
    constexpr int kInterval = 5;
    const Bytes plain = sampleJpeg(211, 101);
    const Picture expected = referenceDecode(plain);
    const Bytes withRestarts =
        run("jpegtran -progressive -restart " + std::to_string(kInterval) + "B", plain);
    const Bytes without = run("jpegtran -progressive", plain);
    for (const int scans : {1, 2, 5}) {
        // The interval passed must match how the later scans were coded: 0 for the file without
        // restarts, kInterval for the one with them.
        for (const auto& [name, file] :
             {std::pair("cancelled", restartsChangeAfterScan(withRestarts, without, scans, 0)),
              std::pair("begun", restartsChangeAfterScan(without, withRestarts, scans, kInterval))}) {
            // The reference decoder must first read the spliced file as the same picture, so that
            // a failure below is the library's and not the splice's.
            ASSERT_TRUE(samePixels(referenceDecode(file), expected))
                << "the fixture, " << name << " after " << scans;
            for (const InputSourceType type : kAllSourceTypes) {
                EXPECT_TRUE(decodesTo(file, expected, type))
                    << name << " after " << scans << ", source " << type;
            }
        }
    }
}

TEST(Exactness, AHandleServesAgainAtAnotherSize) {
    const Bytes twoScans = withScans(sampleJpeg(90, 130), "0; 1 2;");
    saveFuzzSeed("jpeg_decode", twoScans);
    TestSource source(twoScans);
    const DecInfoPtr info = source.open();
    // Half size first, then full size on the same handle: a scale or scan position left over from
    // the first decode would spoil the second.
    ASSERT_TRUE(decodeWhole(*info, 45, 65));
    EXPECT_TRUE(samePixels(decodeWhole(*info, 90, 130).value(), referenceDecode(twoScans)));
}

TEST(Exactness, ScansThatTwoDecodersCannotCoverAreRefused) {
    // Contrast 0; 1 2;, which decodes in the tests above. Here chroma is split between scans, even
    // in the second script, which has only two.
    for (const char* script : {"0; 1; 2;", "0 1; 2;"}) {
        EXPECT_FALSE(decodeWhole(withScans(sampleJpeg(40, 40), script), 40, 40)) << script;
    }
}

// The picture is stood upright and then turned as asked, the same way however often the handle decodes.
TEST(Exactness, ExifOrientationAndTheRequestedTurnAdd) {
    // Unequal sides make a missing or extra quarter turn change the size as well as the pixels.
    const Bytes plain = sampleJpeg(50, 90);
    // Read with djpeg directly to have the picture as stored, before any turn.
    const Picture stored = fromPnm(run("djpeg -dct int -nosmooth", plain));
    // Each requested turn, with the orientation that asks for the same turn.
    constexpr std::pair<uint32_t, int> kTurns[] = {
        {0, 1}, {KORVO_OPTION_ROTATE_90, 6}, {KORVO_OPTION_ROTATE_180, 3}, {KORVO_OPTION_ROTATE_270, 8}};
    for (const int orientation : {1, 2, 3, 6, 8}) {
        const Bytes file = run("exiftool -n -Orientation=" + std::to_string(orientation) + " -", plain);
        const Picture standing = upright(stored, orientation);
        for (const auto& [rotation, sameTurn] : kTurns) {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << ", rotation " << rotation);
            // The turns are applied one after the other: orientation 6 with ROTATE_90 takes 50 x
            // 90 to 90 x 50 and back to 50 x 90, a half turn in all.
            const Picture expected = toRgba(upright(standing, sameTurn));
            TestSource source(file);
            const DecInfoPtr info =
                source.open(KORVO_PIXEL_RGBA8888, KORVO_OPTION_EXIF_ORIENTATION | rotation);
            // The same handle decodes twice, which would show a turn added again on the second
            // call.
            for (const char* time : {"first", "second"}) {
                EXPECT_TRUE(samePixels(decodeWhole(*info, expected.width, expected.height).value(), expected))
                    << time;
            }
            const DecInfoPtr parallel =
                source.open(KORVO_PIXEL_RGBA8888, KORVO_OPTION_EXIF_ORIENTATION | rotation);
            const Decoded pixels =
                decodeInto(KORVO_PIXEL_RGBA8888, expected.width, expected.height, [&](uint8_t* out) {
                    return ZIRUDEROR_PDecodeJPEG(parallel.get(), out, expected.width, expected.height, 1);
                });
            EXPECT_TRUE(samePixels(pixels.value(), expected)) << "in parallel";
        }
    }
}

// Four-component images are converted by arithmetic that rounds down where djpeg's rounds to nearest.
TEST(Exactness, RealFiles) {
    const std::set<std::string> refused = {
        "incomplete_image.jpg",  // ends far above the bottom
        "mjpeg_huffman.jpg",     // has no Huffman tables
        "sos_news.jpeg",         // has a sequential scan for each component
    };
    for (const std::string& path : corpusFiles("jpeg")) {
        SCOPED_TRACE(path);
        const Bytes file = readFile(path);
        TestSource source(file);
        const DecInfoPtr info = source.open();
        ParseInfo header{};
        const bool known = ZIRUDEROR_Parser(info.get(), &header) == KORVO_IMAGE_JPEG;
        const Decoded pixels =
            known ? decodeWhole(*info, int(header.width), int(header.height)) : std::nullopt;
        // Works both ways: a listed file that decodes fails the test, and so does an unlisted one
        // that is refused.
        EXPECT_EQ(!pixels, refused.contains(std::filesystem::path(path).filename()));
        if (!pixels) continue;
        // The component count is in djpeg's messages. The order of the redirections sends those to
        // the pipe and drops the picture, and the small scale keeps the extra decode cheap.
        const bool fourComponents =
            toText(run("djpeg -verbose -scale 1/8 2>&1 >/dev/null || true", file)).find("components=4") !=
            std::string::npos;
        // Damaged files may make the reference exit with an error after writing a picture, which
        // the "|| true" lets through.
        EXPECT_TRUE(samePixels(*pixels, referenceDecode(file, "|| true"), fourComponents ? 4 : 0));
    }
}

}  // namespace
}  // namespace korvo::test
