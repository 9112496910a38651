// The RGB565 regions of a WBMP and a transparent GIF, whose decoders give an RGB565 of their own, from a
// handle that keeps one whole picture.
#include <gtest/gtest.h>
#include <malloc.h>

#include <thread>

#include "bindings/native/samples.h"
#include "formats/fixtures.h"
#include "support/failure_injection.h"
#include "support/files.h"

namespace korvo::test {
namespace {

using Instance = Owned<KvRegionHandle, recycle>;

constexpr int kSide = 40;
constexpr int kTransparent = 7;

// The image lies inside the screen, which shows the transparent entry's colour in RGB565.
Bytes transparentGif(int imageLeft = 5) {
    GifFile file = {kSide, kSide, {}};
    file.frames.push_back(
        {.left = imageLeft, .top = 3, .width = 27, .height = 30, .transparentIndex = kTransparent});
    return file.write();
}

// The whole picture as the front end gives it in RGB565.
Bytes wholeRgb565(ByteSpan file) {
    KvDecodeParam param = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGB565};
    void* picture = decodeByteArray(file.data(), int(file.size()), &param);
    return adopt(picture, size_t(param.width) * param.height * 2);
}

// A handle over a malloc copy of the bytes, which it frees when the handle cannot be opened.
struct InMemory {
    explicit InMemory(ByteSpan bytes) : copy(static_cast<uint8_t*>(std::malloc(bytes.size()))) {
        if (!copy) return;
        std::copy(bytes.begin(), bytes.end(), copy.get());
        KvDecodeParam param{};
        instance.reset(newInstanceByteArray(copy.get(), int(bytes.size()), &param));
        if (!instance) (void)copy.release();
    }

    MallocPtr<uint8_t> copy;
    Instance instance;  // recycled before the copy is freed
};

// Rows [top, top + height) of the whole image, which is as wide as the region, into `out`.
bool decodeRgb565Rows(const Instance& instance, int top, int height, Bytes& out) {
    KvDecodeParam param = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGB565};
    out.assign(size_t(kSide) * height * 2, 0);
    return decodeRegion2(instance.get(), out.data(), kSide, height, 0, kSide, top, top + height, &param) == 1;
}

// The same, empty on failure.
Bytes rgb565Rows(const Instance& instance, int top, int height) {
    Bytes out;
    return decodeRgb565Rows(instance, top, height, out) ? out : Bytes();
}

Bytes rowsOf(const Bytes& whole, int top, int height) {
    const size_t rowBytes = size_t(kSide) * 2;
    return Bytes(whole.begin() + top * rowBytes, whole.begin() + (top + height) * rowBytes);
}

TEST(RegionRgb565, OpeningKeepsOnePictureInRgba8888) {
    const Bytes wbmp = run(kWbmp.encoder, toPnm(samplePicture(kSide, kSide)));
    for (const Bytes& bytes : {transparentGif(), wbmp}) {
        const TempFile file(bytes);
        KvDecodeParam param{};
        const Instance instance(newInstanceFile(file.path().c_str(), &param));
        ASSERT_TRUE(instance);
        EXPECT_EQ(param.wholeImage, instance->wholeImage);
        EXPECT_LT(malloc_usable_size(instance->wholeImage), size_t(kSide) * kSide * (4 + 2));
        EXPECT_TRUE(sameBytes(rgb565Rows(instance, 0, kSide), wholeRgb565(bytes)));
    }
}

// Threads that ask a fresh handle for their first RGB565 regions at once see one picture made.
TEST(RegionRgb565, ConcurrentFirstRegionsOfATransparentGifAgree) {
    const Bytes bytes = transparentGif();
    const Bytes whole = wholeRgb565(bytes);
    ASSERT_NE(whole[0] | whole[1], 0) << "the screen shows the transparent entry's colour";
    constexpr int kThreads = 8, kRows = kSide / kThreads;
    for (int round = 0; round < 4; ++round) {
        const InMemory opened(bytes);
        const Instance& instance = opened.instance;
        ASSERT_TRUE(instance);
        std::vector<Bytes> answers(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] { answers[i] = rgb565Rows(instance, i * kRows, kRows); });
        for (std::thread& thread : threads) thread.join();
        for (int i = 0; i < kThreads; ++i)
            EXPECT_TRUE(sameBytes(answers[i], rowsOf(whole, i * kRows, kRows))) << round << " " << i;
    }
}

// The RGB565 picture is made from the file the first time that it is asked for: if other bytes stand there
// by then, the region is refused rather than mixed from two pictures. The RGBA8888 one is kept.
TEST(RegionRgb565, ATransparentGifRewrittenUnderItsHandleGivesNoRgb565Region) {
    const Bytes bytes = transparentGif();
    const TempFile file(bytes);
    KvDecodeParam param{};
    const Instance instance(newInstanceFile(file.path().c_str(), &param));
    ASSERT_TRUE(instance);
    writeFile(file.path(), transparentGif(6));
    EXPECT_TRUE(rgb565Rows(instance, 0, kSide).empty());

    KvDecodeParam rgba = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
    Bytes out(size_t(kSide) * kSide * 4);
    EXPECT_EQ(decodeRegion2(instance.get(), out.data(), kSide, kSide, 0, kSide, 0, kSide, &rgba), 1);
    EXPECT_TRUE(sameBytes(out, wholeRgba(bytes).pixels));
}

// A picture that could not be made is made again by the next region that asks.
TEST(RegionRgb565, ARegionAfterAFailedAllocationStillGetsThePicture) {
    const Bytes bytes = transparentGif();
    const Bytes whole = wholeRgb565(bytes);
    // Nothing but the library allocates while an allocation may fail.
    Bytes rows(whole.size());
    failEachInTurn(
        Resource::Memory,
        [&] {
            const InMemory opened(bytes);
            return opened.instance && decodeRgb565Rows(opened.instance, 0, kSide, rows);
        },
        [&](bool decoded, bool disturbed) { EXPECT_TRUE(decoded ? rows == whole : disturbed); });

    const InMemory opened(bytes);
    ASSERT_TRUE(opened.instance);
    for (int n = 0;; ++n) {
        bool decoded = false, disturbed = false;
        {
            const FailNth failure(Resource::Memory, n);
            decoded = decodeRgb565Rows(opened.instance, 0, kSide, rows);
            disturbed = failure.happened();
        }
        EXPECT_TRUE(decoded ? rows == whole : disturbed) << n;
        if (!disturbed) break;
    }
    EXPECT_TRUE(sameBytes(rgb565Rows(opened.instance, 0, kSide), whole));
}

}  // namespace
}  // namespace korvo::test
