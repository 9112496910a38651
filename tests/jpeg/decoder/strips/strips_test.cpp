// Strips of every kind must join to the picture that a whole decode gives.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/pixel_format.h"
#include "jpeg/decoder/setup/output_geometry.h"
#include "support/failure_injection.h"
#include "support/jpeg.h"
#include "support/log_capture.h"

namespace korvo::test {
namespace {

constexpr PixelFormat kRgba = KORVO_PIXEL_RGBA8888;
// With this flag the output buffer holds just the rows of one strip. Without it the buffer is as
// high as the whole picture and the decoder puts each strip in its place.
constexpr uint32_t kStripBuffer = KORVO_STRIP_FLAG_STRIP_BUFFER;
constexpr uint32_t kIndexing = KORVO_STRIP_FLAG_STRIP_BUFFER | KORVO_STRIP_FLAG_BUILD_INDEX;
// A scan script: component 0 has a scan of its own, and components 1 and 2 share the second, so no
// row has its colour before the second scan is read.
constexpr char kLumaThenChroma[] = "0;\n1 2;\n";

Bytes jpeg(Size size, const std::string& options = "") {
    Bytes file = sampleJpeg(size.width, size.height, options);
    saveFuzzSeed("jpeg_strips", file);
    return file;
}

size_t bytesOf(PixelFormat format, Size size) { return *pictureSize(format, size.width, size.height); }

// With only a size given, a request means RGBA stretched to that size. Stretching keeps borders
// and cropping out of the comparisons that are not about them.
struct Request {
    Size size;
    PixelFormat format = kRgba;
    uint32_t options = KORVO_OPTION_STRETCH;
};

using Midpoints = std::vector<MidPoint>;

// A whole decode, and as many midpoints as `saved` has room for.
Bytes wholeDecode(ByteSpan file, const Request& request, Midpoints* saved = nullptr) {
    TestSource source(file);
    const DecInfoPtr info = source.open(request.format, request.options);
    // A count of zero asks for no midpoints. Otherwise the size of the caller's vector is the
    // number asked for, so it must be sized before the call.
    info->midpointCount = saved ? static_cast<int32_t>(saved->size()) : 0;
    Bytes whole = decodeWhole(*info, request.size.width, request.size.height).value();
    // An entry that the decode left null becomes a blank record and is not skipped, so the index
    // of a record stays the index of its midpoint.
    for (int i = 0; i < info->midpointCount; ++i)
        (*saved)[i] = info->midpoints[i] ? *info->midpoints[i] : MidPoint{};
    return whole;
}

// A handle that is being decoded in strips.
class Strips {
public:
    // The members are built in the order of their declaration: the handle is opened from the
    // source, so source_ must stay declared before info_. It also goes after info_ on destruction.
    Strips(ByteSpan file, const Request& request, InputSourceType type = KORVO_SOURCE_MEMORY,
           const Midpoints& midpoints = {})
        : request_(request), source_(file, type), info_(source_.open(request.format, request.options)) {
        for (const MidPoint& record : midpoints)
            *(info_->midpoints[info_->midpointCount++] = allocateRecord<MidPoint>().release()) = record;
    }
    // Runs before the members go, also when a failed assertion leaves a test early. Tests that
    // abort by themselves therefore abort twice, and the second call has to cope with a handle
    // that holds nothing.
    ~Strips() { ZIRUDEROR_AbortJPEGIter(info()); }

    DecInfo* info() const { return info_.get(); }

    // One step of the preparation with its raw answer. A progressive image takes several steps,
    // and the test of previews stops between them to decode what has been read so far.
    int prepareOnce() const {
        return ZIRUDEROR_PrepareJPEGIter(info(), request_.size.width, request_.size.height);
    }

    // Repeats the step until the answer is something other than "more", so the result is finished,
    // failed or cancelled. Strips are normally asked for after "finished".
    int prepare() const {
        int answer = KORVO_STRIP_MORE;
        while (answer == KORVO_STRIP_MORE) answer = prepareOnce();
        return answer;
    }

    // The height passed on is that of the buffer, not of the picture: with the strip-buffer flag
    // it equals `rows`, otherwise it is the full height. The method is const although each call
    // moves the decoder on, because the handle is reached through a pointer.
    int next(uint8_t* out, uint32_t flags, int rows) const {
        return ZIRUDEROR_DecodeJPEGIter(info(), out, request_.size.width,
                                        flags & kStripBuffer ? rows : request_.size.height, flags, rows);
    }

    // Index 0 continues the one sequence of strips from the top. An index from 1 picks the part
    // that starts at that midpoint, part 1 being the one at row 0, so three midpoints give parts 1
    // to 4. The buffer needs room for the margins above and below as well as for `rows`.
    int nextWithMargins(uint8_t* out, int rows, uint32_t index = 0, uint32_t flags = kStripBuffer) const {
        const auto [width, height] = request_.size;
        return index == 0 ? ZIRUDEROR_DecodeJPEGIter4PXN(info(), out, width, height, flags, rows)
                          : ZIRUDEROR_DecodeJPEGMidpIter4PXN(info(), out, width, height, flags, index, rows);
    }

    // All that is left, into a buffer for the whole picture; nothing on failure.
    Decoded rest(int rows, uint32_t flags = 0) const {
        // Every call gets the same pointer to the start of the buffer, as the decoder keeps count
        // of the rows. The last answer decides whether there is a picture. Passing the
        // strip-buffer flag here would write each strip over the one before.
        return decodeInto(request_.format, request_.size.width, request_.size.height, [&](uint8_t* out) {
            int answer = KORVO_STRIP_MORE;
            while (answer == KORVO_STRIP_MORE) answer = next(out, flags, rows);
            return answer;
        });
    }

private:
    Request request_;
    TestSource source_;
    DecInfoPtr info_;
};

// Rows [top, top + rows) of `whole` as a picture of their own. Those that lie at most `margin` rows outside
// [first, height) repeat the edge; those beyond hold `fill`, or `chromaFill`.
struct Band {
    // `top` may be negative: a band that starts with a margin above the picture has a top of -1 or
    // -2.
    int top, rows;
    int margin = 0;
    int first = 0;
    // By default the rows below the picture are expected to be untouched, still holding the
    // pattern that the buffer was filled with.
    uint8_t fill = kUnwritten, chromaFill = kUnwritten;
};

// Builds the expected bytes plane by plane. Take height 131, top 110, 22 rows and no margin in
// NV21: luma row 131 does not exist and gets the fill, while the chroma has ceil(131 / 2) = 66
// rows, so its rows 55 to 65 are all real.
Bytes bandOf(const Bytes& whole, const Request& request, const Band& band) {
    const auto [width, height] = request.size;
    Bytes bytes;
    const uint8_t* plane = whole.data();
    // `step` is the length of a plane row in bytes, and `span` is how many picture rows one plane
    // row covers: 1 for luma and packed pixels, 2 for halved chroma.
    const auto appendPlane = [&](size_t step, int span, uint8_t fill) {
        const int planeRows = ceilDiv(height, span);
        // With a span of 2, top and rows have to be even. Division rounds towards zero, so a top
        // of -2 gives chroma row -1, but -1 would give row 0 and lose the margin.
        for (int y = band.top / span; y < (band.top + band.rows) / span; ++y) {
            // Clamping repeats the first row that can be had and the last row of the plane. It
            // also keeps the pointer inside `whole` for rows that end up as fill.
            const uint8_t* row = plane + step * std::clamp(y, band.first / span, planeRows - 1);
            // The margin shrinks with the plane: 2 rows of luma go with 1 row of chroma.
            if (y < planeRows + band.margin / span) {
                bytes.insert(bytes.end(), row, row + step);
            } else {
                bytes.insert(bytes.end(), step, fill);
            }
        }
        // Moves on to the next plane of `whole`, so the calls below must follow the order of the
        // planes in memory.
        plane += step * planeRows;
    };
    // The lower bound of 1 gives the luma plane one byte per pixel in the formats for which
    // bytesPerPixel has no whole number of bytes to offer.
    appendPlane(width * std::max(bytesPerPixel(request.format), 1), 1, band.fill);
    // Interleaved chroma has two bytes for each pair of columns, so a width of 115 makes rows of
    // 116 bytes. I420 below has two planes of 58 instead. Another planar format would need its own
    // planes here before it could be compared.
    if (request.format == KORVO_PIXEL_NV21) appendPlane(roundUp(width, 2), 2, band.chromaFill);
    for (int c = 0; request.format == KORVO_PIXEL_I420 && c < 2; ++c)
        appendPlane(ceilDiv(width, 2), 2, band.chromaFill);
    return bytes;
}

// Decodes strips with margins from row `top` down to `end`. Nothing above row `first` can be had.
void expectMarginStrips(const Strips& strips, const Bytes& whole, const Request& request, int rows,
                        uint32_t index, Band range, uint32_t flags = kStripBuffer) {
    // Subsampled formats need two rows of margin, because one row of chroma covers two of luma.
    const int margin = chromaSubsampling(request.format) ? 2 : 1;
    for (int top = range.top; top < range.top + range.rows; top += rows) {
        // Measured against the picture and not against the range: a part that stops at the next
        // midpoint still answers "more" after its last strip.
        const bool last = top + rows >= request.size.height;
        // Below the repeated edge, black is expected: 0, with 128 for chroma. In RGBA at height
        // 131, the strip of 12 rows at 120 covers rows 119 to 132: up to 130 they are real, 131
        // repeats row 130, and 132 is 0.
        const Band band{top - margin, rows + 2 * margin, margin, range.first, 0, 128};
        const GuardedBuffer out(bytesOf(request.format, {request.size.width, band.rows}));
        // A fatal assertion leaves this helper but not the test that called it, so the caller goes
        // on with its next statement.
        ASSERT_EQ(strips.nextWithMargins(out.data(), rows, index, flags),
                  last ? KORVO_STRIP_FINISHED : KORVO_STRIP_MORE)
            << top;
        ASSERT_TRUE(sameBytes(out, bandOf(whole, request, band))) << "strip at row " << top;
    }
}

// Both sides are odd and no multiple of a block, so halved chroma has to round up and the last
// blocks are cut.
constexpr Size kImage{115, 131};
// The sizes cover a plain copy, half size rounded up (115 to 58, 131 to 66), nearly an eighth,
// ratios that are no simple fraction, and a height stretched from 131 to 700. The messages name a
// request by its position, so reordering changes what they refer to.
constexpr Request kRequests[] = {
    {kImage},
    {kImage, KORVO_PIXEL_RGB565},
    {kImage, KORVO_PIXEL_NV21},
    {kImage, KORVO_PIXEL_I420},
    {{58, 66}},
    {{14, 16}, KORVO_PIXEL_NV21},
    {{101, 107}},
    {{70, 90}, KORVO_PIXEL_I420},
    {{120, 700}},
    {{115, 50}, kRgba, KORVO_OPTION_FILL},
};
// These take the decoder through halved chroma, full chroma with a restart marker after every row
// of MCUs, no chroma at all, and several scans.
const char* const kCodings[] = {"-sample 2x2", "-sample 1x1 -restart 1", "-grayscale", "-progressive"};

TEST(Strips, FillAStripBufferWithExactlyTheRowsAskedFor) {
    for (const char* coding : kCodings) {
        const Bytes file = jpeg(kImage, coding);
        for (const Request& request : kRequests) {
            const Bytes whole = wholeDecode(file, request);
            // Two rows are fewer than a block has. 22 is no multiple of 8, so strips start and end
            // inside blocks, and 131 rows leave a short last strip.
            for (const int rows : {2, 22}) {
                SCOPED_TRACE(testing::Message()
                             << coding << ", request " << &request - kRequests << ", rows " << rows);
                const Strips strips(file, request);
                ASSERT_EQ(strips.prepare(), KORVO_STRIP_FINISHED);
                for (int top = 0; top < request.size.height; top += rows) {
                    // The row counter must already stand at the strip about to be decoded, before
                    // the call that fetches it.
                    ASSERT_EQ(ZIRUDEROR_GetCurOutputRow(strips.info()), uint32_t(top));
                    const GuardedBuffer out(bytesOf(request.format, {request.size.width, rows}));
                    ASSERT_EQ(strips.next(out.data(), kStripBuffer, rows),
                              top + rows < request.size.height ? KORVO_STRIP_MORE : KORVO_STRIP_FINISHED);
                    // The last strip at 22 rows begins at 110 and has 21 real rows; the band
                    // expects the 22nd to be untouched.
                    ASSERT_TRUE(sameBytes(out, bandOf(whole, request, {top, rows}))) << top;
                }
                // Answering "finished" for the last strip has already released the decoder, so
                // there is nothing left to abort.
                EXPECT_EQ(ZIRUDEROR_AbortJPEGIter(strips.info()), KORVO_STRIP_NOTHING);
            }
        }
    }
}

TEST(Strips, KeepPlacementAndRotationInAWholeBuffer) {
    const Bytes file = jpeg(kImage);
    // Quarter turns swap the sides, hence 131 by 115 for a picture of 115 by 131. These requests
    // use a buffer for the whole picture, since a turned one is refused with a strip buffer.
    const Request requests[] = {{{140, 150}, kRgba, KORVO_OPTION_FIT_CENTERED},
                                {{140, 150}, KORVO_PIXEL_I420, KORVO_OPTION_FIT_CENTERED},
                                {kImage, kRgba, KORVO_OPTION_ROTATE_180},
                                {{131, 115}, kRgba, KORVO_OPTION_ROTATE_90},
                                {{110, 110}, KORVO_PIXEL_RGB565, KORVO_OPTION_ROTATE_270}};
    for (const Request& request : requests) {
        const Strips strips(file, request);
        ASSERT_EQ(strips.prepare(), KORVO_STRIP_FINISHED);
        EXPECT_TRUE(sameBytes(strips.rest(10).value(), wholeDecode(file, request))) << &request - requests;
    }
}

TEST(Strips, TurnByTheExifOrientationAndThenAsAsked) {
    const Bytes plain = jpeg(kImage);
    // Orientation 6 asks for a quarter turn clockwise, which adds to the turn in the options: 90 +
    // 90 = 180, 90 + 180 = 270, and 90 + 270 is a full circle, so no turn remains.
    const Bytes file = run("exiftool -n -Orientation=6 -", plain);
    for (const auto& [asked, total] :
         {std::pair<uint32_t, uint32_t>(KORVO_OPTION_ROTATE_90, KORVO_OPTION_ROTATE_180),
          {KORVO_OPTION_ROTATE_180, KORVO_OPTION_ROTATE_270},
          {KORVO_OPTION_ROTATE_270, 0}}) {
        const Request request{turned(kImage, total), kRgba, KORVO_OPTION_EXIF_ORIENTATION | asked};
        const Strips strips(file, request);
        ASSERT_EQ(strips.prepare(), KORVO_STRIP_FINISHED);
        // The reference comes from the file without the tag and asks for the total turn directly,
        // so it does not depend on the reading of the tag.
        EXPECT_TRUE(sameBytes(strips.rest(10).value(), wholeDecode(plain, {request.size, kRgba, total})))
            << asked;
    }
}

TEST(Strips, ReadImagesOfSeveralScansFromAnySource) {
    constexpr Size kLong{200, 400};  // longer than the stream's block
    // One file is progressive, the other sequential with luma and chroma in separate scans. Both
    // need data from far apart in the file for a single finished row.
    for (const Bytes& file : {jpeg(kLong, "-progressive"), withScans(jpeg(kLong), kLumaThenChroma)}) {
        for (const InputSourceType type : kAllSourceTypes) {
            const Strips strips(file, {kLong}, type);
            ASSERT_EQ(strips.prepare(), KORVO_STRIP_FINISHED);
            // Building an index along the way must not change a pixel.
            EXPECT_TRUE(
                sameBytes(strips.rest(50, KORVO_STRIP_FLAG_BUILD_INDEX).value(), wholeDecode(file, {kLong})))
                << type;
        }
    }
}

TEST(Strips, HaveTheNeighbouringRowsAsMargins) {
    for (const char* coding : kCodings) {
        const Bytes file = jpeg(kImage, coding);
        for (const Request& request : kRequests) {
            SCOPED_TRACE(testing::Message() << coding << ", request " << &request - kRequests);
            const Strips strips(file, request);
            ASSERT_EQ(strips.prepare(), KORVO_STRIP_FINISHED);
            expectMarginStrips(strips, wholeDecode(file, request), request, 12, 0, {0, request.size.height});
        }
    }
}

TEST(Strips, RepeatTheEdgeWhereverTheImageEnds) {
    // The heights lie around one and two strips. At 17 the first strip has a real row below it, at
    // 16 it must repeat row 15, and at 1 both margins repeat the only row.
    constexpr int kRows = 16;
    for (const int height : {1, kRows - 1, kRows, kRows + 1, kRows + 2, 2 * kRows - 1, 2 * kRows}) {
        const Bytes file = jpeg({21, height});
        for (const PixelFormat format : {kRgba, PixelFormat{KORVO_PIXEL_NV21}}) {
            SCOPED_TRACE(testing::Message() << "height " << height << ", format " << format);
            const Request request{{21, height}, format};
            const Strips strips(file, request);
            ASSERT_EQ(strips.prepare(), KORVO_STRIP_FINISHED);
            // Index 1 without any midpoints means the part that begins at row 0, so this takes the
            // midpoint entry point through the whole picture.
            expectMarginStrips(strips, wholeDecode(file, request), request, kRows, 1, {0, height});
        }
    }
}

TEST(Strips, ABadCallReleasesTheDecoder) {
    const Bytes file = jpeg(kImage);
    const GuardedBuffer out(bytesOf(kRgba, kImage));
    // True if preparation succeeds, the call fails, and the abort after it finds nothing. The last
    // condition shows that the failing call itself released the decoder.
    const auto refuses = [&](const Request& request, auto call) {
        const Strips strips(file, request);
        return strips.prepare() == KORVO_STRIP_FINISHED && call(strips) == KORVO_STRIP_FAILED &&
               ZIRUDEROR_AbortJPEGIter(strips.info()) == KORVO_STRIP_NOTHING;
    };
    const Request turned{kImage, kRgba, KORVO_OPTION_ROTATE_180};
    // In turn: an odd number of rows, a turned picture in a strip buffer, the same with margins,
    // margins without a strip buffer, 5 rows with margins, and margins in a packed YUV format.
    EXPECT_TRUE(refuses({kImage}, [&](const Strips& s) { return s.next(out.data(), 0, 3); }));
    EXPECT_TRUE(refuses(turned, [&](const Strips& s) { return s.next(out.data(), kStripBuffer, 4); }));
    EXPECT_TRUE(refuses(turned, [&](const Strips& s) { return s.nextWithMargins(out.data(), 4); }));
    EXPECT_TRUE(refuses({kImage}, [&](const Strips& s) { return s.nextWithMargins(out.data(), 4, 0, 0); }));
    EXPECT_TRUE(refuses({kImage}, [&](const Strips& s) { return s.nextWithMargins(out.data(), 5); }));
    EXPECT_TRUE(refuses({kImage, KORVO_PIXEL_YUYV},
                        [&](const Strips& s) { return s.nextWithMargins(out.data(), 4); }));
    EXPECT_TRUE(refuses({kImage}, [&](const Strips& s) {
        // The width differs from the 115 that the strips were prepared for; the size may not
        // change between the calls.
        return ZIRUDEROR_DecodeJPEGIter(s.info(), out.data(), 114, 131, 0, 4);
    }));

    const LogCapture log;
    EXPECT_EQ(Strips(file, {{0, 5}}).prepare(), KORVO_STRIP_FAILED);
    EXPECT_TRUE(log.contains("ZIRUDEROR_DecodeJPEG : Invalid Size"));
    // Sampled by 4 across or down, an image is refused in every layout, and says so.
    for (const char* sampling : {"-sample 4x1", "-sample 1x4"}) {
        for (const PixelFormat format :
             {kRgba, PixelFormat{KORVO_PIXEL_I420}, PixelFormat{KORVO_PIXEL_RGB565}}) {
            const Strips strips(jpeg(kImage, sampling), {kImage, format});
            EXPECT_EQ(strips.prepare(), KORVO_STRIP_FAILED);
            EXPECT_EQ(gZIRUDEROR_Error, KORVO_ERROR_DECODE_FAILED) << sampling << " " << format;
        }
    }
}

TEST(Strips, EndOnCancellationTruncationOrAbort) {
    const Bytes file = jpeg(kImage);
    const GuardedBuffer out(bytesOf(kRgba, kImage));
    const Strips cancelled(file, {kImage}), aborted(file, {kImage});
    for (const Strips* strips : {&cancelled, &aborted}) {
        ASSERT_EQ(strips->prepare(), KORVO_STRIP_FINISHED);
        // One strip each, so that both handles are in the middle of a decode when they are
        // stopped.
        ASSERT_EQ(strips->next(out.data(), 0, 8), KORVO_STRIP_MORE);
    }
    cancelDecInfo(*cancelled.info());
    EXPECT_EQ(cancelled.next(out.data(), 0, 8), KORVO_STRIP_CANCELLED);
    // Here "more" means that the abort ended a decode with strips still to come. The next request
    // for a strip then has no decoder and fails.
    EXPECT_EQ(ZIRUDEROR_AbortJPEGIter(aborted.info()), KORVO_STRIP_MORE);
    EXPECT_EQ(aborted.next(out.data(), 0, 8), KORVO_STRIP_FAILED);

    // Half of the file still has the complete header, so preparing succeeds and the loss shows up
    // while the strips are decoded.
    const Strips truncated(ByteSpan(file).first(file.size() / 2), {kImage});
    ASSERT_EQ(truncated.prepare(), KORVO_STRIP_FINISHED);
    EXPECT_FALSE(truncated.rest(8));
}

TEST(Strips, AProgressiveImageOffersPreviewsThatImprove) {
    const Bytes file = jpeg(kImage, "-progressive");
    const Bytes whole = wholeDecode(file, {kImage});
    std::vector<double> quality;
    // Each number of steps needs a new handle, because reading the strips uses up the decode. The
    // fourth step is the one that answers "finished".
    for (const int calls : {2, 3, 4}) {
        const Strips strips(file, {kImage});
        for (int call = 1; call <= calls; ++call)
            ASSERT_EQ(strips.prepareOnce(), call < 4 ? KORVO_STRIP_MORE : KORVO_STRIP_FINISHED);
        quality.push_back(psnr(strips.rest(16).value(), whole));
    }
    EXPECT_GT(quality[0], 15);
    EXPECT_GT(quality[1], quality[0]);
    // The ratio is infinite when the pictures do not differ at all, so after the last step the
    // strips must equal the whole decode exactly.
    EXPECT_TRUE(std::isinf(quality[2]));
}

constexpr Size kThumbnail{40, 30};

Bytes withThumbnail(const Bytes& image, const Bytes& thumbnail) {
    const TempFile stored(thumbnail);
    // The `<=` makes exiftool read the tag's value from a file, so `stored` has to live until the
    // command has ended.
    Bytes file = run("exiftool -q '-ThumbnailImage<=" + stored.path() + "' -", image);
    saveFuzzSeed("jpeg_strips", file);
    return file;
}

Bytes decodeInThumbnailMode(const Bytes& file, PixelFormat format = kRgba) {
    const Strips strips(file, {kThumbnail, format, KORVO_OPTION_STRIP_THUMBNAIL | KORVO_OPTION_STRETCH});
    // Thumbnail mode starts with this call in place of prepare(), and success is 1 here, not one
    // of the strip answers.
    EXPECT_EQ(ZIRUDEROR_InitJPEGIter(strips.info(), nullptr, kThumbnail.width, kThumbnail.height), 1);
    return strips.rest(8).value();
}

TEST(Strips, ThumbnailModeDecodesTheEmbeddedPicture) {
    const Bytes plain = jpeg(kImage), small = jpeg(kThumbnail);
    EXPECT_TRUE(
        sameBytes(decodeInThumbnailMode(withThumbnail(plain, small)), wholeDecode(small, {kThumbnail})));
    // Without an embedded picture, the main image is scaled down to the size asked for.
    EXPECT_TRUE(sameBytes(decodeInThumbnailMode(plain), wholeDecode(plain, {kThumbnail})));
}

// Full-resolution chroma comes to half resolution as the mean of each pair, as in a whole decode.
TEST(Strips, AThumbnailInYuvIsTheWholeDecodeOfIt) {
    const Bytes small = jpeg(kThumbnail, "-sample 1x1");
    const Bytes file = withThumbnail(jpeg(kImage), small);
    for (const PixelFormat format : {KORVO_PIXEL_I420, KORVO_PIXEL_NV12, KORVO_PIXEL_NV21, KORVO_PIXEL_I422,
                                     KORVO_PIXEL_YUYV, KORVO_PIXEL_I440}) {
        EXPECT_TRUE(sameBytes(decodeInThumbnailMode(file, format),
                              wholeDecode(small, {kThumbnail, format, KORVO_OPTION_STRETCH})))
            << "format " << format;
    }
}

TEST(Strips, AThumbnailNeverTakesItsChromaFromTheMainImage) {
    // Both pictures keep chroma in a second scan, and they are sampled differently, so a mixture
    // of the two would show. The expected result is the main image entire, which has the
    // thumbnail's size already.
    const Bytes image = withScans(jpeg(kThumbnail, "-sample 1x2,1x2,1x2"), kLumaThenChroma);
    const Bytes file = withThumbnail(image, withScans(jpeg(kThumbnail), kLumaThenChroma));
    EXPECT_TRUE(sameBytes(decodeInThumbnailMode(file), wholeDecode(image, {kThumbnail})));
}

// Wide enough for several snapshots in a row, and longer than the stream's block.
constexpr Size kTall{300, 600};

void expectIndexedRegion(const Strips& strips, ByteSpan file) {
    // Ends at column 291 of 300 and row 595 of 600, so the index has to reach close to the far
    // corner.
    constexpr Rect kRegion{271, 305, 20, 290};
    const Picture whole{kTall.width, kTall.height, 4, wholeDecode(file, {kTall})};
    const GuardedBuffer out(bytesOf(kRgba, {kRegion.width, kRegion.height}));
    // The kept decoder is the index. Without it the region below could still come out right by
    // other means, and the test would prove nothing about the strips.
    ASSERT_NE(strips.info()->keptDecoder, nullptr);
    ASSERT_EQ(ZIRUDEROR_DecodeRegion(strips.info(), out.data(), kTall.width, kTall.height, kRegion.x,
                                     kRegion.y, kRegion.width, kRegion.height, 1),
              1);
    EXPECT_TRUE(samePixels(out, crop(whole, kRegion.x, kRegion.y, kRegion.width, kRegion.height)));
}

TEST(Strips, LeaveARegionIndexWhateverTheyShowed) {
    // At 75 by 150 and 38 by 75 the strips show a quarter and an eighth of the size, yet the
    // region is then asked for at full size, so the index may not depend on the scale shown.
    const Request requests[] = {{kTall}, {{75, 150}}, {{38, 75}}, {{300, 100}, kRgba, KORVO_OPTION_FILL}};
    for (const char* coding : {"", "-grayscale -restart 5B"}) {
        const Bytes file = jpeg(kTall, coding);
        for (const Request& request : requests) {
            const Strips strips(file, request, KORVO_SOURCE_PATH);
            ASSERT_EQ(strips.prepare(), KORVO_STRIP_FINISHED);
            ASSERT_TRUE(strips.rest(32, KORVO_STRIP_FLAG_BUILD_INDEX));
            expectIndexedRegion(strips, file);
            // For a kept index the abort answers "finished", unlike "more" for a decode under way
            // and "nothing" for an empty handle.
            EXPECT_EQ(ZIRUDEROR_AbortJPEGIter(strips.info()), KORVO_STRIP_FINISHED);
        }
    }
}

TEST(Strips, KeepNoIndexThatHasGaps) {
    const Strips strips(jpeg(kImage), {kImage});
    const GuardedBuffer out(bytesOf(kRgba, kImage));
    ASSERT_EQ(strips.prepare(), KORVO_STRIP_FINISHED);
    // These 32 rows are decoded without the index flag. An index begun afterwards would lack them,
    // so none may be kept, although the rest of the picture still succeeds.
    ASSERT_EQ(strips.next(out.data(), 0, 32), KORVO_STRIP_MORE);
    EXPECT_TRUE(strips.rest(32, KORVO_STRIP_FLAG_BUILD_INDEX));
    EXPECT_EQ(strips.info()->keptDecoder, nullptr);
}

TEST(Strips, OfAFirstScanFailCleanlyWhenTheHandleIsIndexedMeanwhile) {
    // At 1/8 a first scan that holds the whole DC of every component is decoded alone.
    const Bytes file =
        withScans(jpeg({64, 128}), "0 1 2: 0-0, 0, 0; 0: 1-63, 0, 0; 1: 1-63, 0, 0; 2: 1-63, 0, 0;");
    const Strips strips(file, {{8, 16}, kRgba, KORVO_OPTION_KEEP_DECODER});
    const GuardedBuffer out(bytesOf(kRgba, {8, 16}));
    ASSERT_EQ(strips.prepare(), KORVO_STRIP_FINISHED);
    ASSERT_EQ(strips.next(out.data(), 0, 2), KORVO_STRIP_MORE);
    // Indexing the handle takes the decoder away from the strips in progress. 14 of the 16 rows
    // are still due, and asking for them must fail.
    ASSERT_EQ(ZIRUDEROR_ScanHuffmanInfo(strips.info()), 1);
    EXPECT_EQ(strips.next(out.data(), 0, 14), KORVO_STRIP_FAILED);
}

TEST(Strips, AnAbortLeavesNothingOfAnIndex) {
    const Bytes file = jpeg(kImage);
    const Request half{{58, 66}, kRgba, KORVO_OPTION_KEEP_DECODER};
    const Strips strips(file, half);
    ASSERT_EQ(ZIRUDEROR_ScanHuffmanInfo(strips.info()), 1);
    // This abort drops the index. The handle itself stays usable, as the whole decode below shows
    // after the options are cleared.
    EXPECT_EQ(ZIRUDEROR_AbortJPEGIter(strips.info()), KORVO_STRIP_FINISHED);
    ZIRUDEROR_SetDecOption(strips.info(), 0);
    EXPECT_TRUE(sameBytes(decodeWhole(*strips.info(), 58, 66).value(), wholeDecode(file, {half.size})));

    ASSERT_EQ(ZIRUDEROR_SkiaInitializeJPEG(strips.info(), 1), 1);
    EXPECT_EQ(ZIRUDEROR_AbortJPEGIter(strips.info()), KORVO_STRIP_MORE) << "a parsed header is no index";
}

TEST(Strips, FromMidpointsJoinToTheWholeInAnyOrder) {
    constexpr int kRows = 20;
    for (const char* coding : {"-quality 95", "-sample 2x1 -restart 7B"}) {
        const Bytes file = jpeg(kTall, coding);
        Midpoints midpoints(3);
        // Decoded for the midpoints alone; the picture is thrown away. Three midpoints cut the
        // file into four parts.
        wholeDecode(file, {kTall}, &midpoints);
        for (const Request& request :
             {Request{kTall}, Request{kTall, KORVO_PIXEL_NV21}, Request{{150, 300}}}) {
            SCOPED_TRACE(testing::Message()
                         << coding << ", format " << request.format << ", width " << request.size.width);
            const Bytes whole = wholeDecode(file, request);
            const Strips strips(file, request, KORVO_SOURCE_PATH, midpoints);
            // The saved midpoints answer once strips have been prepared from them.
            EXPECT_EQ(ZIRUDEROR_GetJPEGMidPoint(strips.info(), 1, 1), 0);
            ASSERT_EQ(strips.prepare(), KORVO_STRIP_FINISHED);
            EXPECT_EQ(ZIRUDEROR_GetJPEGMidPoint(strips.info(), 1, 0),
                      ZIRUDEROR_GetJPEGMidPoint(strips.info(), 1, 1));
            EXPECT_EQ(ZIRUDEROR_GetJPEGMidPoint(strips.info(), 1, 4), 0);
            EXPECT_EQ(ZIRUDEROR_GetJPEGMidPoint(strips.info(), 0, 1), 0);
            EXPECT_EQ(ZIRUDEROR_GetJPEGMidPoint(strips.info(), -2, 1),
                      -ZIRUDEROR_GetJPEGMidPoint(strips.info(), 2, 1));

            // Becomes the first row of each part, in rows of the output, closed by the height. The
            // scale is 300 / 150 = 2 for the half-size request and 1 for the others.
            std::vector<int> starts = {0};
            for (uint32_t i = 1; i <= 3; ++i)
                starts.push_back(
                    ZIRUDEROR_GetJPEGMidPoint(strips.info(), kTall.width / request.size.width, i));
            starts.push_back(request.size.height);
            // Part 3 goes first, so nothing can rest on the parts before it. The part at the
            // bottom has to stay last: its final strip answers "finished", and the index is
            // complete only when every part has been decoded.
            for (const int part : {2, 0, 1, 3}) {
                // Strips lie on multiples of 20, whatever the midpoints are. With a midpoint at
                // row 152, say, the part before it runs on to row 160 and the part that starts
                // there delivers its first strip at 160.
                const int top = roundUp(starts[part], kRows), end = roundUp(starts[part + 1], kRows);
                ASSERT_LT(top, end);
                // Rows above the midpoint are unknown to its part. With a midpoint at exactly 160
                // the upper margin repeats row 160; at 152 it holds the real row 159.
                expectMarginStrips(strips, whole, request, kRows, part + 1,
                                   {.top = top, .rows = end - top, .first = starts[part]}, kIndexing);
            }
            if (request.format == kRgba) expectIndexedRegion(strips, file);
            // Four more rows hold the margins of two above and below that NV21 needs; RGBA uses
            // two of them.
            const GuardedBuffer out(bytesOf(request.format, {request.size.width, kRows + 4}));
            EXPECT_EQ(strips.nextWithMargins(out.data(), kRows, 1), KORVO_STRIP_MORE)
                << "the index ended the others";
        }
    }
}

TEST(Strips, RefuseAForeignMidpointAndPassOverABlankOne) {
    const Bytes file = jpeg(kTall);
    Midpoints foreign(1), own(2);
    wholeDecode(jpeg(kImage), {kImage}, &foreign);
    EXPECT_EQ(Strips(file, {kTall}, KORVO_SOURCE_MEMORY, foreign).prepare(), KORVO_STRIP_FAILED);

    wholeDecode(file, {kTall}, &own);
    // A blank record is dropped from the count, so two midpoints leave two parts instead of three:
    // index 3 is refused and index 2 works. That refusal, unlike those of other bad calls, leaves
    // the strips usable.
    own[1] = {};
    const Strips strips(file, {kTall}, KORVO_SOURCE_MEMORY, own);
    const GuardedBuffer out(bytesOf(kRgba, {kTall.width, 10}));
    ASSERT_EQ(strips.prepare(), KORVO_STRIP_FINISHED);
    EXPECT_EQ(strips.nextWithMargins(out.data(), 8, 3), KORVO_STRIP_FAILED);
    EXPECT_EQ(strips.nextWithMargins(out.data(), 8, 2), KORVO_STRIP_MORE);
}

TEST(Strips, SurviveTheFailureOfAnyAllocation) {
    constexpr Size kSmall{48, 64};
    const Request reduced{{36, 40}, KORVO_PIXEL_NV21};
    for (const Bytes& file : {jpeg(kSmall, "-restart 2B"), jpeg(kSmall, "-progressive"),
                              withScans(jpeg(kSmall), kLumaThenChroma)}) {
        Midpoints midpoints(1);
        // All 40 rows with a margin of two at either end, as one strip of 44.
        const Bytes expected = bandOf(wholeDecode(file, reduced, &midpoints), reduced, {-2, 44, 2});
        // Lets the allocation numbered n fail, for n = 0, 1, 2 and so on, until a run ends before
        // the failure is due. That undisturbed run has to succeed and ends the loop.
        for (int n = 0, disturbed = true; disturbed; ++n) {
            // Created before the failure is armed, so their own allocations are not counted.
            const Strips strips(file, reduced, KORVO_SOURCE_MEMORY, midpoints);
            const GuardedBuffer out(expected.size());
            int answer = KORVO_STRIP_FAILED;
            {
                const FailNth failure(Resource::Memory, n);
                if (strips.prepare() == KORVO_STRIP_FINISHED)
                    answer = strips.nextWithMargins(out.data(), reduced.size.height, 1, kIndexing);
                disturbed = failure.happened();
            }
            // A failed allocation may fail the call. If the call claims success all the same, the
            // picture has to be right, so that case goes on to the checks.
            if (disturbed && answer == KORVO_STRIP_FAILED) continue;
            ASSERT_EQ(answer, KORVO_STRIP_FINISHED) << n;
            ASSERT_TRUE(sameBytes(out, expected)) << n;
        }
    }
}

}  // namespace
}  // namespace korvo::test
