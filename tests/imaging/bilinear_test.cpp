// The bilinear scaler, and the transform that is built on it.
#include "imaging/images.h"

namespace korvo::test {
namespace {

// The source sample that an output coordinate falls on and, in 4096ths, the share of the sample
// after it. The sample itself gets the remaining 4096 - weight.
struct Tap {
    int position;
    uint32_t weight;
};

// The taps of the output coordinates along one axis. From the first that lies on the last source sample
// but one, nothing is interpolated.
std::vector<Tap> taps(int from, int to) {
    std::vector<Tap> all;
    bool trailing = false;
    for (int i = 0; i < to; ++i) {
        // The ratio is taken first, in float, and then multiplied. Adding it up step by step or
        // using double can move a position across a sample or change a weight by one, and the
        // expected bytes with it.
        const float p = float(from) / float(to) * float(i);
        // Once set it stays set, so the last sample is copied too. From 10 to 100, weights are 0
        // from about output 80 on; from 2 to 9, from the first output on. A length of 1 never sets
        // it, but there both neighbours are clamped to the one sample, and the weights do not
        // matter.
        trailing = trailing || int(p) == from - 2;
        all.push_back({int(p), trailing ? 0 : uint32_t((p - float(int(p))) * 4096.0)});
    }
    return all;
}

// Computes every output sample on its own from up to four source samples, as the reference for the
// scalers. Where the picture does not reach, the canvas keeps what black gave it. The offsets are
// taken to be zero or more.
Planes bilinear(const Planes& source, int format, Size scaled, Size canvas, int left = 0, int top = 0) {
    // Negative when the picture lies beyond the canvas: 7 columns at 9 on a canvas of 6 give -3.
    // Then samples returns -3 for a full plane and 0 for chroma, and the loops draw nothing.
    const Size visible{std::min(scaled.width, canvas.width - left),
                       std::min(scaled.height, canvas.height - top)};
    // Chroma planes use these full-size taps too. Their positions are halved below while the
    // weights stay as they are: a pixel at position 5 reads chroma samples 2 and 3 with its own
    // weight.
    const auto columns = taps(source[0].width, scaled.width);
    const auto rows = taps(source[0].height, scaled.height);
    Planes result = black(format, canvas);
    for (size_t p = 0; p < source.size(); ++p) {
        const Picture& plane = source[p];
        const int step = p == 0 ? 1 : 2;
        // Each canvas chroma sample that covers a visible pixel is computed at the even one of the two pixels
        // of the picture that it covers, visible or not, or at the picture's last pixel where it covers no
        // even one.
        const auto samples = [&](int length, int offset) {
            // An odd offset begins in the middle of a chroma sample, which is one more pixel to
            // cover: 7 pixels at 3 lie on canvas pixels 3 to 9, so (7 + 1 + 1) / 2 = 4 chroma
            // samples, 1 to 4.
            return (length + offset % step + step - 1) / step;
        };
        for (int v = 0; v < samples(visible.height, top); ++v) {
            const int j = std::min(v * step, scaled.height - 1);
            for (int u = 0; u < samples(visible.width, left); ++u) {
                // The clamp serves a last chroma sample without an even pixel: 8 columns at 1 make
                // 5 samples, and the last would ask for column 8 but gets 7.
                const int i = std::min(u * step, scaled.width - 1);
                const auto sample = [&](int right, int down, int c) {
                    const uint8_t* pixel =
                        plane.at(std::min(columns[i].position / step + right, plane.width - 1),
                                 std::min(rows[j].position / step + down, plane.height - 1));
                    // The weights make the product unsigned, which it has to be: the four weight
                    // products add up to 1 << 24, so the sum can reach 255 << 24, too much for a
                    // signed 32-bit value. Shifting by 24 then drops the fraction.
                    return pixel[c] * (right ? columns[i].weight : 4096 - columns[i].weight) *
                           (down ? rows[j].weight : 4096 - rows[j].weight);
                };
                uint8_t* out = result[p].at(left / step + u, top / step + v);
                for (int c = 0; c < plane.channels; ++c)
                    out[c] = (sample(0, 0, c) + sample(1, 0, c) + sample(0, 1, c) + sample(1, 1, c)) >> 24;
            }
        }
    }
    return result;
}

TEST(Bilinear, FollowsTheFormula) {
    for (const Scale scale : {Scale{{1, 1}, {5, 4}},
                              {{2, 9}, {7, 2}},
                              {{8, 6}, {16, 12}},
                              {{37, 21}, {37, 21}},
                              {{101, 45}, {30, 17}},
                              {{7, 300}, {12, 1101}}}) {
        for (const int format : {int{KORVO_PIXEL_BGRA8888}, kI420, kNv12}) {
            const Planes source = noisePlanes(format, scale.from);
            const GuardedBuffer src(pack(source));
            for (const auto resize : {kv_bilinear, kv_bilinear_sg}) {
                EXPECT_TRUE(writes(pack(bilinear(source, format, scale.to, scale.to)),
                                   [&](uint8_t* dst) {
                                       resize(src.data(), dst, scale.from.width, scale.from.height,
                                              scale.to.width, scale.to.height, format, nullptr);
                                   }))
                    << scale << ", format " << format;
            }
        }
    }
}

TEST(Bilinear, PlacesAndClipsOnACanvas) {
    for (const int format : {kRgba, kI420, kNv21}) {
        const Planes source = noisePlanes(format, {10, 8});
        const PaddedSource padded(source, format);
        for (const auto& [scaled, canvas, x, y] : {std::tuple{Size{7, 5}, Size{12, 11}, 3, 1},
                                                   {{8, 6}, {13, 9}, 1, 3},
                                                   {{25, 20}, {27, 30}, 3, 2},
                                                   {{25, 20}, {30, 15}, 1, 3},
                                                   {{7, 5}, {6, 6}, 9, 0},
                                                   {{13, 1100}, {15, 700}, 1, 5}}) {
            const GuardedBuffer dst(bytesOf(format, canvas));
            KvTransformDesc desc = padded.describe(dst.data(), scaled, canvas, x, y);
            // The source size 1 x 1 and format 0 are passed in every case, yet the expected
            // picture is made from the 10 x 8 source in its own format, so both have to be taken
            // from the descriptor.
            kv_bilinear(desc.src, dst.data(), 1, 1, scaled.width, scaled.height, 0, &desc);
            EXPECT_TRUE(sameBytes(dst, pack(bilinear(source, format, scaled, canvas, x, y))))
                << scaled << " on " << canvas << ", format " << format;
        }
    }
}

// The top left `part` of a packed canvas of `whole`, packed.
Bytes cropCanvas(const Bytes& canvas, int format, Size whole, Size part) {
    Planes planes = black(format, whole);
    size_t at = 0;
    for (Picture& plane : planes) {
        std::copy_n(canvas.begin() + ptrdiff_t(at), plane.pixels.size(), plane.pixels.begin());
        // The offset moves on by the size of the whole plane, so this comes before the plane is
        // replaced by its crop.
        at += plane.pixels.size();
        const bool chroma = &plane != &planes[0];
        plane = crop(plane, 0, 0, chroma ? half(part.width) : part.width,
                     chroma ? half(part.height) : part.height);
    }
    return pack(planes);
}

// Compares the library with itself: the picture is drawn on a canvas that holds all of it and
// cropped, and drawing straight onto the small canvas must give the same bytes. The tests above
// check such drawings against the formula.
TEST(Bilinear, ACanvasThatCutsThePictureOffShowsItsCrop) {
    const struct {
        Scale scale;
        Size canvas;
        int x, y;
    } cases[] = {{{{10, 10}, {100, 100}}, {100, 93}, 0, 0}, {{{10, 10}, {100, 100}}, {91, 100}, 0, 0},
                 {{{9, 7}, {40, 31}}, {30, 25}, 1, 3},      {{{9, 7}, {40, 31}}, {34, 29}, 3, 2},
                 {{{9, 7}, {40, 31}}, {42, 20}, 1, 1},      {{{40, 30}, {17, 13}}, {12, 10}, 1, 0},
                 {{{3, 2}, {20, 1100}}, {19, 1031}, 1, 3}};
    for (const auto& [scale, canvas, x, y] : cases) {
        // The larger extent on each axis, so that a margin beyond the picture is kept: 40 x 31 at
        // 1,1 on a canvas of 42 x 20 gives 42 x 32, cut in height alone.
        const Size uncut{std::max(canvas.width, x + scale.to.width),
                         std::max(canvas.height, y + scale.to.height)};
        for (const int format : {kRgba, kI420, kNv12}) {
            TRACE(scale << " on " << canvas << " at " << x << ',' << y << ", format " << format);
            const PaddedSource padded(noisePlanes(format, scale.from), format);
            Bytes whole(bytesOf(format, uncut));
            KvTransformDesc desc = padded.describe(whole.data(), scale.to, uncut, x, y);
            kv_bilinear_sg(desc.src, whole.data(), 1, 1, scale.to.width, scale.to.height, 0, &desc);
            const Bytes expected = cropCanvas(whole, format, uncut, canvas);

            for (const auto resize : {kv_bilinear, kv_bilinear_sg}) {
                EXPECT_TRUE(writes(expected, [&](uint8_t* dst) {
                    KvTransformDesc cut = padded.describe(dst, scale.to, canvas, x, y);
                    resize(cut.src, dst, 1, 1, scale.to.width, scale.to.height, 0, &cut);
                }));
            }
            EXPECT_TRUE(writes(expected, [&](uint8_t* dst) {
                KvTransformDesc cut = padded.describe(dst, scale.to, canvas, x, y);
                EXPECT_EQ(korvo_image_transform(&cut), 1U);
            }));
            if (format == kRgba) continue;
            // And so does the same picture converted to 4-byte pixels.
            Bytes wholePixels(bytesOf(kRgba, uncut));
            desc = padded.describe(wholePixels.data(), scale.to, uncut, x, y);
            desc.dst_format = kRgba;
            EXPECT_EQ(korvo_image_transform(&desc), 1U);
            EXPECT_TRUE(writes(cropCanvas(wholePixels, kRgba, uncut, canvas), [&](uint8_t* dst) {
                KvTransformDesc cut = padded.describe(dst, scale.to, canvas, x, y);
                cut.dst_format = kRgba;
                EXPECT_EQ(korvo_image_transform(&cut), 1U);
            }));
        }
    }
}

// The halvings listed are the whole part of the base 2 logarithm of the reduction less 2, so they
// step up at 4, 6, 10 and 18. The axis that shrinks less counts: for 3, the width goes from 24 to
// 5, the height from 10 to 3, and nothing is halved.
TEST(Bilinear, HalvesBeforeALargeReduction) {
    constexpr Size kOutput{5, 3};
    for (const auto& [reduction, halvings] :
         {std::pair{3, 0}, {4, 1}, {5, 1}, {6, 2}, {9, 2}, {10, 3}, {18, 4}}) {
        const Size size{kOutput.width * reduction + 9, kOutput.height * reduction + 1};
        Planes planes = noisePlanes(kI420, size);
        const GuardedBuffer src(pack(planes));
        for (int pass = 1; pass <= halvings; ++pass) {
            // For 18, the 99 x 55 source passes through 49 x 27, 24 x 13, 12 x 6 and 6 x 3 before
            // the last step to 5 x 3. Each pass scales the result of the one before, not the
            // source.
            const Size halved{size.width >> pass, size.height >> pass};
            planes = bilinear(planes, kI420, halved, halved);
        }
        EXPECT_TRUE(writes(pack(bilinear(planes, kI420, kOutput, kOutput)), [&](uint8_t* dst) {
            kv_bilinear_ex(src.data(), dst, size.width, size.height, kOutput.width, kOutput.height, kI420);
        })) << reduction;
    }
}

TEST(Bilinear, WritesNothingForOtherFormatsOrEmptySizes) {
    const Bytes src(16 * 16 * 4);
    EXPECT_TRUE(writes(untouched(64), [&](uint8_t* dst) {
        kv_bilinear(src.data(), dst, 16, 16, 4, 4, KORVO_PIXEL_GRAY8, nullptr);
        kv_bilinear_ex(src.data(), dst, 16, 16, 4, 4, KORVO_PIXEL_GRAY8);
        kv_bilinear(src.data(), dst, 0, 16, 4, 4, kRgba, nullptr);
        kv_bilinear_ex(src.data(), dst, 16, 16, 4, 0, kRgba);
    }));
}

// The expected bytes show the order that the transform has to keep: scale and place, convert, then
// rotate the whole canvas in the destination format. The conversions are the library's own, which
// have tests of their own.
TEST(Transform, ScalesPlacesConvertsAndRotates) {
    constexpr Size kScaled{9, 6}, kCanvas{13, 10};
    const struct {
        int from, to;
        void (*convert)(int, int, const uint8_t*, uint8_t*);
        int bt709;
    } cases[] = {{kRgba, kRgba, nullptr},
                 {kRgba, kI420, rgba8888_to_yuv420, 1},
                 {kRgba, kNv12, rgba8888_to_nv12},
                 {kRgba, kNv21, rgba8888_to_nv21},
                 {kI420, kRgba, yuv420_to_rgba8888},
                 {kI420, kRgba, yuv420_to_rgba8888_709, 1},
                 {kNv12, kRgba, nv12_to_rgba8888},
                 {kNv12, kRgba, nv12_to_rgba8888_709, 1},
                 {kNv21, kRgba, nv21_to_rgba8888},
                 {kNv21, kRgba, nv21_to_rgba8888_709, 1},
                 {kI420, kNv12, yuv420_to_nv12},
                 {kI420, kNv21, yuv420_to_nv21}};
    for (const auto& [from, to, convert, bt709] : cases) {
        const Planes source = noisePlanes(from, {20, 14});
        const Bytes placed = pack(bilinear(source, from, kScaled, kCanvas, 2, 3));
        Bytes expected = placed;
        expected.resize(bytesOf(to, kCanvas));
        if (convert) convert(kCanvas.width, kCanvas.height, placed.data(), expected.data());
        if (from != kRgba && to == kRgba) {
            // From YUV, the picture is converted on its own and placed on opaque black.
            Picture pixels = filled(kScaled.width, kScaled.height, 4),
                    canvas = filled(kCanvas.width, kCanvas.height, 4);
            // Converting the placed canvas would pair other rows: at top 3, a canvas chroma row
            // covers picture rows 1 and 2, while the picture on its own pairs rows 0 and 1, then 2
            // and 3.
            convert(kScaled.width, kScaled.height, pack(bilinear(source, from, kScaled, kScaled)).data(),
                    pixels.pixels.data());
            for (size_t i = 3; i < canvas.pixels.size(); i += 4) canvas.pixels[i] = 0xFF;
            paste(pixels, canvas, 2, 3);
            expected = canvas.pixels;
        }
        korvo_rotate(expected.data(), kCanvas.width, kCanvas.height, to, 90);

        saveFuzzSeed("imaging", randomBytes(32, from * to + bt709));  // any bytes make a request

        const PaddedSource padded(source, from);
        const GuardedBuffer dst(expected.size());
        KvTransformDesc desc = padded.describe(dst.data(), kScaled, kCanvas, 2, 3);
        desc.dst_format = to;
        desc.rotation = 90;
        desc.bt709 = bt709;
        EXPECT_EQ(korvo_image_transform(&desc), 1U);
        EXPECT_TRUE(sameBytes(dst, expected)) << from << " to " << to;
    }
}

TEST(Transform, LeavesTheDestinationWhenItDrawsNothing) {
    const PaddedSource source(noisePlanes(kRgba, {8, 8}), kRgba);
    const Bytes before = randomBytes(6 * 6 * 4);
    // Starts from a request that would draw and lets `change` spoil it last, so that the refusal
    // comes from the change. The destination holds random bytes, in which even a cleared
    // background would show.
    const auto resultWith = [&](auto change) {
        const GuardedBuffer dst(before);
        KvTransformDesc desc = source.describe(dst.data(), {4, 4}, {6, 6}, 0, 0);
        desc.dst_format = kNv21;
        desc.rotation = 180;
        change(desc);
        const uint32_t result = korvo_image_transform(&desc);
        EXPECT_TRUE(sameBytes(dst, before));
        return result;
    };
    EXPECT_EQ(korvo_image_transform(nullptr), 0U);
    EXPECT_EQ(resultWith([](auto& d) { d.src_width = 0; }), 0U);
    EXPECT_EQ(resultWith([](auto& d) { d.scaled_height = 0; }), 0U);
    EXPECT_EQ(resultWith([](auto& d) { d.canvas_width = 0; }), 0U);
    // In 32 bits, the size of this canvas would be 4 bytes.
    EXPECT_EQ(resultWith([](auto& d) { d.canvas_width = d.canvas_height = INT32_MAX; }), 0U);
    // Pairs that nothing converts, and formats that nothing scales, leave no picture to answer for.
    EXPECT_EQ(resultWith([](auto& d) { d.dst_format = KORVO_PIXEL_RGB565; }), 0U);
    EXPECT_EQ(resultWith([](auto& d) { d.dst_format = KORVO_PIXEL_BGRA8888; }), 0U);
    EXPECT_EQ(resultWith([](auto& d) { d.src_format = kNv12; }), 0U);
    // Equal formats need no conversion, so here it is the scaling that has to refuse.
    EXPECT_EQ(resultWith([](auto& d) { d.src_format = d.dst_format = KORVO_PIXEL_RGB565; }), 0U);
}

}  // namespace
}  // namespace korvo::test
