// A region in a YUV layout is the crop of the whole picture in that layout, chroma included: its chroma
// samples are those of the whole picture from (x / 2, y / 2) on, wherever the rectangle begins.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

#include "bindings/native/samples.h"
#include "foundation/arithmetic.h"
#include "foundation/geometry.h"
#include "foundation/pixel_format.h"
#include "support/files.h"
#include "support/jpeg.h"

namespace korvo::test {
namespace {

// The luma and the two chroma planes of a picture, each as a picture of one channel.
struct Planes {
    // The index is the plane number used throughout: 0 is as large as the picture, 1 and 2 have
    // the chroma size rounded up, and no plane has padding between its rows.
    std::array<Picture, 3> planes;  // Y, Cb, Cr
};

// Unpacks the bytes of a layout into three separate planes, so that wholes and regions are
// compared sample by sample without regard to how the layout packs them. The format must have a
// chroma subsampling, since the optional is dereferenced unchecked, and the bytes must fill the
// layout at this size.
Planes planesOf(PixelFormat format, const Bytes& bytes, Size size) {
    const Subsampling sub = *chromaSubsampling(format);
    // Rounded up, so that an odd last column or row still has chroma: 203x141 in I420 has chroma
    // planes of 102x71.
    const Size chroma = {ceilDiv(size.width, sub.horizontal), ceilDiv(size.height, sub.vertical)};
    const auto blank = [](Size side) {
        return Picture{side.width, side.height, 1, Bytes(size_t(side.width) * side.height)};
    };
    Planes out = {{blank(size), blank(chroma), blank(chroma)}};
    const auto sampleAt = [&](int plane, int x, int y) -> uint8_t& {
        Picture& picture = out.planes[plane];
        return picture.pixels[size_t(y) * picture.width + x];
    };
    const size_t lumaBytes = size.area(), chromaBytes = chroma.area();
    for (int y = 0; y < chroma.height; ++y) {
        for (int x = 0; x < chroma.width; ++x) {
            // Counts chroma samples in row order. One step is a group of four bytes in YUYV, a
            // pair of bytes in NV12 and NV21, and a single byte in the planar layouts.
            const size_t at = size_t(y) * chroma.width + x;
            switch (format) {
                // A YUYV group holds luma, Cb, luma, Cr for two neighbouring pixels, so Cb and Cr
                // are its bytes 1 and 3 and there is no separate chroma area to skip to.
                case KORVO_PIXEL_YUYV:
                    sampleAt(1, x, y) = bytes[4 * at + 1];
                    sampleAt(2, x, y) = bytes[4 * at + 3];
                    break;
                case KORVO_PIXEL_NV12:
                case KORVO_PIXEL_NV21: {
                    // The two layouts differ in the order inside the pair alone; the pairs begin
                    // right after the luma in both.
                    const bool cbFirst = format == KORVO_PIXEL_NV12;
                    sampleAt(1, x, y) = bytes[lumaBytes + 2 * at + (cbFirst ? 0 : 1)];
                    sampleAt(2, x, y) = bytes[lumaBytes + 2 * at + (cbFirst ? 1 : 0)];
                    break;
                }
                // I420, I422 and I440 all store the whole Cb plane and then the whole Cr plane.
                // They differ in the chroma size alone, which is already worked out above.
                default:
                    sampleAt(1, x, y) = bytes[lumaBytes + at];
                    sampleAt(2, x, y) = bytes[lumaBytes + chromaBytes + at];
            }
        }
    }
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const size_t pixel = size_t(y) * size.width + x;
            // A YUYV row is a whole number of groups, so an odd width leaves one spare luma byte
            // at its end: 9 pixels take 5 groups, 20 bytes. Indexing by group steps over it. Pixel
            // 3 of the first row is in group 1, at byte 4 + 2 = 6.
            sampleAt(0, x, y) = format == KORVO_PIXEL_YUYV
                                    ? bytes[(size_t(y) * chroma.width + x / 2) * 4 + 2 * (x % 2)]
                                    : bytes[pixel];
        }
    }
    return out;
}

// Sample (i, j) of each plane of the result is sample (x + i, y + j) of the whole plane, with x and y the
// rectangle's corner over the plane's subsampling; `outside` where the whole plane has none.
Planes expectedCrop(const Planes& whole, PixelFormat format, Rect rect, std::array<uint8_t, 3> outside) {
    const Subsampling sub = *chromaSubsampling(format);
    Planes out;
    for (int p = 0; p < 3; ++p) {
        const int across = p == 0 ? 1 : sub.horizontal, down = p == 0 ? 1 : sub.vertical;
        const Picture& from = whole.planes[p];
        // Division truncates toward zero, so a corner at (-3, -1) over 2x2 subsampling gives the
        // chroma corner (-1, 0): one chroma column falls outside the picture and no chroma row
        // does.
        const int left = rect.x / across, top = rect.y / down;
        // The side is rounded up from the rectangle's own side, whatever its corner. For x = 5 and
        // width 8 over 2, the chroma columns are 2 to 5, four of them, although the last pixel,
        // 12, belongs to column 6.
        Picture part = {ceilDiv(rect.width, across), ceilDiv(rect.height, down), 1, {}};
        // The fill comes first because the loop below skips positions outside the whole plane, and
        // those must keep this value.
        part.pixels.assign(size_t(part.width) * part.height, outside[p]);
        for (int y = 0; y < part.height; ++y) {
            for (int x = 0; x < part.width; ++x) {
                const int wholeX = left + x, wholeY = top + y;
                if (wholeX < 0 || wholeY < 0 || wholeX >= from.width || wholeY >= from.height) continue;
                part.pixels[size_t(y) * part.width + x] = from.pixels[size_t(wholeY) * from.width + wholeX];
            }
        }
        out.planes[p] = std::move(part);
    }
    return out;
}

// One way to make a JPEG from the sample picture. When `other` is set, that command makes the file
// and the cjpeg options are not used.
struct Coding {
    const char* name;
    std::string cjpeg;            // options of cjpeg, unless
    const char* other = nullptr;  // a command from PNM to JPEG
};

// Between them the entries vary the chroma sampling, the colour model, baseline against
// progressive, and restart markers. An empty option string leaves cjpeg at its default, 4:2:0.
const Coding kCodings[] = {
    {"4:2:0", ""},
    {"4:2:2", "-sample 2x1"},
    {"4:4:0", "-sample 1x2"},
    {"4:4:4", "-sample 1x1"},
    {"RGB", "-rgb"},
    {"gray", "-grayscale"},
    {"progressive 4:2:0", "-progressive"},
    {"progressive 4:4:4", "-progressive -sample 1x1"},
    {"restarts 4:4:4", "-sample 1x1 -restart 1"},
    {"CMYK", "", "convert - -colorspace CMYK -sampling-factor 1x1 jpeg:-"},
};

// The order matters: a layout's position here helps to choose the reduction that it is tested at.
constexpr PixelFormat kLayouts[] = {KORVO_PIXEL_I420, KORVO_PIXEL_NV12, KORVO_PIXEL_NV21,
                                    KORVO_PIXEL_I422, KORVO_PIXEL_I440, KORVO_PIXEL_YUYV};

// Odd sides that are not whole MCUs, and no side under 17 pixels at 1/8.
constexpr Size kImage = {203, 141};
// Entry 0 is full size, which the test names directly; entries 1 to 3 are the reductions that it
// rotates through.
constexpr int kSampleSizes[] = {1, 2, 4, 8};

// One file, with a handle for regions in each layout.
struct Image {
    explicit Image(const Coding& coding)
        : file(coding.other ? run(coding.other, toPnm(samplePicture(kImage.width, kImage.height)))
                            : sampleJpeg(kImage.width, kImage.height, coding.cjpeg)),
          source(file) {}

    // Opens the handle for a layout on first use and hands the same one to later calls, so the
    // region functions run one after another on shared state, and what one leaves behind is there
    // for the next.
    DecInfo& indexed(PixelFormat format) {
        JpegHandle& handle = handles[format];
        if (!handle) handle = openIndexed(source, format);
        EXPECT_TRUE(handle);
        return *handle;
    }

    // The whole picture in `format` at `size`, which is also the scale that it is decoded at.
    const Planes& whole(PixelFormat format, Size size) {
        // The size is part of the key because the same reduction can need two wholes: at 1/4,
        // 203x141 is 50x35 rounded down but 51x35 rounded to nearest.
        const auto key = std::tuple(format, size.width, size.height);
        auto found = wholes.find(key);
        if (found == wholes.end()) {
            // A failed decode is recorded as a test failure, and blank bytes of the right length
            // then stand in for the picture, so that planesOf still has something to index.
            const Decoded decoded = decodeWhole(file, size.width, size.height, format);
            EXPECT_TRUE(decoded);
            found =
                wholes
                    .emplace(key,
                             planesOf(format,
                                      decoded.value_or(Bytes(*pictureSize(format, size.width, size.height))),
                                      size))
                    .first;
        }
        // The caller keeps this reference while it tests many regions; inserting into a std::map
        // leaves references to its other elements valid.
        return found->second;
    }

    // Declared before the source, which is built from it. Members are destroyed in reverse, so the
    // handles go before the source that they were opened from.
    Bytes file;
    TestSource source;
    std::map<PixelFormat, JpegHandle> handles;
    std::map<std::tuple<PixelFormat, int, int>, Planes> wholes;
};

// A region call, its rectangle in pixels of the reduced image; nothing unless it answers 1.
struct RegionCall {
    const char* name;
    std::function<Decoded(Image&, PixelFormat, Rect, int sampleSize)> decode;
    bool kv = false;  // the picture is reduced with its sides rounded to nearest, and pasted onto black
};

Size reducedFloor(int sampleSize) { return {kImage.width / sampleSize, kImage.height / sampleSize}; }

// Halves round away from zero: at 1/2 this gives 102x71 where reducedFloor gives 101x70, and at
// 1/8 it gives 25x18 against 25x17.
Size reducedNearest(int sampleSize) {
    return {int(std::lround(double(kImage.width) / sampleSize)),
            int(std::lround(double(kImage.height) / sampleSize))};
}

// One body for the entry points that share this argument list. The function is a template
// argument, so each instantiation fits the plain `decode` signature of RegionCall.
template <auto Call>
Decoded decodeWith(Image& image, PixelFormat format, Rect rect, int sampleSize) {
    const Size whole = reducedFloor(sampleSize);
    DecInfo& info = image.indexed(format);
    return decodeInto(format, rect.width, rect.height, [&](uint8_t* out) {
        return Call(&info, out, whole.width, whole.height, rect.x, rect.y, rect.width, rect.height,
                    sampleSize);
    });
}

const RegionCall kCalls[] = {
    {"DecodeRegion", decodeWith<ZIRUDEROR_DecodeRegion>},
    {"PDecodeRegion", decodeWith<ZIRUDEROR_PDecodeRegion>},
    {"P2DecodeRegion", decodeWith<ZIRUDEROR_P2DecodeRegion>},
    {"DecodeRegion without the index",
     [](Image& image, PixelFormat format, Rect rect, int sampleSize) {
         const Size whole = reducedFloor(sampleSize);
         // A handle opened for this one region and dropped after it, instead of the shared one
         // from `indexed`.
         const DecInfoPtr plain = image.source.open(format);
         return decodeInto(format, rect.width, rect.height, [&](uint8_t* out) {
             return ZIRUDEROR_DecodeRegion(plain.get(), out, whole.width, whole.height, rect.x, rect.y,
                                           rect.width, rect.height, sampleSize);
         });
     }},
    {"DecodeRegionBase",
     [](Image& image, PixelFormat format, Rect rect, int sampleSize) {
         const Size whole = reducedFloor(sampleSize);
         // The rectangle and the reduction are given when the instance is created, so the decode
         // call below passes the whole size alone.
         const DecInfoPtr instance(ZIRUDEROR_CreateRegionDecoderInstance(
             &image.indexed(format), rect.x, rect.y, rect.width, rect.height, sampleSize));
         return decodeInto(format, rect.width, rect.height, [&](uint8_t* out) {
             // Answering 0 when no instance was created turns that into an empty result, which the
             // test's assertion reports.
             return instance ? ZIRUDEROR_DecodeRegionBase(instance.get(), out, whole.width, whole.height) : 0;
         });
     }},
    {"PDecodeRegionBase",
     [](Image& image, PixelFormat format, Rect rect, int sampleSize) {
         const Size whole = reducedFloor(sampleSize);
         // The instance is created for an 8x8 corner, while the call below names its own
         // rectangle. The result is compared with the crop at the call's rectangle, so the one
         // given here must not show in it.
         const DecInfoPtr instance(
             ZIRUDEROR_CreateRegionDecoderInstance(&image.indexed(format), 0, 0, 8, 8, sampleSize));
         return decodeInto(format, rect.width, rect.height, [&](uint8_t* out) {
             return instance
                        ? ZIRUDEROR_PDecodeRegionBase(instance.get(), out, whole.width, whole.height, rect.x,
                                                      rect.y, rect.width, rect.height, sampleSize)
                        : 0;
         });
     }},
    {"KvDoDecodeRegionEx",
     [](Image& image, PixelFormat format, Rect rect, int sampleSize) -> Decoded {
         // Everything but I420 maps to the NV12 selector, which is right only because `takes` lets
         // no other layout reach this call.
         const int selector = format == KORVO_PIXEL_I420 ? KORVO_REGION_I420 : KORVO_REGION_NV12;
         DecInfo& info = image.indexed(format);
         return decodeInto(format, rect.width, rect.height, [&](uint8_t* out) {
             return KvDoDecodeRegionEx(&info, out, rect.x, rect.y, rect.width, rect.height, selector,
                                       sampleSize);
         });
     },
     true},
};

bool takes(const RegionCall& call, PixelFormat format) {
    return !call.kv || format == KORVO_PIXEL_I420 || format == KORVO_PIXEL_NV12;
}

// Every parity of corner and side, the whole picture, one over the right and bottom edges; and for the Kv
// call, which pastes what it decodes, one over the left and top edges.
std::vector<Rect> rectanglesIn(Size reduced, bool kv) {
    // The first four corners cover odd and even x with odd and even y. The last forces x odd and y
    // even: in 203x141 it starts at (197, 136) and reaches 3 columns and 2 rows past the edges.
    std::vector<Rect> rects = {{1, 1, 9, 8},
                               {4, 3, 10, 7},
                               {5, 6, 8, 9},
                               {2, 2, 7, 5},
                               {0, 0, reduced.width, reduced.height},
                               {(reduced.width - 6) | 1, (reduced.height - 5) & ~1, 9, 7}};
    if (kv) rects.push_back({-3, -1, 12, 9});
    return rects;
}

TEST(RegionGridYuv, EveryRegionInEveryLayoutIsTheCropOfTheWholePicture) {
    for (const Coding& coding : kCodings) {
        // One Image for each coding, so that its handles and decoded wholes are reused by all the
        // layouts and calls below.
        Image image(coding);
        for (size_t f = 0; f < std::size(kLayouts); ++f) {
            const PixelFormat format = kLayouts[f];
            // The position of the call is added to that of the layout to pick the reduction:
            // layout 0 meets 1/2, 1/4, 1/8 and then 1/2 again in its first four calls.
            // KvDoDecodeRegionEx, at position 6, meets 1/2 with I420 and 1/4 with NV12.
            for (size_t c = 0; c < std::size(kCalls); ++c) {
                const RegionCall& call = kCalls[c];
                if (!takes(call, format)) continue;
                // Full size always, and one reduction that changes from call to call and layout to layout.
                for (const int sampleSize : {1, kSampleSizes[1 + (f + c) % 3]}) {
                    // The whole picture must be decoded at the size that the call itself reduces
                    // to, or the crops would come from a slightly different scaling.
                    const Size reduced = call.kv ? reducedNearest(sampleSize) : reducedFloor(sampleSize);
                    const Planes& whole = image.whole(format, reduced);
                    // Outside the picture a region leaves its buffer as it was, and the Kv call pastes onto
                    // black.
                    const std::array<uint8_t, 3> outside =
                        call.kv ? std::array<uint8_t, 3>{0, kNeutralChroma, kNeutralChroma}
                                : std::array<uint8_t, 3>{kUnwritten, kUnwritten, kUnwritten};
                    for (const Rect rect : rectanglesIn(reduced, call.kv)) {
                        SCOPED_TRACE(testing::Message()
                                     << coding.name << ", format " << format << ", " << call.name << " at 1/"
                                     << sampleSize << " of " << rect.width << "x" << rect.height << "+"
                                     << rect.x << "+" << rect.y);
                        const Decoded region = call.decode(image, format, rect, sampleSize);
                        // Stops the test here, since the result is dereferenced next.
                        ASSERT_TRUE(region);
                        // The region is unpacked by its own size, as a small picture in the
                        // layout, so its chroma starts right after the region's luma and not where
                        // the whole picture's would.
                        const Planes got = planesOf(format, *region, rect.size());
                        const Planes expected = expectedCrop(whole, format, rect, outside);
                        for (int p = 0; p < 3; ++p) {
                            EXPECT_TRUE(samePixels(got.planes[p], expected.planes[p])) << "plane " << p;
                        }
                    }
                }
            }
        }
    }
}

// Past 1/8 the YUV layouts are resampled from 1/8 as RGB is, so their regions are crops of the whole too.
// A whole decode samples YCbCr pictures under 100 pixels rather than filtering them, so this one is wide.
TEST(RegionGridYuv, ARegionPastAnEighthIsTheCropOfTheWholePicture) {
    constexpr Size kWide = {1700, 131};
    for (const char* coding : {"", "-progressive", "-sample 1x1"}) {
        const Bytes file = sampleJpeg(kWide.width, kWide.height, coding);
        TestSource source(file);
        for (const PixelFormat format : kLayouts) {
            const JpegHandle indexed = openIndexed(source, format);
            ASSERT_TRUE(indexed);
            const bool kv = format == KORVO_PIXEL_I420 || format == KORVO_PIXEL_NV12;
            for (const int sampleSize : {9, 16, 32}) {
                // The two roundings differ at 1/9, 188x14 against 189x15, and agree at 1/16 and
                // 1/32, so each kind of call gets a whole of its own.
                const Size floor = {kWide.width / sampleSize, kWide.height / sampleSize};
                const Size nearest = {int(std::lround(double(kWide.width) / sampleSize)),
                                      int(std::lround(double(kWide.height) / sampleSize))};
                const Planes whole =
                    planesOf(format, decodeWhole(file, floor.width, floor.height, format).value(), floor);
                const Planes wholeNearest = planesOf(
                    format, decodeWhole(file, nearest.width, nearest.height, format).value(), nearest);
                // At least 1, so that the rectangles keep a height: at 1/32 the picture has 4 rows
                // and this is 1.
                const int down = std::max(floor.height / 3, 1);
                // Division binds tighter than the bit operators, so the first corner is made odd
                // and the second even. At 1/9 they are 47x5 at (31, 5) and 47x4 at (36, 4). Both
                // lie inside the picture at all three reductions, so the values for samples
                // outside it do not come into play.
                for (const Rect rect : {Rect{floor.width / 6 | 1, down | 1, floor.width / 4, down + 1},
                                        Rect{floor.width / 5 & ~1, down & ~1, floor.width / 4 | 1, down}}) {
                    SCOPED_TRACE(testing::Message()
                                 << coding << ", format " << format << " at 1/" << sampleSize << " of "
                                 << rect.width << "x" << rect.height << "+" << rect.x << "+" << rect.y);
                    const Decoded region = decodeInto(format, rect.width, rect.height, [&](uint8_t* out) {
                        return ZIRUDEROR_DecodeRegion(indexed.get(), out, floor.width, floor.height, rect.x,
                                                      rect.y, rect.width, rect.height, sampleSize);
                    });
                    ASSERT_TRUE(region);
                    const Planes got = planesOf(format, *region, rect.size());
                    const Planes expected =
                        expectedCrop(whole, format, rect, {kUnwritten, kUnwritten, kUnwritten});
                    for (int p = 0; p < 3; ++p)
                        EXPECT_TRUE(samePixels(got.planes[p], expected.planes[p])) << p;
                    // KvDoDecodeRegionEx has selectors here for I420 and NV12 alone, so the other
                    // layouts are done at this point.
                    if (!kv) continue;
                    const int selector = format == KORVO_PIXEL_I420 ? KORVO_REGION_I420 : KORVO_REGION_NV12;
                    // The same handle and rectangle as above, but no whole size is passed: the
                    // call works from the reduction, and its result is held against the whole
                    // rounded to nearest.
                    const Decoded pasted = decodeInto(format, rect.width, rect.height, [&](uint8_t* out) {
                        return KvDoDecodeRegionEx(indexed.get(), out, rect.x, rect.y, rect.width, rect.height,
                                                  selector, sampleSize);
                    });
                    ASSERT_TRUE(pasted);
                    const Planes gotPasted = planesOf(format, *pasted, rect.size());
                    const Planes expectedPasted =
                        expectedCrop(wholeNearest, format, rect, {0, kNeutralChroma, kNeutralChroma});
                    for (int p = 0; p < 3; ++p)
                        EXPECT_TRUE(samePixels(gotPasted.planes[p], expectedPasted.planes[p])) << "Kv, " << p;
                }
            }
        }
    }
}

}  // namespace
}  // namespace korvo::test
