// Cancels from other threads while handles are opened, decoded and released, in every order.
#include "bindings/native/cancellers.h"
#include "bindings/native/samples.h"

namespace korvo::test {
namespace {

constexpr int kRounds = 2000;

class Cancel : public testing::TestWithParam<Sample> {
protected:
    const Bytes file = GetParam().file();
    const bool isDng = GetParam().type == KORVO_IMAGE_DNG;
};

// The block is cleared as the header says, and the handle is recycled while the cancels go on, through the
// block and through the handle itself.
TEST_P(Cancel, ReachesARegionHandleOrNothingWhileItIsRecycled) {
    KvDecodeParam param = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
    std::atomic<KvRegionHandle*> current = nullptr;
    const Cancellers cancellers([&] {
        decodeCancel(&param);
        if (KvRegionHandle* handle = current.load()) decodeRegionCancel(handle);
    });
    for (int round = 0; round < kRounds; ++round) {
        auto* copy = static_cast<uint8_t*>(std::malloc(file.size()));
        ASSERT_TRUE(copy);
        std::ranges::copy(file, copy);
        KvRegionHandle* handle = newInstanceByteArray(copy, int(file.size()), &param);
        ASSERT_TRUE(handle) << round;  // on failure the copy has been freed
        current = handle;
        param.activeHandle = nullptr;
        ASSERT_EQ(recycle(handle), isDng ? 0 : 1);
        current = nullptr;
        std::free(copy);
    }
}

TEST_P(Cancel, StopsAWholeDecodeOrLeavesItExact) {
    const Bytes expected = wholeRgba(file).pixels;
    ASSERT_EQ(expected.size(), size_t(kWidth) * kHeight * 4);
    KvDecodeParam param = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
    const Cancellers cancellers([&] { decodeCancel(&param); });
    for (int round = 0; round < kRounds; ++round) {
        const Bytes picture = adopt(decodeByteArray(file.data(), int(file.size()), &param), expected.size());
        ASSERT_TRUE(picture.empty() || picture == expected) << round;
        param.activeHandle = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, Cancel, testing::Values(kJpeg, kGif, kBmp, kPng, kDng), SampleName());

}  // namespace
}  // namespace korvo::test
