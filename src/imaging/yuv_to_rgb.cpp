// The YUV to RGB converters, their strip tasks and their exported row kernels.
#include <korvo/imaging/yuv_to_rgb.h>

#include "foundation/pixel_format.h"
#include "imaging/conversion.h"
#include "imaging/yuv_rows.h"

namespace korvo::imaging {
namespace {

// The matrices keep red, green, blue and Cb, Cr order even for BGRA and NV21. convertYuvRows
// rearranges a copy, so swapping them here as well would undo its work.
constexpr YuvConversion kNv12ToRgba{KORVO_PIXEL_NV12, KORVO_PIXEL_RGBA8888, kBt601};
constexpr YuvConversion kNv12ToRgba709{KORVO_PIXEL_NV12, KORVO_PIXEL_RGBA8888, kBt709};
constexpr YuvConversion kNv12ToBgra{KORVO_PIXEL_NV12, KORVO_PIXEL_BGRA8888, kBt601};
constexpr YuvConversion kNv12ToRgb{KORVO_PIXEL_NV12, KORVO_PIXEL_RGB888, kBt601};
constexpr YuvConversion kNv21ToRgba{KORVO_PIXEL_NV21, KORVO_PIXEL_RGBA8888, kBt601};
constexpr YuvConversion kNv21ToRgba709{KORVO_PIXEL_NV21, KORVO_PIXEL_RGBA8888, kBt709};
constexpr YuvConversion kNv21ToBgra{KORVO_PIXEL_NV21, KORVO_PIXEL_BGRA8888, kBt601};
constexpr YuvConversion kNv21ToRgb{KORVO_PIXEL_NV21, KORVO_PIXEL_RGB888, kBt601};
constexpr YuvConversion kI420ToRgba{KORVO_PIXEL_I420, KORVO_PIXEL_RGBA8888, kBt601};
constexpr YuvConversion kI420ToRgba709{KORVO_PIXEL_I420, KORVO_PIXEL_RGBA8888, kBt709};
constexpr YuvConversion kI420ToBgra{KORVO_PIXEL_I420, KORVO_PIXEL_BGRA8888, kBt601};

// Irregular, but callers may depend on the exact bytes.
Rounding roundingFor(const YuvConversion& conversion, int width, Threads threads) {
    const bool bgra = conversion.output == KORVO_PIXEL_BGRA8888;
    const bool oddRgba = conversion.output == KORVO_PIXEL_RGBA8888 && width % 2 != 0;
    // I420 sums before rounding only for BGRA in threaded runs. NV12 and NV21 do so for BGRA at
    // every width and for RGBA at odd widths: 641 pixels take WholeSum, 640 take EachTerm. RGB888
    // falls through to EachTerm, the only rounding it may have.
    const bool wholeSum =
        conversion.input == KORVO_PIXEL_I420 ? bgra && threads == Threads::Yes : bgra || oddRgba;
    return wholeSum ? Rounding::WholeSum : Rounding::EachTerm;
}

ChromaLayout layoutOf(const YuvConversion& conversion) {
    return conversion.input == KORVO_PIXEL_I420 ? kPlanarChroma : kPairedChroma;
}

Plane outputPlane(const YuvConversion& conversion, uint8_t* data, int width) {
    return packedPlane(data, width, bytesPerPixel(conversion.output));
}

void convertRun(const YuvConversion& conversion, Size size, const ConstYuvPlanes& from, Plane to,
                Threads threads) {
    const Rounding rounding = roundingFor(conversion, size.width, threads);
    for (int row = 0; row < size.chroma().height; ++row) {
        // Rows are paired from the top of the run, so a run has to start on an even row of the
        // picture. With a height of 5, chroma row 2 gives upper 4 and lower clamped to 4: the
        // count is 1, and both slots hold the same row.
        const int upper = 2 * row, lower = std::min(upper + 1, size.height - 1);
        convertYuvRows(conversion, rounding, size.width,
                       {lower - upper + 1,
                        {from.luma.row(upper), from.luma.row(lower)},
                        from.chroma[0].row(row),
                        from.chroma[1].row(row),
                        {to.row(upper), to.row(lower)}});
    }
}

void convertStrip(const YuvConversion& conversion, YuvToRgbStrip& strip) {
    const Size size{strip.width, strip.rows};
    if (size.empty()) return;
    const ChromaLayout layout = layoutOf(conversion);
    // These are references to the caller's own cursors, so the assignments after the conversion
    // move them on for the next strip. An empty strip returns before this and leaves them where
    // they were.
    const uint8_t*& y = *strip.planes[KORVO_CELL_Y];
    const uint8_t*& u = *strip.planes[KORVO_CELL_U];
    // With paired chroma v is another name for u, so the V cell is not read and the two chroma
    // assignments below write the same cursor.
    const uint8_t*& v = layout == kPlanarChroma ? *strip.planes[KORVO_CELL_V] : u;
    const ConstYuvPlanes from = separateYuv(y, u, v, size.width, layout);
    const Plane to = outputPlane(conversion, strip.out_even, size.width);
    // A strip task counts as threaded whatever thread it runs on, which gives I420 to BGRA the
    // WholeSum rounding.
    convertRun(conversion, size, from, to, Threads::Yes);

    // Each cursor ends on the row after the strip: 16 rows move luma by 16 and chroma by 8. The
    // halving rounds down, so 5 rows move chroma by only 2, and an odd count keeps luma and chroma
    // in step only in the last strip.
    y = from.luma.row(size.height);
    u = from.chroma[0].row(size.height / 2);
    v = from.chroma[1].row(size.height / 2);
    *strip.planes[KORVO_CELL_LOWER_Y] += from.luma.pitch * size.height;
    // Only out_even is written through here, as the rows of a strip are contiguous. out_odd moves
    // by the same amount to keep its distance from it.
    strip.out_even += to.pitch * size.height;
    strip.out_odd += to.pitch * size.height;
}

void convertPlanes(Size size, const ConstYuvPlanes& from, uint8_t* dst, const YuvConversion& conversion,
                   Threads threads) {
    if (size.empty()) return;
    const Plane to = outputPlane(conversion, dst, size.width);
    struct Rows {
        int first, count;
    };
    // The task holds references to this function's locals, so the strips must be finished before
    // it returns. Each strip has the full picture width, so roundingFor gives the same answer for
    // all of them.
    const auto task = [&](const Rows* rows) {
        convertRun(conversion, {size.width, rows->count}, from.below(rows->first), to.from(0, rows->first),
                   Threads::Yes);
    };
    const auto makeStrip = [](int first, int count) { return Rows{first, count}; };
    // With Threads::No runStrips is not called at all. When it returns false, the whole picture is
    // converted here as one run, and the rounding is then that of Threads::No, which for I420 to
    // BGRA means EachTerm.
    if (threads == Threads::No ||
        !runStrips(StripLayout::nearest(size.height, kStripHeight), task, makeStrip)) {
        convertRun(conversion, size, from, to, Threads::No);
    }
}

void convertPacked(Size size, const uint8_t* src, uint8_t* dst, const YuvConversion& conversion,
                   Threads threads) {
    convertPlanes(size, packedYuv(src, size, layoutOf(conversion)), dst, conversion, threads);
}

void convertTwoBuffers(Size size, const uint8_t* y, const uint8_t* pairs, uint8_t* dst,
                       const YuvConversion& conversion, Threads threads) {
    // The pairs stand in for both chroma planes; the row conversion reads the second for I420
    // only.
    convertPlanes(size, separateYuv(y, pairs, pairs, size.width, kPairedChroma), dst, conversion, threads);
}

void runPairedKernel(const YuvConversion& conversion, int count, int width, const KorvoPlaneRows planes,
                     uint8_t* const* out) {
    if (width < 1) return;
    // For a single row the luma cell is used twice and out[count - 1] is out[0], so neither the
    // lower luma cell nor a second output pointer is read. The count must be 1 or 2. Unlike
    // convertStrip, this leaves the cursors unmoved.
    const int lowerCell = count == 2 ? KORVO_CELL_LOWER_Y : KORVO_CELL_Y;
    convertYuvRows(conversion, Rounding::EachTerm, width,
                   {count,
                    {*planes[KORVO_CELL_Y], *planes[lowerCell]},
                    *planes[KORVO_CELL_U],
                    nullptr,
                    {out[0], out[count - 1]}});
}

void runPlanarKernel(const YuvConversion& conversion, int width, const KorvoPlaneRows planes, int row,
                     uint8_t* const* out, int count) {
    // Here each cell is a table of row pointers, and one index serves all three, so the chroma
    // tables need an entry for every luma row. Row 6 with a count of 2 reads entries 6 and 7 and
    // writes to out[0] and out[1].
    for (int i = 0; i < count && width > 0; ++i, ++row) {
        convertYuvRows(
            conversion, Rounding::EachTerm, width,
            {1, {planes[KORVO_CELL_Y][row]}, planes[KORVO_CELL_U][row], planes[KORVO_CELL_V][row], {out[i]}});
    }
}

}  // namespace
}  // namespace korvo::imaging

using namespace korvo::imaging;

// Defines a converter and its strip task together, so that both use the same conversion:
// nv12_to_rgb888 also gives _nv12_to_rgb888_tp.
#define KORVO_CONVERTER(name, conversion)                                               \
    KORVO_DEFINE_CONVERSION(name, convertPacked, conversion, conversionThreads(height)) \
    void _##name##_tp(YuvToRgbStrip* strip) { convertStrip(conversion, *strip); }

KORVO_CONVERTER(nv12_to_rgba8888, kNv12ToRgba)
KORVO_CONVERTER(nv12_to_rgba8888_709, kNv12ToRgba709)
KORVO_CONVERTER(nv12_to_bgra8888, kNv12ToBgra)
KORVO_CONVERTER(nv12_to_rgb888, kNv12ToRgb)
KORVO_CONVERTER(nv21_to_rgba8888, kNv21ToRgba)
KORVO_CONVERTER(nv21_to_rgba8888_709, kNv21ToRgba709)
KORVO_CONVERTER(nv21_to_bgra8888, kNv21ToBgra)
KORVO_CONVERTER(nv21_to_rgb888, kNv21ToRgb)
KORVO_CONVERTER(yuv420_to_rgba8888, kI420ToRgba)
KORVO_CONVERTER(yuv420_to_rgba8888_709, kI420ToRgba709)
KORVO_CONVERTER(yuv420_to_bgra8888, kI420ToBgra)

#define KORVO_TWO_BUFFER_CONVERTER(name, conversion, threads)                                 \
    void name(int width, int height, const uint8_t* y, const uint8_t* chroma, uint8_t* dst) { \
        convertTwoBuffers({width, height}, y, chroma, dst, conversion, threads);              \
    }

KORVO_TWO_BUFFER_CONVERTER(y_uv_nv12_to_rgba8888, kNv12ToRgba, conversionThreads(height))
KORVO_TWO_BUFFER_CONVERTER(_y_uv_nv12_to_rgba8888_sg, kNv12ToRgba, Threads::No)
KORVO_TWO_BUFFER_CONVERTER(_y_uv_nv12_to_rgba8888_tps, kNv12ToRgba, Threads::Yes)
KORVO_TWO_BUFFER_CONVERTER(y_uv_nv21_to_rgba8888, kNv21ToRgba, conversionThreads(height))
KORVO_TWO_BUFFER_CONVERTER(_y_uv_nv21_to_rgba8888_sg, kNv21ToRgba, Threads::No)
KORVO_TWO_BUFFER_CONVERTER(_y_uv_nv21_to_rgba8888_tps, kNv21ToRgba, Threads::Yes)

#define KORVO_PAIRED_KERNELS(name, conversion)                                           \
    void name##_1row_neon(int width, const KorvoPlaneRows planes, uint8_t* const* out) { \
        runPairedKernel(conversion, 1, width, planes, out);                              \
    }                                                                                    \
    void name##_2row_neon(int width, const KorvoPlaneRows planes, uint8_t* const* out) { \
        runPairedKernel(conversion, 2, width, planes, out);                              \
    }

KORVO_PAIRED_KERNELS(nv12_to_rgba8888, kNv12ToRgba)
KORVO_PAIRED_KERNELS(nv12_to_rgba8888_709, kNv12ToRgba709)
KORVO_PAIRED_KERNELS(nv12_to_rgb888, kNv12ToRgb)
KORVO_PAIRED_KERNELS(nv21_to_rgba8888, kNv21ToRgba)
KORVO_PAIRED_KERNELS(nv21_to_rgba8888_709, kNv21ToRgba709)
KORVO_PAIRED_KERNELS(nv21_to_rgb888, kNv21ToRgb)

#define KORVO_PLANAR_KERNEL(name, conversion)                                                               \
    void name##_row_neon(int width, const KorvoPlaneRows planes, int row, uint8_t* const* out, int count) { \
        runPlanarKernel(conversion, width, planes, row, out, count);                                        \
    }

KORVO_PLANAR_KERNEL(yuv420_to_rgba8888, kI420ToRgba)
KORVO_PLANAR_KERNEL(yuv420_to_rgba8888_709, kI420ToRgba709)
KORVO_PLANAR_KERNEL(yuv420_to_bgra8888, kI420ToBgra)
