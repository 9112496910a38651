// The option forms of the one-call decodes give the bytes of a whole decode at their size, and with the EXIF
// option stand them upright in every layout that can be turned, and refuse the others, whatever the front
// end, the sample size and the source. Chroma halved both ways then holds the upright picture subsampled as
// the decoder's writers subsample, each sample covering pixels of the upright picture.
#include <korvo/convenience.h>

#include "foundation/geometry.h"
#include "foundation/pixel_format.h"
#include "support/jpeg.h"

namespace korvo::test {
namespace {

constexpr Size kImage{63, 41};  // odd, so that the last chroma sample of a row covers one pixel

// Whether a layout can be turned: chroma halved one way would outgrow the buffer of the stored picture.
struct Layout {
    PixelFormat format;
    bool turns;
};

constexpr Layout kLayouts[] = {
    {KORVO_PIXEL_RGBA8888, true}, {KORVO_PIXEL_BGRA8888, true}, {KORVO_PIXEL_ARGB8888, true},
    {KORVO_PIXEL_RGB565, true},   {KORVO_PIXEL_I420, true},     {KORVO_PIXEL_NV12, true},
    {KORVO_PIXEL_NV21, true},     {KORVO_PIXEL_GRAY8, true},    {KORVO_PIXEL_I444, true},
    {KORVO_PIXEL_I422, false},    {KORVO_PIXEL_I440, false},    {KORVO_PIXEL_YUYV, false},
};

struct Plane {
    size_t offset;
    Size size;
    int unitBytes;
};

std::vector<Plane> planesOf(PixelFormat format, Size size) {
    const auto luma = static_cast<size_t>(size.area());
    if (const auto by = chromaSubsampling(format)) {
        const Size chroma{ceilDiv(size.width, by->horizontal), ceilDiv(size.height, by->vertical)};
        if (format == KORVO_PIXEL_NV12 || format == KORVO_PIXEL_NV21)
            return {{0, size, 1}, {luma, chroma, 2}};
        return {{0, size, 1}, {luma, chroma, 1}, {luma + static_cast<size_t>(chroma.area()), chroma, 1}};
    }
    return {{0, size, bytesPerPixel(format)}};
}

// The picture turned clockwise by a quarter `quarters` times, plane by plane.
Bytes turned(const Bytes& picture, PixelFormat format, Size size, int quarters) {
    if (quarters == 0) return picture;
    Bytes out(picture.size());
    const Size turnedSize = quarters % 2 ? size.transposed() : size;
    const std::vector<Plane> from = planesOf(format, size), to = planesOf(format, turnedSize);
    for (size_t p = 0; p < from.size(); ++p) {
        const auto [w, h] = from[p].size;
        const int unit = from[p].unitBytes;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const auto [tx, ty] = quarters == 1   ? std::pair(h - 1 - y, x)
                                      : quarters == 2 ? std::pair(w - 1 - x, h - 1 - y)
                                                      : std::pair(y, w - 1 - x);
                std::copy_n(&picture[from[p].offset + (size_t(y) * w + x) * unit], unit,
                            &out[to[p].offset + (size_t(ty) * to[p].size.width + tx) * unit]);
            }
        }
    }
    return out;
}

// An I444 picture as I420, NV12 or NV21 by the documented rule: each chroma sample the mean, rounded down,
// of the pair of pixels of the first row that it covers.
Bytes subsampled(const Bytes& planes, Size size, PixelFormat format) {
    const auto [width, height] = size;
    const auto chromaAt = [&](int plane, int i, int j) {
        const uint8_t* row = &planes[size_t(plane) * size.area() + size_t(2 * j) * width];
        const int x = 2 * i;
        return x + 1 == width ? row[x] : uint8_t((row[x] + row[x + 1]) / 2);
    };
    Bytes out(planes.begin(), planes.begin() + static_cast<ptrdiff_t>(size.area()));
    const Size chroma{ceilDiv(width, 2), ceilDiv(height, 2)};
    const bool interleaved = format != KORVO_PIXEL_I420;
    for (int plane = 1; plane <= (interleaved ? 1 : 2); ++plane) {
        for (int j = 0; j < chroma.height; ++j) {
            for (int i = 0; i < chroma.width; ++i) {
                const uint8_t cb = chromaAt(1, i, j), cr = chromaAt(2, i, j);
                if (!interleaved) {
                    out.push_back(plane == 1 ? cb : cr);
                } else if (format == KORVO_PIXEL_NV12) {
                    out.insert(out.end(), {cb, cr});
                } else {
                    out.insert(out.end(), {cr, cb});
                }
            }
        }
    }
    return out;
}

// The picture that the rules make of the stored one stood upright.
Bytes upright(const Bytes& file, const Bytes& stored, PixelFormat format, Size size, int quarters) {
    const auto by = chromaSubsampling(format);
    if (quarters == 0 || !by || by->horizontal == 1) return turned(stored, format, size, quarters);
    const Bytes planes = decodeWhole(file, size.width, size.height, KORVO_PIXEL_I444).value();
    return subsampled(turned(planes, KORVO_PIXEL_I444, size, quarters),
                      quarters % 2 ? size.transposed() : size, format);
}

using OptDecode = int (*)(const Bytes& file, const std::string& path, void* out, int format, int sampleSize,
                          KjpgDecodeOpt* opt);

constexpr struct {
    const char* name;
    OptDecode decode;
} kFrontEnds[] = {
    {"KjpgDecodeBufferOpt",
     [](const Bytes& file, const std::string&, void* out, int format, int sampleSize, KjpgDecodeOpt* opt) {
         return KjpgDecodeBufferOpt(file.data(), out, int(file.size()), format, sampleSize, opt);
     }},
    {"KorvoDecodeBufferOpt",
     [](const Bytes& file, const std::string&, void* out, int format, int sampleSize, KjpgDecodeOpt* opt) {
         return KorvoDecodeBufferOpt(file.data(), out, int(file.size()), format, sampleSize, opt);
     }},
    {"KjpgDecodeFileOpt",
     [](const Bytes&, const std::string& path, void* out, int format, int sampleSize, KjpgDecodeOpt* opt) {
         return KjpgDecodeFileOpt(path.c_str(), out, 0, format, sampleSize, opt);
     }},
    {"KorvoDecodeFileOpt",
     [](const Bytes&, const std::string& path, void* out, int format, int sampleSize, KjpgDecodeOpt* opt) {
         return KorvoDecodeFileOpt(path.c_str(), out, 0, format, sampleSize, opt);
     }},
};

TEST(UprightOption, StandsEveryTurnableLayoutUprightByTheRulesOfItsChromaAndRefusesTheRest) {
    const Picture picture = samplePicture(kImage.width, kImage.height);
    const Bytes sources[] = {codeJpeg(picture, "-grayscale"), codeJpeg(picture, "-sample 2x2"),
                             codeJpeg(picture, "-sample 1x1")};
    int cases = 0;
    for (const int orientation : {1, 3, 6, 8}) {
        for (size_t s = 0; s < std::size(sources); ++s) {
            const Bytes file =
                run("exiftool -n -Orientation=" + std::to_string(orientation) + " -", sources[s]);
            const TempFile path(file);
            for (const auto [format, turns] : kLayouts) {
                if (format == KORVO_PIXEL_GRAY8 && s != 0) continue;
                for (const auto& frontEnd : kFrontEnds) {
                    // Each front end, layout and orientation meets each sample size and source.
                    const int sampleSize = 1 + (cases + static_cast<int>(s)) % 3;
                    ++cases;
                    const Size size{kImage.width / sampleSize, kImage.height / sampleSize};
                    const size_t bytes = pictureSize(format, size.width, size.height).value();
                    const int quarters = orientation == 6   ? 1
                                         : orientation == 3 ? 2
                                         : orientation == 8 ? 3
                                                            : 0;
                    const bool refused = quarters != 0 && !turns;
                    SCOPED_TRACE(testing::Message()
                                 << frontEnd.name << ", format " << format << ", orientation " << orientation
                                 << ", 1/" << sampleSize);

                    KjpgDecodeOpt asStored = {0};
                    const GuardedBuffer stored(bytes);
                    ASSERT_EQ(
                        frontEnd.decode(file, path.path(), stored.data(), int(format), sampleSize, &asStored),
                        1);
                    EXPECT_TRUE(
                        sameBytes(stored, decodeWhole(file, size.width, size.height, format).value()));
                    KjpgDecodeOpt opt = {KORVO_OPTION_EXIF_ORIENTATION};
                    const GuardedBuffer out(bytes);
                    EXPECT_EQ(frontEnd.decode(file, path.path(), out.data(), int(format), sampleSize, &opt),
                              refused ? 0 : 1);
                    const Size standing = refused || quarters % 2 == 0 ? size : size.transposed();
                    EXPECT_EQ(std::pair(opt.width, opt.height), std::pair(standing.width, standing.height));
                    if (!refused) {
                        EXPECT_TRUE(sameBytes(out, upright(file, stored.bytes(), format, size, quarters)));
                    }
                }
            }
        }
    }
    EXPECT_EQ(cases, 4 * (3 * std::size(kLayouts) - 2) * std::size(kFrontEnds));
}

}  // namespace
}  // namespace korvo::test
