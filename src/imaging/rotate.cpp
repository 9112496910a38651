// Rotation in place, by way of a temporary image.

#include <korvo/imaging/rotate.h>

#include <cstring>

#include "foundation/log.h"
#include "foundation/owning.h"
#include "imaging/rotate_plane.h"
#include "imaging/strips.h"

namespace korvo::imaging {
namespace {

// Turns an image inside the caller's buffer by 90, 180 or 270 degrees. The entry points at the end
// settle on a Turn and meet in rotate, which checks the arguments, allocates a second image and
// fills it through rotateStrip, in one pass or in strips on worker threads. Both ways describe
// their work with a RotateStrip record, whose first_row and rows select what is turned. The
// finished image is copied back last, so a failure leaves the caller's pixels as they were.
constexpr char kLogTag[] = "KROTATE";
constexpr int kMaxSinglePassRows = 512;
// Even, so that each strip starts on an even row and no two strips share a chroma row.
constexpr int kRotateStripRows = 2;

enum class Layout { FourBytes, TwoBytes, Planar, Paired };

// How a function names itself and its failure points in the log.
struct FailurePoints {
    const char* function;
    int badFormat;
    std::array<int, 4> noMemory;  // by Layout
    bool countsFourBytePixels;    // logs their number in place of the byte size
};

// By Turn.
constexpr std::array<FailurePoints, 3> kSinglePassFailures{{
    {"korvo_rotate_90", 291, {89, 124, 192, 256}, true},
    {"korvo_rotate_180", 531, {327, 363, 430, 494}, false},
    {"korvo_rotate_270", 767, {565, 601, 668, 732}, true},
}};
constexpr FailurePoints kThreadedFailures{"korvo_fast_rotate", 1485, {1493, 1493, 1493, 1493}, false};
// Indexed by Turn, so the order has to follow that enum.
constexpr std::array kStripTasks{_korvo_rotate_90, _korvo_rotate_180, _korvo_rotate_270};

std::optional<Turn> turnOf(int degrees) {
    switch (degrees) {
        case 90: return Turn::By90;
        case 180: return Turn::By180;
        case 270: return Turn::By270;
        default: return std::nullopt;
    }
}

std::optional<Layout> layoutOf(int format) {
    switch (format) {
        case KORVO_PIXEL_ARGB8888:
        case KORVO_PIXEL_RGBA8888:
        case KORVO_PIXEL_BGRA8888: return Layout::FourBytes;
        case KORVO_PIXEL_RGB565:
        case KORVO_PIXEL_RGB565_ALT: return Layout::TwoBytes;
        case KORVO_PIXEL_I420: return Layout::Planar;
        case KORVO_PIXEL_NV12:
        case KORVO_PIXEL_NV21: return Layout::Paired;
        default: return std::nullopt;
    }
}

// Of the first plane.
int unitBytes(Layout layout) {
    if (layout == Layout::FourBytes) return kRgbaBytes;
    return layout == Layout::TwoBytes ? kRgb565Bytes : 1;
}

uint64_t imageBytes(Size size, Layout layout) {
    // Only the YUV layouts have 1-byte units in the first plane, so this test picks them out. For
    // RGB565, 100 x 50 pixels take 5000 * 2 = 10000 bytes.
    return unitBytes(layout) == 1 ? yuvBytes(size) : size.area() * unitBytes(layout);
}

void rotateStrip(const RotateStrip* strip, Turn turn) {
    if (strip == nullptr) return;
    const Size size{strip->width, strip->height};
    const std::optional<Layout> layout = layoutOf(strip->format);
    if (!layout || size.empty()) return;
    const int endRow = strip->first_row + strip->rows;
    rotateRows(strip->src, strip->dst, size, unitBytes(*layout), turn, strip->first_row, endRow);

    const std::optional<ChromaLayout> chroma = chromaLayoutOf(strip->format);
    if (!chroma) return;
    // A turn changes the pitch of a plane, but not where it starts.
    const ConstYuvPlanes from = packedYuv(strip->src, size, *chroma);
    const YuvPlanes to = packedYuv(strip->dst, size, *chroma);
    for (int p = 0; p < chroma->planes; ++p) {
        // Chroma has half the rows, rounded up: luma rows [4, 5) of a 5-row image give chroma rows
        // [2, 3).
        rotateRows(from.chroma[p].data, to.chroma[p].data, size.chroma(), chroma->sampleBytes, turn,
                   halfUp(strip->first_row), halfUp(endRow));
    }
}

bool rotateInStrips(const RotateStrip& whole, Turn turn) {
    // The extra strip takes an odd last row: 5 rows make strips of 2, 2 and 1. An even height ends
    // in a strip of no rows, which rotateRows skips.
    const StripLayout layout{whole.height, kRotateStripRows, whole.height / kRotateStripRows + 1};
    return runStripsAndDrain(layout, kStripTasks[size_t(turn)], [&](int firstRow, int rows) {
        RotateStrip strip = whole;
        strip.first_row = firstRow;
        strip.rows = rows;
        return strip;
    });
}

bool rotate(uint8_t* buf, Size size, int format, std::optional<Turn> turn, Threads threads) {
    // Without a Turn there is no entry to pick, so unsupported degrees use the threaded record,
    // even for a single pass.
    const FailurePoints& failures =
        turn && threads == Threads::No ? kSinglePassFailures[size_t(*turn)] : kThreadedFailures;
    const std::optional<Layout> layout = layoutOf(format);
    if (!layout) return failAt(failures.function, failures.badFormat, false, kLogTag);
    if (!turn || buf == nullptr || size.width < 0 || size.height < 0) return false;
    if (size.empty()) return true;

    const uint64_t bytes = imageBytes(size, *layout);
    const Buffer<uint8_t> rotated = Buffer<uint8_t>::uninitialized(bytes);
    if (!rotated) {
        const bool countPixels = failures.countsFourBytePixels && layout == Layout::FourBytes;
        KORVO_LOG_INFO(kLogTag, "[%s:%d, size : %d]", failures.function, failures.noMemory[size_t(*layout)],
                       static_cast<int>(countPixels ? size.area() : bytes));
        return false;
    }
    const RotateStrip whole{buf, rotated.data(), size.width, size.height, 0, size.height, format};
    // The crew inside rotateInStrips is destroyed before it returns, which waits for every strip,
    // so the copy below reads a finished image.
    if (threads == Threads::No || !rotateInStrips(whole, *turn)) rotateStrip(&whole, *turn);
    // A quarter turn swaps width and height but keeps the byte count, so the result fits the
    // buffer. The caller has to read it with the swapped dimensions.
    std::memcpy(buf, rotated.data(), bytes);
    return true;
}

// An image of 512 rows is turned in one pass, one of 513 in strips. The choice also decides the
// name a failure is logged under.
bool rotate(uint8_t* buf, Size size, int format, Turn turn) {
    return rotate(buf, size, format, turn, Threads{size.height > kMaxSinglePassRows});
}

}  // namespace
}  // namespace korvo::imaging

using namespace korvo;
using namespace korvo::imaging;

// Refuses an empty image, which the functions for one angle report as success.
int korvo_rotate(uint8_t* buf, int width, int height, int format, int degrees) {
    const Size size{width, height};
    const std::optional<Turn> turn = turnOf(degrees);
    return buf != nullptr && !size.empty() && turn && rotate(buf, size, format, *turn);
}

int korvo_rotate_90(uint8_t* buf, int width, int height, int format) {
    return rotate(buf, {width, height}, format, Turn::By90);
}

int korvo_rotate_180(uint8_t* buf, int width, int height, int format) {
    return rotate(buf, {width, height}, format, Turn::By180);
}

int korvo_rotate_270(uint8_t* buf, int width, int height, int format) {
    return rotate(buf, {width, height}, format, Turn::By270);
}

int korvo_fast_rotate(uint8_t* buf, int width, int height, int format, int degrees) {
    return rotate(buf, {width, height}, format, turnOf(degrees), Threads::Yes);
}

// Returns nothing, so unsupported degrees or a failed allocation show only in the buffer staying
// unchanged.
void korvo_rotate_8888_neon(uint8_t* buf, int width, int height, int degrees) {
    rotate(buf, {width, height}, KORVO_PIXEL_RGBA8888, turnOf(degrees), Threads::No);
}

// The pool hands a task nothing but its record, so the angle is fixed by the choice of function.
void _korvo_rotate_90(RotateStrip* strip) { rotateStrip(strip, Turn::By90); }
void _korvo_rotate_180(RotateStrip* strip) { rotateStrip(strip, Turn::By180); }
void _korvo_rotate_270(RotateStrip* strip) { rotateStrip(strip, Turn::By270); }
