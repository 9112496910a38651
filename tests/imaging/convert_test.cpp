/*
 * Checks the pixel format converters against plain reference code that works out each expected
 * byte with integer formulas. The tests make noise in many sizes, compute the expected planes and
 * hand both to converts, which packs the source, runs one converter and compares what it wrote.
 * The forms of a converter that FORMS lists have to agree, but for a difference in rounding that
 * toRgb takes as its wholeSum argument. Row kernels and both widths of vectors are also called
 * directly, on one or two rows.
 */
#include "imaging/images.h"
#include "imaging/yuv_rows.h"

namespace korvo::test {
namespace {

// Every remainder of a block, and heights that give one, two and several strips.
std::vector<Size> sizes() {
    std::vector<Size> all{{1, 1}, {33, 48}, {18, 111}, {256, 8}};
    // The heights go 3, 4, 2 and round again as the width grows, so odd and even sizes meet in
    // both directions.
    for (int width = 1; width <= 17; ++width) all.push_back({width, 2 + width % 3});
    return all;
}

using Converter = void (*)(int, int, const uint8_t*, uint8_t*);
using Forms = std::array<Converter, 3>;
// Pastes names together: nv12_to_nv21 would stand for itself, _nv12_to_nv21_sg and
// _nv12_to_nv21_tps. The order counts, since tests pick a form by its index.
#define FORMS(name) \
    Forms { name, _##name##_sg, _##name##_tps }

template <class Output>
testing::AssertionResult converts(void (*convert)(int, int, const uint8_t*, Output*), const Planes& source,
                                  ByteSpan expected) {
    const GuardedBuffer src(pack(source));
    return writes(expected, [&](uint8_t* dst) {
        convert(source[0].width, source[0].height, src.data(), reinterpret_cast<Output*>(dst));
    });
}

TEST(RgbaToRgb565, KeepsTheTopBits) {
    for (const Size size : sizes()) {
        const Planes source = noisePlanes(kRgba, size);
        std::vector<uint16_t> words;
        for (auto p = source[0].pixels.begin(); p != source[0].pixels.end(); p += 4)
            words.push_back(packRgb565(p[0], p[1], p[2]));
        for (const auto convert : {rgba8888_to_rgb565, _rgba8888_to_rgb565_sg, _rgba8888_to_rgb565_tps}) {
            EXPECT_TRUE(
                converts(convert, source, {reinterpret_cast<const uint8_t*>(words.data()), 2 * words.size()}))
                << size;
        }
    }
}

// Noise, starting with the corners of the colour cube.
Picture rgbaSource(Size size) {
    Picture source = noise(size, 4);
    // Bit c of the pixel's number sets channel c: pixel 5, binary 101, is red and blue without
    // green. This covers the first 8 pixels, all with alpha 0, or as many as a smaller image has.
    for (size_t i = 0; i < std::min<size_t>(32, source.pixels.size()); ++i)
        source.pixels[i] = (i / 4 >> i % 4 & 1) * 255;
    return source;
}

// The factors are 65536ths, and the bias holds the rounding and, for chroma, the offset. The sum
// has to stay within 0 to 255 after the shift, since the return type cuts it to a byte.
uint8_t weigh(const uint8_t* p, int red, int green, int blue, int bias) {
    return (p[0] * red + p[1] * green + p[2] * blue + bias) >> 16;
}
// This is 128 * 65536 + 32767, one less than a full rounding half. Pure blue then gives 255 *
// 32768 + 8421375 = 16777215, which shifts to 255; one more would give 256 and wrap to 0.
constexpr int kChromaBias = 8421375;

TEST(RgbaToYuv, I420IsFullRangeWithChromaAveragedInTwoSteps) {
    for (const Size size : sizes()) {
        TRACE(size);
        const Picture source = rgbaSource(size);
        // Averages two neighbours in a row, rounding up; the loop below averages two such rows,
        // rounding up again. The steps cannot be merged: 10, 11 above 10, 10 give 11 and 10, then
        // 11, while the mean of all four is 10.25. Beyond the right or bottom edge the last pixel
        // is repeated.
        const auto across = [&](int plane, int x, int y) {
            const auto chroma = [&](int column) {
                const uint8_t* p = source.at(std::min(column, size.width - 1), std::min(y, size.height - 1));
                return plane == 1 ? weigh(p, -11059, -21709, 32768, kChromaBias)
                                  : weigh(p, 32768, -27439, -5329, kChromaBias);
            };
            return (chroma(x & ~1) + chroma(x | 1) + 1) >> 1;
        };
        Planes expected = black(kI420, size);
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                *expected[0].at(x, y) = weigh(source.at(x, y), 19595, 38470, 7471, 32768);
                // Every pixel of a 2 x 2 block computes the same value here, so writing it again
                // changes nothing.
                for (const int p : {1, 2})
                    *expected[p].at(x / 2, y / 2) = (across(p, x, y & ~1) + across(p, x, y | 1) + 1) >> 1;
            }
        }
        EXPECT_TRUE(converts(rgba8888_to_yuv420, {source}, pack(expected)));

        // The two row kernels make the same first chroma row.
        const int chromaWidth = half(size.width);
        std::vector<uint16_t> cb[2], cr[2];
        for (const int row : {0, 1}) {
            const int y = std::min(row, size.height - 1);
            cb[row].resize(chromaWidth);
            cr[row].resize(chromaWidth);
            EXPECT_TRUE(writes({expected[0].at(0, y), size_t(size.width)}, [&](uint8_t* luma) {
                rgba8888_to_yuv420_row_neon(size.width, source.at(0, y), luma, cb[row].data(),
                                            cr[row].data());
            }));
        }
        for (const int p : {1, 2}) {
            const auto* rows = p == 1 ? cb : cr;
            EXPECT_TRUE(writes({expected[p].at(0, 0), size_t(chromaWidth)}, [&](uint8_t* out) {
                yuv420_chroma_average_neon(size.width, rows[0].data(), rows[1].data(), out);
            }));
        }
    }
}

// Chroma comes from one pixel of each 2 x 2 block, with no averaging. Luma is scaled to 219 steps
// above 16: white gives (255 * 56282 + 32768) >> 16 = 219, so 235. cbByte is the place of Cb in a
// pair, 0 for NV12 and 1 for NV21.
TEST(RgbaToYuv, PairsAreStudioRangeFromTheTopLeftPixel) {
    for (const Size size : sizes()) {
        const Picture source = rgbaSource(size);
        for (const int cbByte : {0, 1}) {
            Planes expected = black(kNv12, size);
            for (int y = 0; y < size.height; ++y) {
                for (int x = 0; x < size.width; ++x) {
                    const uint8_t* corner = source.at(x & ~1, y & ~1);
                    *expected[0].at(x, y) = weigh(source.at(x, y), 16828, 33038, 6416, 32768) + 16;
                    expected[1].at(x / 2, y / 2)[cbByte] = weigh(corner, -9713, -19070, 28784, kChromaBias);
                    expected[1].at(x / 2, y / 2)[1 - cbByte] =
                        weigh(corner, 28784, -24103, -4680, kChromaBias);
                }
            }
            for (const Converter convert : cbByte == 0 ? FORMS(rgba8888_to_nv12) : FORMS(rgba8888_to_nv21)) {
                EXPECT_TRUE(converts(convert, {source}, pack(expected))) << size;
            }
        }
    }
}

// A converter's three forms, the function that converts one strip for it, and the formats and
// matrix that its expected bytes are made with. bt709 is false where TO_RGB is not given it.
struct ToRgb {
    Forms forms;
    void (*task)(YuvToRgbStrip*);
    int input, output;
    bool bt709;
};

#define TO_RGB(name, ...) \
    ToRgb { FORMS(name), _##name##_tp, __VA_ARGS__ }
constexpr int kBgra = KORVO_PIXEL_BGRA8888, kRgb = KORVO_PIXEL_RGB888;
constexpr ToRgb kToRgb[] = {
    TO_RGB(nv12_to_rgba8888, kNv12, kRgba),   TO_RGB(nv12_to_rgba8888_709, kNv12, kRgba, true),
    TO_RGB(nv12_to_bgra8888, kNv12, kBgra),   TO_RGB(nv12_to_rgb888, kNv12, kRgb),
    TO_RGB(nv21_to_rgba8888, kNv21, kRgba),   TO_RGB(nv21_to_rgba8888_709, kNv21, kRgba, true),
    TO_RGB(nv21_to_bgra8888, kNv21, kBgra),   TO_RGB(nv21_to_rgb888, kNv21, kRgb),
    TO_RGB(yuv420_to_rgba8888, kI420, kRgba), TO_RGB(yuv420_to_rgba8888_709, kI420, kRgba, true),
    TO_RGB(yuv420_to_bgra8888, kI420, kBgra)};

// Works in 1024ths. With wholeSum the sum is shifted once; otherwise luma is cut and each chroma
// sum rounded by itself. Luma 17, u 128 and v 129 give a BT.601 red of (1192 + 1634) >> 10 = 2 the
// first way and 1 + (2146 >> 10) = 3 the second. A fourth byte keeps the 255 it was filled with.
Bytes toRgb(const Planes& source, int input, int output, bool bt709, bool wholeSum) {
    Picture result = filled(source[0].width, source[0].height, bytesPerPixel(output), 255);
    for (int y = 0; y < result.height; ++y) {
        for (int x = 0; x < result.width; ++x) {
            const int luma = 1192 * (*source[0].at(x, y) - 16);
            // The comparisons pick the byte of a pair: u is second in NV21, v is second in NV12.
            // For planar input both are 0, and back() is the third plane instead of the shared
            // one.
            const int u = source[1].at(x / 2, y / 2)[input == kNv21] - 128;
            const int v = source.back().at(x / 2, y / 2)[input == kNv12] - 128;
            const std::array terms = bt709 ? std::array{1836 * v, -218 * u - 545 * v, 2162 * u}
                                           : std::array{1634 * v, -400 * u - 833 * v, 2066 * u};
            for (int c = 0; c < 3; ++c) {
                const int value =
                    wholeSum ? (luma + terms[c]) >> 10 : (luma >> 10) + ((terms[c] + 512) >> 10);
                result.at(x, y)[output == kBgra ? 2 - c : c] = clampToByte(value);
            }
        }
    }
    return result.pixels;
}

// A plane-row table and output pointers for the first two rows of an image.
struct FirstRows {
    FirstRows(const Planes& source, uint8_t* dst, int pixelBytes)
        : rows{source[0].at(0, 0), source[1].at(0, 0), source.back().at(0, 0),
               source[0].at(0, source[0].height > 1)},
          out{dst, dst + source[0].width * pixelBytes} {}

    const uint8_t* rows[KORVO_CELL_COUNT];
    // These point into `rows` of the same object, so a copy would still refer to the rows of the
    // one it was copied from, and the object has to outlive the call that uses it.
    KorvoPlaneRows cells{&rows[0], &rows[1], &rows[2], &rows[3]};
    uint8_t* out[2];
};

TEST(YuvToRgb, EachConverterUsesItsMatrixOrderAndRounding) {
    for (const Size size : sizes()) {
        for (const ToRgb& c : kToRgb) {
            TRACE(size << ", converter " << &c - kToRgb);
            const Planes source = noisePlanes(c.input, size);
            // Semi-planar input is summed whole for BGRA at any width and for RGBA at odd widths;
            // planar input and RGB888 round each term. The threaded forms differ for planar input
            // to BGRA alone, which they sum whole.
            const bool wholeSum =
                c.input != kI420 && (c.output == kBgra || (c.output == kRgba && size.width % 2));
            const Bytes single = toRgb(source, c.input, c.output, c.bt709, wholeSum);
            const Bytes threaded = toRgb(source, c.input, c.output, c.bt709, wholeSum || c.output == kBgra);
            EXPECT_TRUE(converts(c.forms[0], source, single));
            EXPECT_TRUE(converts(c.forms[1], source, single));
            EXPECT_TRUE(converts(c.forms[2], source, threaded));
            EXPECT_TRUE(writes(threaded, [&](uint8_t* dst) {
                FirstRows first(source, dst, bytesPerPixel(c.output));
                YuvToRgbStrip strip{size.width, size.height, first.out[0], first.out[1], first.cells};
                c.task(&strip);
            }));
        }
    }
}

// The width is odd, so RGBA is summed whole, as in the test above. The same chroma bytes are read
// once as NV12 and once as NV21, each with its own expected picture.
TEST(YuvToRgb, ThePlanesMayLieInTwoBuffers) {
    const Planes source = noisePlanes(kNv12, {21, 70});
    const GuardedBuffer y(source[0].pixels), chroma(source[1].pixels);
    for (const auto& form : {std::pair{&y_uv_nv12_to_rgba8888, kNv12},
                             {_y_uv_nv12_to_rgba8888_sg, kNv12},
                             {_y_uv_nv12_to_rgba8888_tps, kNv12},
                             {y_uv_nv21_to_rgba8888, kNv21},
                             {_y_uv_nv21_to_rgba8888_sg, kNv21},
                             {_y_uv_nv21_to_rgba8888_tps, kNv21}}) {
        EXPECT_TRUE(writes(toRgb(source, form.second, kRgba, false, true),
                           [&](uint8_t* dst) { form.first(21, 70, y.data(), chroma.data(), dst); }));
    }
}

// The width of 19 is odd, where the semi-planar converters to RGBA sum whole, yet these kernels
// have to round each term. The height chooses between the kernel for one row and the one for two.
TEST(YuvToRgb, RowKernelsRoundEachTermAtAnyWidth) {
    constexpr int kWidth = 19;
    for (const int height : {1, 2}) {
        const Planes source = noisePlanes(kNv21, {kWidth, height});
        const auto check = [&](auto oneRow, auto twoRows, int input, int output, bool bt709) {
            return writes(toRgb(source, input, output, bt709, false), [&](uint8_t* dst) {
                const FirstRows first(source, dst, bytesPerPixel(output));
                (height == 1 ? oneRow : twoRows)(kWidth, first.cells, first.out);
            });
        };
        EXPECT_TRUE(check(nv12_to_rgba8888_1row_neon, nv12_to_rgba8888_2row_neon, kNv12, kRgba, false));
        EXPECT_TRUE(
            check(nv21_to_rgba8888_709_1row_neon, nv21_to_rgba8888_709_2row_neon, kNv21, kRgba, true));
        EXPECT_TRUE(check(nv21_to_rgb888_1row_neon, nv21_to_rgb888_2row_neon, kNv21, kRgb, false));
    }

    const Planes source = noisePlanes(kI420, {kWidth, 2});
    EXPECT_TRUE(writes(toRgb(source, kI420, kBgra, false, false), [&](uint8_t* dst) {
        // Conversion starts at row 1 of these tables, so the null in entry 0 must not be read.
        // Entries 1 and 2 of u and v are the same chroma row, which the two luma rows share.
        const uint8_t* y[] = {nullptr, source[0].at(0, 0), source[0].at(0, 1)};
        const uint8_t* u[] = {nullptr, source[1].at(0, 0), source[1].at(0, 0)};
        const uint8_t* v[] = {nullptr, source[2].at(0, 0), source[2].at(0, 0)};
        const KorvoPlaneRows cells{y, u, v, nullptr};
        uint8_t* const out[] = {dst, dst + kWidth * 4};
        yuv420_to_bgra8888_row_neon(kWidth, cells, 1, out, 2);
    }));
}

// The row conversions at every remainder of either width of vectors, which read and write only the rows. The
// wider vectors that a processor may have give the bytes of the narrow ones.
TEST(YuvToRgb, EveryWidthOfVectorsGivesTheSameRows) {
    using imaging::Rounding, imaging::VectorWidth;
    const bool wide = imaging::widestVectors() == VectorWidth::Wide;
    for (const ToRgb& c : kToRgb) {
        const imaging::YuvConversion conversion{c.input, c.output,
                                                c.bt709 ? imaging::kBt709 : imaging::kBt601};
        for (const Rounding rounding : {Rounding::EachTerm, Rounding::WholeSum}) {
            if (c.output == kRgb && rounding == Rounding::WholeSum) continue;
            for (int width = 1; width <= 100; ++width) {
                TRACE("converter " << &c - kToRgb << ", rounding " << int(rounding) << ", width " << width);
                const Planes source = noisePlanes(c.input, {width, 2});
                const ByteSpan luma = source[0].pixels;
                // Each luma row gets a buffer of its own, so that reading past the upper one does
                // not just meet the lower. For semi-planar input, back() is plane 1 again, and u
                // and v hold the same pairs.
                const GuardedBuffer upper(luma.first(width)), lower(luma.last(width));
                const GuardedBuffer u(source[1].pixels), v(source.back().pixels);
                const size_t rowBytes = size_t(width) * bytesPerPixel(c.output);
                const Bytes expected =
                    toRgb(source, c.input, c.output, c.bt709, rounding == Rounding::WholeSum);
                for (const int count : {1, 2}) {
                    const auto convert = [&](VectorWidth vectors) {
                        const GuardedBuffer first(rowBytes), second(rowBytes);
                        imaging::convertYuvRows(conversion, rounding, width,
                                                {count,
                                                 {upper.data(), lower.data()},
                                                 u.data(),
                                                 v.data(),
                                                 {first.data(), count == 2 ? second.data() : first.data()}},
                                                vectors);
                        Bytes both = first.bytes();
                        if (count == 2) both.insert(both.end(), second.begin(), second.end());
                        return both;
                    };
                    const Bytes narrow = convert(VectorWidth::Narrow);
                    ASSERT_TRUE(sameBytes(narrow, ByteSpan(expected).first(count * rowBytes)));
                    if (wide) {
                        ASSERT_TRUE(sameBytes(convert(VectorWidth::Wide), narrow));
                    }
                }
            }
        }
    }
}

// Output rows that begin anywhere off a vector's boundary, both alike or each its own way, get the same bytes
// and leave those around them alone.
TEST(YuvToRgb, RowsGiveTheSameBytesWhereverTheyBegin) {
    using imaging::VectorWidth;
    constexpr size_t kSpan = 32;  // the widest vector
    const imaging::YuvConversion conversion{kNv21, kRgba, imaging::kBt601};
    std::vector<VectorWidth> widths{VectorWidth::Narrow};
    if (imaging::widestVectors() == VectorWidth::Wide) widths.push_back(VectorWidth::Wide);
    for (const int width : {64, 70, 129}) {
        const Planes source = noisePlanes(kNv21, {width, 2});
        const Bytes expected = toRgb(source, kNv21, kRgba, false, false);
        // An upper row shifted by up to 31 bytes ends at least 33 bytes before the lower one can
        // begin. Stray writes therefore land in the gap, which `want` expects to be unwritten.
        const size_t rowBytes = size_t(width) * 4, lowerAt = rowBytes + 2 * kSpan;
        for (const VectorWidth vectors : widths) {
            for (size_t upper = 0; upper < kSpan; ++upper) {
                // All 32 starts are tried, so each alignment occurs wherever the buffer itself
                // lies. The lower row begins alike, two pixels further on, or 3 bytes further on,
                // which is no whole pixel: for 30 that makes 30, 6 and 1.
                for (const size_t lower : {upper, (upper + 8) % kSpan, (upper + 3) % kSpan}) {
                    TRACE("width " << width << ", rows at " << upper << " and " << lower);
                    GuardedBuffer out(lowerAt + rowBytes + kSpan);
                    imaging::convertYuvRows(conversion, imaging::Rounding::EachTerm, width,
                                            {2,
                                             {source[0].at(0, 0), source[0].at(0, 1)},
                                             source[1].at(0, 0),
                                             nullptr,
                                             {out.data() + upper, out.data() + lowerAt + lower}},
                                            vectors);
                    Bytes want(out.size(), kUnwritten);
                    std::copy_n(expected.begin(), rowBytes, want.begin() + upper);
                    std::copy_n(expected.begin() + rowBytes, rowBytes, want.begin() + lowerAt + lower);
                    ASSERT_TRUE(sameBytes(out, want));
                }
            }
        }
    }
}

TEST(ChromaRepack, MovesOnlyTheChroma) {
    for (const Size size : {Size{1, 1}, {3, 3}, {35, 9}, {5, 2559}}) {
        TRACE(size);
        const Planes planar = noisePlanes(kI420, size);
        Planes nv12 = {planar[0], black(kNv12, size)[1]}, nv21 = nv12;
        // Even bytes come from plane 1 and odd ones from plane 2, and i ^ 1 swaps the places in a
        // pair: sample 3 of plane 1 goes to byte 6 of nv12 and byte 7 of nv21, sample 3 of plane 2
        // the other way round.
        for (size_t i = 0; i < nv12[1].pixels.size(); ++i)
            nv12[1].pixels[i] = nv21[1].pixels[i ^ 1] = planar[1 + i % 2].pixels[i / 2];
        for (int form = 0; form < 3; ++form) {
            EXPECT_TRUE(converts(FORMS(yuv420_to_nv12)[form], planar, pack(nv12)));
            EXPECT_TRUE(converts(FORMS(yuv420_to_nv21)[form], planar, pack(nv21)));
            EXPECT_TRUE(converts(FORMS(yuv_nv_reverse)[form], nv12, pack(nv21)));
        }
    }
}

}  // namespace
}  // namespace korvo::test
