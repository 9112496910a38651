// Where a cancel through a reused KvDecodeParam goes: to what the block's last use was about, or nowhere.
#include <gtest/gtest.h>

#include <functional>

#include "bindings/native/samples.h"

namespace korvo::test {
namespace {

constexpr int32_t kStale = -7;  // no type at all, so that a call that writes none shows

using Instance = Owned<KvRegionHandle, recycle>;

bool decodesATile(KvRegionHandle* handle) {
    KvDecodeParam param = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
    GuardedBuffer out(8 * 8 * 4);
    return decodeRegion2(handle, out.data(), 8, 8, 0, 8, 0, 8, &param) == 1;
}

struct LaterUse {
    const char* name;
    ImageTypeCode type;  // what the block says after the use
    std::function<void(KvDecodeParam&)> use;
};

// A block opened a JPEG region handle and decoded with it; the caller cleared activeHandle, as it may, and
// used the block for something else. A cancel through the block then reaches nothing, and the handle still
// decodes.
TEST(BlockLead, EndsWhenTheBlockIsUsedAgain) {
    const Bytes jpeg = kJpeg.file(), png = kPng.file();
    const TempFile jpegFile(jpeg), pngFile(png), empty(Bytes{});
    const Bytes truncated(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
    GuardedBuffer out(kWidth * kHeight * 4);

    const LaterUse uses[] = {
        {"KvDecodeImage of a PNG", KORVO_IMAGE_PNG,
         [&](KvDecodeParam& p) {
             EXPECT_NE(KvDecodeImage(png.data(), out.data(), int(png.size()), 7, &p), 0);
         }},
        {"KvDecodeImage of an absent file", KORVO_IMAGE_UNKNOWN,
         [&](KvDecodeParam& p) { EXPECT_EQ(KvDecodeImage("/absent", out.data(), 0, 7, &p), 0); }},
        {"KvDecodeImage of an empty file", KORVO_IMAGE_UNKNOWN,
         [&](KvDecodeParam& p) { EXPECT_EQ(KvDecodeImage(empty.path().c_str(), out.data(), 0, 7, &p), 0); }},
        {"KvDecodeImage without output", KORVO_IMAGE_UNKNOWN,
         [&](KvDecodeParam& p) {
             EXPECT_EQ(KvDecodeImage(jpeg.data(), nullptr, int(jpeg.size()), 7, &p), 0);
         }},
        {"decodeByteArray of the size of a JPEG", KORVO_IMAGE_JPEG,
         [&](KvDecodeParam& p) {
             p.boundsOnly = 1;
             EXPECT_EQ(decodeByteArray(jpeg.data(), int(jpeg.size()), &p), nullptr);
         }},
        {"decodeFile of a PNG", KORVO_IMAGE_PNG,
         [&](KvDecodeParam& p) { std::free(decodeFile(pngFile.path().c_str(), &p)); }},
        {"a failed opening of a truncated JPEG", KORVO_IMAGE_JPEG,
         [&](KvDecodeParam& p) {
             void* copy = std::malloc(truncated.size());
             std::ranges::copy(truncated, static_cast<uint8_t*>(copy));
             EXPECT_EQ(newInstanceByteArray(copy, int(truncated.size()), &p), nullptr);
         }},
        {"a failed opening of an absent path", KORVO_IMAGE_UNKNOWN,
         [&](KvDecodeParam& p) { EXPECT_EQ(newInstanceFile("/absent", &p), nullptr); }},
    };
    for (const LaterUse& later : uses) {
        SCOPED_TRACE(later.name);
        KvDecodeParam block = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
        const Instance instance(newInstanceFile(jpegFile.path().c_str(), &block));
        ASSERT_TRUE(instance);
        ASSERT_TRUE(decodesATile(instance.get()));
        block.activeHandle = nullptr;
        block.imageType = kStale;
        later.use(block);
        EXPECT_EQ(block.imageType, later.type);
        EXPECT_EQ(decodeCancel(&block), 0);
        EXPECT_TRUE(decodesATile(instance.get()));
    }
}

// A region decode is what its block is about from then on: a block that opened one handle and decoded a
// tile of another cancels the second.
TEST(BlockLead, FollowsTheRegionDecodeThatUsedTheBlock) {
    const TempFile jpegFile(kJpeg.file());
    KvDecodeParam block = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
    const Instance opened(newInstanceFile(jpegFile.path().c_str(), &block));
    KvDecodeParam other = {};
    const Instance decoded(newInstanceFile(jpegFile.path().c_str(), &other));
    ASSERT_TRUE(opened && decoded);
    GuardedBuffer out(8 * 8 * 4);
    ASSERT_EQ(decodeRegion2(decoded.get(), out.data(), 8, 8, 0, 8, 0, 8, &block), 1);

    EXPECT_EQ(decodeCancel(&block), 1);
    EXPECT_TRUE(decodesATile(opened.get()));
    EXPECT_FALSE(decodesATile(decoded.get()));
}

}  // namespace
}  // namespace korvo::test
