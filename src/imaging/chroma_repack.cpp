// Conversions between the 4:2:0 layouts. Packed chroma rows are treated as one long run.
#include <korvo/imaging/chroma_repack.h>

#include "imaging/blocks.h"
#include "imaging/conversion.h"
#include "imaging/planes.h"

namespace korvo::imaging {
namespace {

using namespace simd;

// The test is strict: an image of exactly this area stays on the calling thread.
constexpr uint64_t kMaxSingleThreadArea = uint64_t{2048} * 2048;
constexpr int kStripChromaRows = 512;
constexpr int kPairBytes = kPairedChroma.sampleBytes;

Threads repackThreads(Size size) { return Threads{size.area() > kMaxSingleThreadArea}; }

// `make(first, count)` describes a run of chroma samples to `task`.
template <class Strip, class Make>
void repack(Size size, const uint8_t* src, uint8_t* dst, void (*task)(Strip*), Make make, Threads threads) {
    const Size chroma = size.chroma();
    // The records count samples in 32 bits, which is enough for an image of 12 GB.
    if (size.empty() || chroma.area() > INT32_MAX) return;
    // Chroma rows follow each other without padding, so a strip is a single run. With 960 samples
    // to a row, the strip at row 512 starts at sample 491520. The area check above keeps these
    // products within an int.
    const auto makeStrip = [&](int firstRow, int rows) {
        return make(firstRow * chroma.width, rows * chroma.width);
    };
    const auto copyLuma = [&](auto&&...) { std::memcpy(dst, src, size.area()); };
    const auto layout = StripLayout::nearest(chroma.height, kStripChromaRows);
    if (threads == Threads::Yes && runStrips(layout, task, makeStrip, copyLuma)) return;
    // Reached without threads or when runStrips returns false; luma and chroma are then both done
    // here, whatever was done before.
    copyLuma();
    Strip whole = makeStrip(0, chroma.height);
    task(&whole);
}

void swapPairs(Size size, const uint8_t* src, uint8_t* dst, void (*task)(ChromaSwapStrip*), Threads threads) {
    const auto make = [&](ptrdiff_t first, int count) {
        // Both layouts have the same size and put the pairs straight after the luma, so one offset
        // serves source and destination.
        const uint64_t offset = size.area() + first * kPairBytes;
        return ChromaSwapStrip{count, dst + offset, src + offset};
    };
    repack(size, src, dst, task, make, threads);
}

enum class PairOrder { CbCr, CrCb };

void interleavePlanes(Size size, const uint8_t* src, uint8_t* dst, PairOrder order, Threads threads) {
    const auto make = [&](ptrdiff_t first, int count) {
        const auto [u, v] = packedYuv(src, size, kPlanarChroma).chroma;
        // A sample index advances each source plane by one byte but the destination by two: sample
        // 100 is read at byte 100 of both planes and written 200 bytes after the luma.
        ChromaInterleaveStrip strip{count, dst + size.area() + first * kPairBytes, u.data + first,
                                    v.data + first};
        // Exchanging the source pointers is enough to reverse the order, so one task serves both
        // layouts.
        if (order == PairOrder::CrCb) std::swap(strip.first, strip.second);
        return strip;
    };
    repack(size, src, dst, _interleave_uv, make, threads);
}

}  // namespace
}  // namespace korvo::imaging

using namespace korvo::imaging;

// Swapping is its own inverse, so this one conversion works in both directions between the paired
// layouts.
KORVO_DEFINE_CONVERSION(yuv_nv_reverse, swapPairs, _swap_uv, repackThreads({width, height}))
KORVO_DEFINE_CONVERSION(yuv420_to_nv12, interleavePlanes, PairOrder::CbCr, repackThreads({width, height}))
KORVO_DEFINE_CONVERSION(yuv420_to_nv21, interleavePlanes, PairOrder::CrCb, repackThreads({width, height}))

void _swap_uv(ChromaSwapStrip* strip) {
    const auto kernel = [](const uint8_t* from, uint8_t* to) {
        const auto [first, second] = loadInterleaved2(from);
        storeInterleaved(to, second, first);
    };
    // Twenty pairs make one full block and a tail of four, of which just those 8 bytes are copied
    // back to the destination.
    forEachBlock(strip->pairs, kernel, perPixel<kPairBytes>(strip->source),
                 perPixel<kPairBytes>(strip->dest));
}

void _interleave_uv(ChromaInterleaveStrip* strip) {
    const auto kernel = [](const uint8_t* first, const uint8_t* second, uint8_t* pairs) {
        storeInterleaved(pairs, load(first), load(second));
    };
    // A block takes sixteen samples from each plane and writes 32 bytes, so `dest` must have room
    // for twice `samples`.
    forEachBlock(strip->samples, kernel, perPixel<1>(strip->first), perPixel<1>(strip->second),
                 perPixel<kPairBytes>(strip->dest));
}
