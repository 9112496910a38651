// One region handle in the hands of several threads: recycled while another decodes with it, and decoded by
// several at once.
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "bindings/native/samples.h"
#include "foundation/geometry.h"
#include "foundation/pixel_format.h"

namespace korvo::test {
namespace {

// Checks region decodes that share one handle or one DecInfo between threads, by comparing bytes
// with tiles that a single thread decoded beforehand. A Tile goes through decodeTile, which turns
// a refusal into an empty result, and OpenHandle keeps the encoded file alive for as long as its
// handle. Two tests recycle or destroy the shared object while a decoder thread loops until it is
// refused; another has several threads decode and nobody recycle. Worker threads count mismatches
// in an atomic, and the main thread reads it after joining them.
struct Tile {
    int left, top, right, bottom, sampleSize;
    PixelFormat format = KORVO_PIXEL_RGBA8888;

    Size size() const { return {(right - left) / sampleSize, (bottom - top) / sampleSize}; }
};

// Empty stands for a refusal, so a tile must cover at least one output pixel. The tile {4, 2, 100,
// 74, 2} gives 48 by 36 pixels, which is 6912 bytes in RGBA8888.
Bytes decodeTile(KvRegionHandle* handle, const Tile& tile, int* result = nullptr) {
    const Size size = tile.size();
    Bytes out(size_t(size.width) * size.height * bytesPerPixel(tile.format), 0x5a);
    KvDecodeParam param = {.sampleSize = tile.sampleSize, .colorFormat = int32_t(tile.format)};
    // The call takes left, right, top, bottom, while Tile lists left, top, right, bottom.
    const int answer = decodeRegion2(handle, out.data(), size.width, size.height, tile.left, tile.right,
                                     tile.top, tile.bottom, &param);
    if (result) *result = answer;
    return answer == 1 ? out : Bytes();
}

// A handle over a copy of the file, which outlives it as newInstanceByteArray asks.
class OpenHandle {
public:
    explicit OpenHandle(const Bytes& file) : copy_(static_cast<uint8_t*>(std::malloc(file.size()))) {
        // A failed allocation leaves handle_ null, just as a refused file does, so callers need to
        // test only get().
        if (!copy_) return;
        std::ranges::copy(file, copy_.get());
        KvDecodeParam param{};
        handle_ = newInstanceByteArray(copy_.get(), int(file.size()), &param);
        if (!handle_) (void)copy_.release();  // freed with the failure
    }
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;
    // This body runs before the members go, so the handle is recycled while the copy still exists.
    // handle_ is null after recycleNow or a failed opening, and then there is nothing to recycle.
    ~OpenHandle() {
        if (handle_) recycle(handle_);
    }

    KvRegionHandle* get() const { return handle_; }
    // As a recycle from another thread would: once it returns, the copy may go.
    int recycleNow() { return recycle(std::exchange(handle_, nullptr)); }

private:
    MallocPtr<uint8_t> copy_;
    KvRegionHandle* handle_ = nullptr;
};

class SharedHandle : public testing::TestWithParam<Sample> {
protected:
    const Bytes file = GetParam().file();
    const bool isDng = GetParam().type == KORVO_IMAGE_DNG;
};

// The decode gives its tile or a refusal, never freed memory; and the recycle answers as it would alone.
TEST_P(SharedHandle, IsRecycledWhileAnotherThreadDecodes) {
    constexpr int kRounds = 150;
    const Tile tile = {4, 2, 100, 74, 2};
    Bytes expected;
    {
        // The scope ends this handle before the rounds begin, so the reference tile comes from a
        // handle that no other thread ever saw.
        const OpenHandle handle(file);
        ASSERT_TRUE(handle.get());
        expected = decodeTile(handle.get(), tile);
        ASSERT_FALSE(expected.empty());
    }
    for (int round = 0; round < kRounds; ++round) {
        OpenHandle handle(file);
        ASSERT_TRUE(handle.get()) << round;
        // The decoder gets its own copy of the pointer, because recycleNow sets handle_ to null
        // while that thread runs.
        KvRegionHandle* const shared = handle.get();
        std::atomic<bool> started = false;
        std::atomic<int> wrong = 0;
        // The recycle comes once the first tile is done, while the decodes go on one after another.
        std::thread decoder([&] {
            // A refusal is the only way out of this loop, so the thread ends only once the recycle
            // has taken effect.
            for (bool first = true;; first = false) {
                const Bytes tilePixels = decodeTile(shared, tile);
                wrong += !tilePixels.empty() && tilePixels != expected;
                // The main thread recycles only after started is set, so nothing can excuse a
                // refusal of the first tile.
                wrong += first && tilePixels.empty();
                // Set even when the first tile failed, or the main thread would spin for ever.
                started = true;
                if (tilePixels.empty()) return;
            }
        });
        while (!started) std::this_thread::yield();
        // EXPECT and not ASSERT: returning here would destroy a thread that is still joinable,
        // which terminates the program.
        EXPECT_EQ(handle.recycleNow(), isDng ? 0 : 1) << round;
        decoder.join();
        EXPECT_EQ(wrong, 0) << round;
    }
}

// Each thread gives the tiles that one thread gives alone, in either format.
TEST_P(SharedHandle, DecodedBySeveralThreadsAtOnceGivesTheSingleThreadTiles) {
    constexpr int kThreads = 6, kTiles = 24;
    const OpenHandle handle(file);
    ASSERT_TRUE(handle.get());
    // The fixed seed gives the same tiles on each run.
    std::mt19937 random(7);
    std::vector<Tile> tiles;
    std::vector<Bytes> expected;
    for (int i = 0; i < kTiles; ++i) {
        const int sampleSize = 1 << (i % 3);
        const int left = int(random() % 60), top = int(random() % 40);
        // At least 8 pixels a side leave 2 at sample size 4. The right edge reaches 100 at most
        // and the bottom 74: with left 59 the width is at most 8 + 33 = 41.
        const int width = 8 + int(random() % (kWidth - left - 8)),
                  height = 8 + int(random() % (kHeight - top - 8));
        // Cycles of 3 and 4 meet every 12 tiles, so each sample size occurs with both formats.
        const PixelFormat format = i % 4 < 2 ? KORVO_PIXEL_RGBA8888 : KORVO_PIXEL_RGB565;
        tiles.push_back({left, top, left + width, top + height, sampleSize, format});
        expected.push_back(decodeTile(handle.get(), tiles.back()));
        ASSERT_FALSE(expected.back().empty()) << i;
    }
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (int i = 0; i < kTiles; ++i) {
                    // Each thread steps through the tiles at its own stride, so different tiles
                    // overlap in time. Thread 5 in round 1 visits 1, 7, 13, 19 and then repeats
                    // them.
                    const int at = (i * (t + 1) + round) % kTiles;
                    // A refusal counts as wrong too, since its empty result never equals an
                    // expected tile.
                    wrong += decodeTile(handle.get(), tiles[at]) != expected[at];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SharedHandle, testing::Values(kJpeg, kPng, kGif, kBmp, kWbmp, kDng),
                         SampleName());

// An indexed DecInfo serves region decodes on several threads at once; its destroy waits for them.
TEST(SharedDecInfo, IsDestroyedWhileAnotherThreadDecodesItsRegions) {
    constexpr int kRounds = 100;
    using RegionCall = int (*)(DecInfo*, uint8_t*);
    const RegionCall calls[] = {
        [](DecInfo* info, uint8_t* out) {
            return ZIRUDEROR_DecodeRegion(info, out, kWidth, kHeight, 3, 5, 64, 48, 1);
        },
        [](DecInfo* info, uint8_t* out) {
            return ZIRUDEROR_PDecodeRegion(info, out, kWidth, kHeight, 3, 5, 64, 48, 1);
        },
        [](DecInfo* info, uint8_t* out) {
            return KvDoDecodeRegionEx(info, out, 3, 5, 64, 48, KORVO_REGION_RGBA8888, 1);
        },
    };
    const Bytes jpeg = kJpeg.file();
    // Gives an info only when its index was built as well; null covers either failure.
    const auto open = [&] {
        DecInfo* info = ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_MEMORY, jpeg.data(), int32_t(jpeg.size()),
                                                KORVO_PIXEL_RGBA8888, KORVO_OPTION_KEEP_DECODER);
        return info && ZIRUDEROR_ScanHuffmanInfo(info) == 1 ? info : nullptr;
    };
    // The index goes first, while the info that holds it still exists; only the second call's
    // answer is returned.
    const auto destroy = [](DecInfo* info) {
        ZIRUDEROR_DestroyJpegInfo(info);
        return ZIRUDEROR_DestroyDecInfo(info);
    };
    Bytes expected(64 * 48 * 4);
    DecInfo* first = open();
    ASSERT_TRUE(first);
    // The first call supplies the reference for all three, so they must agree byte for byte.
    ASSERT_EQ(calls[0](first, expected.data()), 1);
    ASSERT_EQ(destroy(first), 1);
    for (const RegionCall call : calls) {
        for (int round = 0; round < kRounds; ++round) {
            DecInfo* info = open();
            ASSERT_TRUE(info);
            std::atomic<bool> started = false;
            std::atomic<int> wrong = 0;
            std::thread decoder([&] {
                for (bool firstTile = true;; firstTile = false) {
                    Bytes tile(expected.size());
                    const int result = call(info, tile.data());
                    wrong += (result == 1 && tile != expected) || (firstTile && result != 1);
                    started = true;
                    if (result != 1) return;
                }
            });
            while (!started) std::this_thread::yield();
            EXPECT_EQ(destroy(info), 1);
            decoder.join();
            // ASSERT may return here because the decoder has already been joined.
            ASSERT_EQ(wrong, 0) << round;
        }
    }
}

}  // namespace
}  // namespace korvo::test
