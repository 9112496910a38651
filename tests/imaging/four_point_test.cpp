/*
 * Checks the four-point, placed and nearest resizers against slow models that spell out the
 * expected pixels sample by sample. fourPoint is the base model: fourPointYuv applies it to each
 * plane, and the placed tests lay its result on a canvas with paste or pasteChroma. Most tests
 * hand a model's bytes and a lambda around the library call to writes, which runs the call on a
 * fresh buffer and compares. The plain, _sg and _tps functions are held to the same bytes, except
 * for a stride of zero. The chroma register test uses tolerances instead of a model, and the
 * nearest test uses listed picks.
 */
#include <cmath>

#include "imaging/images.h"

namespace korvo::test {
namespace {

// The last few are tall enough for threads, with strips of several heights.
constexpr Scale kScales[] = {{{1, 1}, {4, 3}},       {{8, 8}, {4, 4}},       {{6, 6}, {6, 6}},
                             {{3, 3}, {8, 8}},       {{16, 12}, {8, 6}},     {{37, 21}, {1, 1}},
                             {{2500, 3}, {2101, 2}}, {{9, 100}, {13, 250}},  {{4, 1100}, {4, 300}},
                             {{6, 1030}, {5, 517}},  {{5, 1501}, {3, 1501}}, {{8, 2048}, {8, 10}}};

// Averages four source samples per target pixel, taken at one and three quarters of the pixel's
// span on each axis. From 16 to 8, target pixel 1 reads source positions (16 + 4) / 8 = 2 and (16
// + 12) / 8 = 3, so a halving uses each source pixel once. Positions stay below the source size
// because 3 * from / 4 is less than `from`.
Picture fourPoint(const Picture& source, Size grid) {
    // The quarter offset is truncated before it is added, and that is part of the rule: for a
    // length of 70 the offsets are 17 and 52, not 17.5 and 52.5.
    const auto position = [](int i, int quarters, int from, int to) {
        return int((int64_t{i} * from + quarters * from / 4) / to);
    };
    Picture result = filled(grid.width, grid.height, source.channels);
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            for (const auto& [across, down] : {std::pair{1, 1}, {3, 1}, {1, 3}, {3, 3}}) {
                const uint8_t* sample = source.at(position(x, across, source.width, grid.width),
                                                  position(y, down, source.height, grid.height));
                // Each sample loses its two low bits before the sum, so four samples of 255 give 4
                // * 63 = 252 and the byte can't overflow. Equal sizes are therefore not a copy:
                // the four samples are the same pixel, and 255 becomes 252.
                for (int c = 0; c < source.channels; ++c) result.at(x, y)[c] += sample[c] >> 2;
            }
        }
    }
    return result;
}

// Each chroma plane is scaled to its own size.
Planes fourPointYuv(const Planes& source, Size size) {
    Planes result{fourPoint(source[0], size)};
    // The ratio is that of the chroma planes themselves, which can differ from the luma ratio: 9
    // to 5 in luma is 5 to 3 in chroma, as halves round up.
    for (size_t p = 1; p < source.size(); ++p)
        result.push_back(fourPoint(source[p], {half(size.width), half(size.height)}));
    return result;
}

TEST(FourPoint, PackedPixelsFollowTheRule) {
    for (const Scale& scale : kScales) {
        TRACE(scale);
        const auto check = [&](auto resize, int channels) {
            const Picture source = noise(scale.from, channels);
            const GuardedBuffer src(source.pixels);
            return writes(fourPoint(source, scale.to).pixels, [&](uint8_t* dst) {
                resize(src.data(), dst, scale.from.width, scale.from.height, scale.to.width, scale.to.height);
            });
        };
        EXPECT_TRUE(check(korvo_resize_rgba8888, 4));
        EXPECT_TRUE(check(korvo_resize_rgba8888_sg, 4));
        EXPECT_TRUE(check(korvo_resize_rgba8888_tps, 4));
        EXPECT_TRUE(check(korvo_resize_rgb888, 3));
    }
}

TEST(FourPoint, YuvFollowsTheRule) {
    for (const Scale& scale : kScales) {
        TRACE(scale);
        const int w = scale.from.width, h = scale.from.height, dstW = scale.to.width, dstH = scale.to.height;
        for (const int format : {kI420, kNv21}) {
            const Planes source = noisePlanes(format, scale.from);
            const Bytes expected = pack(fourPointYuv(source, scale.to));
            // NV21 has two planes, so `u` and `v` both hold the paired plane and `v` isn't passed
            // on. With I420, back() is the third plane.
            const GuardedBuffer src(pack(source)), y(source[0].pixels), u(source[1].pixels),
                v(source.back().pixels);
            // These functions take the planes end to end in one buffer. The ones after the loop
            // take a pointer per plane and must write the same packed output.
            for (const auto resize :
                 format == kI420
                     ? std::array{korvo_resize_yuv420, korvo_resize_yuv420_sg, korvo_resize_yuv420_tps}
                     : std::array{korvo_resize_nv21, korvo_resize_nv21_sg, korvo_resize_nv21_tps}) {
                EXPECT_TRUE(
                    writes(expected, [&](uint8_t* dst) { resize(src.data(), dst, w, h, dstW, dstH); }));
            }
            EXPECT_TRUE(writes(expected, [&](uint8_t* dst) {
                format == kI420 ? korvo_resize_y_u_v(y.data(), u.data(), v.data(), dst, w, h, dstW, dstH)
                                : korvo_resize_y_nv21(y.data(), u.data(), dst, w, h, dstW, dstH);
            }));
        }
    }
}

// A camera frame whose chroma planes hold the same picture as its luma: a wave across and down, steep
// enough that a drift of a pixel shows.
Planes frameWithChromaLikeLuma(int format, Size size) {
    // The triangle swings between 240 and 0 with a period of 128, moving 3.75 per pixel, so the
    // mean of two fits a byte and changes by 1.875 per pixel along one axis. The 16 added to y
    // puts the axes out of phase, so swapping them changes the picture.
    const auto wave = [](double x, double y) {
        const auto triangle = [](double t) { return std::abs(std::fmod(t, 128.0) - 64.0) * 3.75; };
        return uint8_t(std::lround((triangle(x) + triangle(y + 16)) / 2));
    };
    Planes planes = black(format, size);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) *planes[0].at(x, y) = wave(x, y);
    for (size_t p = 1; p < planes.size(); ++p) {
        Picture& chroma = planes[p];
        // Chroma sample x covers luma columns 2x and 2x + 1, so the wave is read at their middle:
        // sample 3 at 6.5. On a straight slope that is the mean of the two pixels, up to rounding.
        for (int y = 0; y < chroma.height; ++y)
            for (int x = 0; x < chroma.width; ++x)
                for (int c = 0; c < chroma.channels; ++c) chroma.at(x, y)[c] = wave(2 * x + 0.5, 2 * y + 0.5);
    }
    return planes;
}

// Odd targets are the hard cases, because there the chroma ratio parts from the luma ratio. Exact
// equality can't be asked for: at width 321 the last chroma sample spans source columns 636 to
// 640, while the one luma column under it spans 638 to 640.
TEST(FourPoint, ChromaStaysInRegisterWithTheLumaAtEverySize) {
    constexpr Size kFrame{640, 480};
    for (const int format : {kI420, kNv21}) {
        const Bytes frame = pack(frameWithChromaLikeLuma(format, kFrame));
        for (const int width : {320, 321, 322, 323, 162, 641}) {
            for (const int height : {240, 241, 242, 243, 122}) {
                TRACE(width << 'x' << height << ", format " << format);
                Bytes out(bytesOf(format, {width, height}));
                (format == kI420 ? korvo_resize_yuv420 : korvo_resize_nv21)(
                    frame.data(), out.data(), kFrame.width, kFrame.height, width, height);
                // Each chroma sample against the mean of the luma pixels that it covers.
                const uint8_t* luma = out.data();
                const uint8_t* chroma = luma + width * height;
                // Both count bytes: at width 321 a chroma row has 161 in I420 and 322 in NV21. One
                // chroma component is compared, the first plane or the first byte of each pair.
                const int pitch = format == kI420 ? half(width) : 2 * half(width);
                const int step = format == kI420 ? 1 : 2;
                double sum = 0, worstInLastColumn = 0;
                for (int j = 0; j < half(height); ++j) {
                    for (int i = 0; i < half(width); ++i) {
                        double mean = 0;
                        int count = 0;
                        // The cell is cut at an odd edge: at width 321, sample 160 covers column
                        // 320 alone. `count` can't stay zero, since i < half(width) means 2 * i <
                        // width.
                        for (int y = 2 * j; y < std::min(2 * j + 2, height); ++y)
                            for (int x = 2 * i; x < std::min(2 * i + 2, width); ++x, ++count)
                                mean += luma[y * width + x];
                        const double error = std::abs(chroma[j * pitch + i * step] - mean / count);
                        sum += error;
                        // Drift from a wrong ratio grows from left to right, so the last column
                        // shows it in full where the mean over the plane would dilute it.
                        if (i == half(width) - 1) worstInLastColumn = std::max(worstInLastColumn, error);
                    }
                }
                // Misregistered by a pixel or two at the far side, they are some 7 and 20 or more.
                EXPECT_LT(sum / (half(width) * half(height)), 3.0);
                EXPECT_LT(worstInLastColumn, 10.0);
            }
        }
    }
}

// With one source side zero the null pointer must not be read, yet the whole target has to be
// written. 60 is 5 * 3 * 4 bytes; 27 is 15 of luma plus two chroma planes of 3 * 2.
TEST(FourPoint, AnEmptySourceGivesZeros) {
    EXPECT_TRUE(writes(Bytes(60), [](uint8_t* dst) { korvo_resize_rgba8888(nullptr, dst, 0, 2000, 5, 3); }));
    EXPECT_TRUE(writes(Bytes(27), [](uint8_t* dst) { korvo_resize_yuv420_tps(nullptr, dst, 7, 0, 5, 3); }));
}

TEST(FourPoint, StripsCanBeSteppedAndRunByHand) {
    constexpr int kWidth = 6, kHeight = 70;
    const Planes source = noisePlanes(kI420, {kWidth, kHeight});
    const GuardedBuffer src(pack(source)), dst(bytesOf(kI420, {4, 20}), 0);
    // The positions start at one and three quarters of the source height, truncated as in
    // fourPoint: 70 luma rows give 17 and 52, 35 chroma rows give 8 and 26.
    YuvResizeStrip first{
        .luma = {0, 17, 52},
        .chroma = {0, 8, 26},
        .src_width = kWidth,
        .src_height = kHeight,
        .src_pitch = kWidth,
        .dst_width = 4,
        .dst_height = 20,
        .strip_height = 33,
        .src = src.data(),
        .dst = dst.data(),
    };
    // Copied while `first` still describes the top of the picture. The call below then moves only
    // the copy on, by one strip of 33 source rows.
    YuvResizeStrip second = first;
    korvo_resize_yuv420_get_pos(kWidth, kHeight, 4, 20, &second);
    EXPECT_EQ(second.luma_offset, 33 * kWidth);
    // `first` receives the row count that the step left in `second`, and `second` gets the rows
    // from its own start to the end. Assigning to `second` beforehand would lose the count that
    // `first` needs.
    first.luma_rows = std::exchange(second.luma_rows, kHeight - second.luma.row);
    // A count that reaches past the plane is cut to the rows that are left.
    first.chroma_rows = std::exchange(second.chroma_rows, kHeight);
    // The lower strip runs first, so the result must not depend on the strips running from top to
    // bottom.
    for (YuvResizeStrip* strip : {&second, &first}) {
        EXPECT_EQ(_resize_yuv420_tp(strip), 1);
        EXPECT_EQ(strip->done, 1);
    }
    EXPECT_TRUE(sameBytes(dst, pack(fourPointYuv(source, {4, 20}))));
}

// A picture resized by `scale` and laid with its top left corner at (x, y) on a canvas, in target
// pixels.
struct Placing {
    Scale scale;
    Size canvas;
    int x, y;
};

// Besides pictures that fit, there are cuts at the right and bottom, odd offsets, and two placings
// where x or y equals the canvas size, so nothing shows. Those two are accepted and still fill the
// background; a start one pixel further out is refused, as RefusalsLeaveTheCanvasAlone checks.
constexpr Placing kPlacings[] = {
    {{{16, 12}, {8, 6}}, {12, 10}, 2, 3},       {{{16, 12}, {8, 6}}, {12, 10}, 5, 7},
    {{{9, 7}, {11, 9}}, {11, 9}, 0, 0},         {{{9, 7}, {4, 4}}, {7, 5}, 7, 1},
    {{{9, 7}, {4, 4}}, {7, 5}, 1, 5},           {{{6, 1100}, {5, 301}}, {9, 320}, 2, 7},
    {{{20, 1300}, {9, 400}}, {10, 410}, 3, 51}, {{{64, 48}, {33, 23}}, {41, 29}, 1, 1},
    {{{64, 48}, {33, 23}}, {30, 25}, 3, 3}};

TEST(FourPointPlaced, RgbaShowsTheCropOfAPictureThatTheCanvasCuts) {
    for (const auto& [scale, canvas, x, y] : kPlacings) {
        TRACE(scale << " at " << x << ',' << y);
        const Picture source = noise(scale.from, 4);
        const Size visible{std::min(scale.to.width, canvas.width - x),
                           std::min(scale.to.height, canvas.height - y)};
        // The source is cut in the same proportion as the scaled picture, rounded down. At (5, 7)
        // on a 12 by 10 canvas, 8 by 6 shows 7 by 3, so 14 by 6 of the 16 by 12 source is kept.
        const Size kept{int(1.0 * visible.width / scale.to.width * source.width),
                        int(1.0 * visible.height / scale.to.height * source.height)};
        // The canvas shows the crop of the whole picture; the record is left with the cut sizes.
        Picture expected = filled(canvas.width, canvas.height, 4);
        paste(fourPoint(source, scale.to), expected, x, y);

        const PaddedSource padded({source}, kRgba);
        for (const auto resize : {korvo_resize_rgba8888_keep_ratio, korvo_resize_rgba_keep_ratio_sg,
                                  korvo_resize_rgba_keep_ratio_tps}) {
            const GuardedBuffer dst(expected.pixels.size());
            // Built anew for each function, because the call overwrites the source and scaled
            // sizes in it.
            KvTransformDesc desc = padded.describe(dst.data(), scale.to, canvas, x, y);
            resize(desc.src, source.width, source.height, &desc);
            EXPECT_TRUE(samePixels(dst, expected));
            EXPECT_EQ(std::tuple(desc.src_width, desc.src_height, desc.scaled_width, desc.scaled_height),
                      std::tuple(kept.width, kept.height, visible.width, visible.height));
        }
    }
}

using Converter = void (*)(int, int, const uint8_t*, uint8_t*);

// Relies on plane 0 having one byte per pixel, so that its byte count is the pixel count.
Bytes toFourBytes(Converter convert, const Planes& yuv) {
    Bytes pixels(yuv[0].pixels.size() * 4);
    convert(yuv[0].width, yuv[0].height, pack(yuv).data(), pixels.data());
    return pixels;
}

// The picture lies on the canvas at `left`, `top` with `visible` pixels, and its chroma sample (i, j) at
// (left / 2 + i, top / 2 + j). Each canvas chroma sample that covers a pixel of the picture is written, one
// that lies past the picture's samples with the last of them.
void pasteChroma(const Picture& chroma, Picture& canvas, Size visible, int left, int top) {
    // Without this return, a picture at x = 7 with no visible width would still write chroma
    // column 3, as half(7) is 4.
    if (visible.width < 1 || visible.height < 1) return;
    // An odd offset can make the picture touch one more chroma row than it has: 6 rows from top 3
    // cover canvas rows 3 to 8 and so chroma rows 1 to 4, but the picture has only 3, and row 4
    // repeats the last.
    for (int y = top / 2; y < half(top + visible.height); ++y) {
        for (int x = left / 2; x < half(left + visible.width); ++x) {
            const uint8_t* sample =
                chroma.at(std::min(x - left / 2, chroma.width - 1), std::min(y - top / 2, chroma.height - 1));
            std::copy_n(sample, chroma.channels, canvas.at(x, y));
        }
    }
}

TEST(FourPointPlaced, YuvChromaCoversEveryPixelOfThePicture) {
    for (const Placing& placing : kPlacings) {
        const auto& [scale, canvas, x, y] = placing;
        TRACE(scale << " at " << x << ',' << y);
        const Size visible{std::min(scale.to.width, canvas.width - x),
                           std::min(scale.to.height, canvas.height - y)};
        for (const int format : {kI420, kNv12}) {
            const Planes source = noisePlanes(format, scale.from), scaled = fourPointYuv(source, scale.to);
            Planes expected = black(format, canvas);
            paste(scaled[0], expected[0], x, y);
            for (size_t p = 1; p < scaled.size(); ++p) pasteChroma(scaled[p], expected[p], visible, x, y);

            const PaddedSource padded(source, format);
            // Turns two functions into one operation for writes and picks between them by format.
            // They are captured by value, since these parameters end with the call while the
            // returned lambda lives on. The record is built inside, so each run starts from uncut
            // sizes.
            const auto place = [&](auto planar, auto paired) {
                return [&, planar, paired](uint8_t* dst) {
                    KvTransformDesc d =
                        padded.describe(dst, placing.scale.to, placing.canvas, placing.x, placing.y);
                    format == kI420 ? planar(d.src, d.src_u, d.src_v, d.src_width, d.src_height, &d)
                                    : paired(d.src, d.src_uv, d.src_width, d.src_height, &d);
                    // The call may cut the sizes in the record but must leave its target pointer
                    // as it was.
                    EXPECT_EQ(d.dst, dst);
                };
            };
            EXPECT_TRUE(
                writes(pack(expected), place(korvo_resize_y_u_v_keep_ratio, korvo_resize_y_nv21_keep_ratio)));
            // 4-byte pixels are the picture converted on its own, on opaque black whatever its position.
            const auto onBlack = [&](Converter convert) {
                Picture pixels = filled(canvas.width, canvas.height, 4);
                for (int i = 3; i < int(pixels.pixels.size()); i += 4) pixels.pixels[i] = 0xFF;
                paste({scale.to.width, scale.to.height, 4, toFourBytes(convert, scaled)}, pixels, x, y);
                return pixels.pixels;
            };
            EXPECT_TRUE(
                writes(onBlack(format == kI420 ? yuv420_to_rgba8888 : nv12_to_rgba8888),
                       place(korvo_resize_y_u_v_to_rgba_keep_ratio, korvo_resize_y_nv12_to_rgba_keep_ratio)));
            // The NV12 planes are read as NV21 here by the model and the call alike, so the
            // swapped components agree on both sides.
            EXPECT_TRUE(
                writes(onBlack(format == kI420 ? yuv420_to_bgra8888 : nv21_to_bgra8888),
                       place(korvo_resize_y_u_v_to_bgra_keep_ratio, korvo_resize_y_nv21_to_bgra_keep_ratio)));
        }
    }
}

TEST(FourPointPlaced, RefusalsLeaveTheCanvasAlone) {
    const PaddedSource source(noisePlanes(kRgba, {8, 8}), kRgba);
    // Shows that nothing was written by expecting the target's 144 bytes to keep their initial
    // fill.
    const auto refuses = [&](Size scaled, int x, int y, auto place) {
        return writes(untouched(6 * 6 * 4), [&](uint8_t* dst) {
            place(source.describe(dst, scaled, {6, 6}, x, y));
        });
    };
    const auto rgba = [](KvTransformDesc d) { korvo_resize_rgba8888_keep_ratio(d.src, 8, 8, &d); };
    const auto yuv = [](KvTransformDesc d) {
        korvo_resize_y_nv21_keep_ratio(d.src, d.src, 8, 8, &d);
        korvo_resize_y_nv21_to_rgba_keep_ratio(d.src, d.src, 8, 8, &d);
    };
    // In turn: x past the right edge of the 6 by 6 canvas, no height, a negative x and a negative
    // y.
    for (const auto& [height, x, y] : {std::tuple{4, 7, 0}, {0, 0, 0}, {4, -1, 0}, {4, 0, -1}}) {
        EXPECT_TRUE(refuses({4, height}, x, y, rgba));
        EXPECT_TRUE(refuses({4, height}, x, y, yuv));
    }
    // Taller than the canvas is refused even at the origin, whereas kPlacings has an accepted
    // picture 33 wide on a canvas 30 wide.
    EXPECT_TRUE(refuses({4, 7}, 0, 0, rgba));
    EXPECT_TRUE(refuses({4, 4}, 0, 7, yuv));
    // Each side is a valid int, but the product of the two needs 62 bits.
    EXPECT_TRUE(refuses({INT32_MAX, INT32_MAX}, 0, 0, yuv));
}

// `src_stride` is left out of the record and so is zero. The _tps function takes that as the width
// and scales the whole picture. The _sg function takes it literally and reads the first row again
// and again, which equals scaling a crop one row high.
TEST(FourPointPlaced, StrideZeroIsTheWidthOnlyOnThreads) {
    const Picture source = noise({4, 1100}, 4);
    const auto place = [&](auto resize) {
        return [&, resize](uint8_t* dst) {
            KvTransformDesc desc{
                .dst = dst, .scaled_width = 3, .scaled_height = 300, .canvas_width = 3, .canvas_height = 300};
            resize(source.pixels.data(), 4, 1100, &desc);
        };
    };
    EXPECT_TRUE(writes(fourPoint(source, {3, 300}).pixels, place(korvo_resize_rgba_keep_ratio_tps)));
    EXPECT_TRUE(
        writes(fourPoint(crop(source, 0, 0, 4, 1), {3, 300}).pixels, place(korvo_resize_rgba_keep_ratio_sg)));
}

TEST(FourPoint, ConvertingWrappersResizeThenConvert) {
    const Planes paired = noisePlanes(kNv21, {9, 7}), planar = noisePlanes(kI420, {9, 7});
    const auto plane = [](const Planes& planes, int p) { return planes[p].pixels.data(); };
    // The first pair is spelled out to fix the element type for the braced ones after it. The
    // order of work matters to the expected bytes: averaging pixels that are already converted
    // would round differently.
    for (const auto& wrapper : {std::pair{&korvo_resize_y_nv21_to_rgba, &nv21_to_rgba8888},
                                {korvo_resize_y_nv12_to_rgba, nv12_to_rgba8888},
                                {korvo_resize_y_nv21_to_bgra, nv21_to_bgra8888},
                                {korvo_resize_y_nv12_to_bgra, nv12_to_bgra8888}}) {
        EXPECT_TRUE(writes(toFourBytes(wrapper.second, fourPointYuv(paired, {5, 3})), [&](uint8_t* dst) {
            wrapper.first(plane(paired, 0), plane(paired, 1), dst, 9, 7, 5, 3);
        }));
    }
    for (const auto& wrapper : {std::pair{&korvo_resize_y_u_v_to_rgba, &yuv420_to_rgba8888},
                                {korvo_resize_y_u_v_to_bgra, yuv420_to_bgra8888}}) {
        EXPECT_TRUE(writes(toFourBytes(wrapper.second, fourPointYuv(planar, {5, 3})), [&](uint8_t* dst) {
            wrapper.first(plane(planar, 0), plane(planar, 1), plane(planar, 2), dst, 9, 7, 5, 3);
        }));
    }
}

// In the reductions listed, the step is the whole quotient and the last sample of each step is
// picked: 10 to 3 steps by 3 and takes 2, 5 and 8, while 5 to 3 steps by 1 and never reaches
// samples 3 and 4. The enlargement from 2 to 5 takes i * 2 / 5, rounded down.
TEST(Nearest, PicksTheseSamplesAlongEitherAxis) {
    const std::pair<int, std::vector<int>> cases[] = {
        {6, {1, 3, 5}}, {10, {2, 5, 8}}, {3, {0, 1, 2}}, {5, {0, 1, 2}}, {2, {0, 0, 0, 1, 1}}};
    for (const auto& [length, picks] : cases) {
        const Picture source = noise({length, length}, 4);
        const int side = int(picks.size());
        Picture expected = filled(side, side, 4);
        for (int i = 0; i < side * side; ++i)
            std::copy_n(source.at(picks[i % side], picks[i / side]), 4, expected.at(i % side, i / side));
        const GuardedBuffer src(source.pixels), dst(expected.pixels.size());
        korvo_resize_nearest_rgba8888(src.data(), dst.data(), length, length, side, side);
        EXPECT_TRUE(samePixels(dst, expected)) << length << " to " << side;
    }
}

}  // namespace
}  // namespace korvo::test
