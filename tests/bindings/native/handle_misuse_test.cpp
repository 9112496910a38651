// Handles used after their release, released twice, or passed where a handle of another kind belongs: each
// call refuses them before touching them, which AddressSanitizer watches.
#include <gtest/gtest.h>

#include "bindings/native/samples.h"

namespace korvo::test {
namespace {

class ReleasedRegionHandle : public testing::TestWithParam<Sample> {
protected:
    const TempFile file{GetParam().file()};
    KvDecodeParam param = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
};

TEST_P(ReleasedRegionHandle, IsRefusedByEveryCall) {
    KvRegionHandle* handle = newInstanceFile(file.path().c_str(), &param);
    ASSERT_TRUE(handle);
    ASSERT_EQ(getWidth(handle), kWidth);
    EXPECT_EQ(recycle(handle), GetParam().type == KORVO_IMAGE_DNG ? 0 : 1);

    GuardedBuffer out(8 * 8 * 4, kUnwritten);
    EXPECT_EQ(recycle(handle), 0);
    EXPECT_EQ(getWidth(handle), 0);
    EXPECT_EQ(getHeight(handle), 0);
    EXPECT_EQ(getCropOriginX(handle), 0);
    EXPECT_EQ(getCropOriginY(handle), 0);
    EXPECT_EQ(getCropSizeWidth(handle), 0);
    EXPECT_EQ(getCropSizeHeight(handle), 0);
    EXPECT_EQ(getExifMake(handle), nullptr);
    EXPECT_EQ(decodeRegion2(handle, out.data(), 8, 8, 0, 8, 0, 8, &param), 0);
    EXPECT_EQ(decodeRegion(handle, 0, 8, 0, 8, &param), nullptr);
    EXPECT_EQ(decodeRegionCancel(handle), 0);
    EXPECT_EQ(out.bytes(), Bytes(out.size(), kUnwritten));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ReleasedRegionHandle,
                         testing::Values(kJpeg, kPng, kBmp, kGif, kWbmp, kDng), SampleName());

TEST(HandleMisuse, ADecInfoIsDestroyedOnceAndRefusedAfterwards) {
    const Bytes jpeg = kJpeg.file();
    DecInfo* info = ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_MEMORY, jpeg.data(), int32_t(jpeg.size()),
                                            KORVO_PIXEL_RGBA8888, 0);
    ASSERT_TRUE(info);
    EXPECT_EQ(ZIRUDEROR_SetDecOption(info, KORVO_OPTION_KEEP_DECODER), 1);
    EXPECT_EQ(ZIRUDEROR_DestroyDecInfo(info), 1);

    EXPECT_EQ(ZIRUDEROR_DestroyDecInfo(info), 0);
    EXPECT_EQ(ZIRUDEROR_SetDecOption(info, 0), 0);
    EXPECT_EQ(ZIRUDEROR_SetDecMode(info, 0), 0);
    EXPECT_EQ(ZIRUDEROR_DestroyInputBuffer(info), 0);
    EXPECT_EQ(KvDecodeCancel(info), 0);
    uint8_t pixel[4];
    EXPECT_EQ(KvDoDecodeRegionEx(info, pixel, 0, 0, 1, 1, KORVO_REGION_RGBA8888, 1), 0);
}

// Every kind is refused by the calls of the other: the region handle's record and the DecInfo that it holds
// are listed apart.
TEST(HandleMisuse, AHandleOfAnotherKindIsRefusedAndSurvives) {
    const TempFile file(kJpeg.file());
    KvDecodeParam param = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
    KvRegionHandle* region = newInstanceFile(file.path().c_str(), &param);
    ASSERT_TRUE(region);
    auto* info = static_cast<DecInfo*>(region->decoder);

    auto* infoAsRegion = reinterpret_cast<KvRegionHandle*>(info);
    EXPECT_EQ(getWidth(infoAsRegion), 0);
    EXPECT_EQ(recycle(infoAsRegion), 0);
    EXPECT_EQ(ZIRUDEROR_DestroyDecInfo(reinterpret_cast<DecInfo*>(region)), 0);
    EXPECT_EQ(ZIRUDEROR_SetDecMode(reinterpret_cast<DecInfo*>(region), 0), 0);

    EXPECT_EQ(getWidth(region), kWidth);
    GuardedBuffer out(8 * 8 * 4, kUnwritten);
    EXPECT_EQ(decodeRegion2(region, out.data(), 8, 8, 0, 8, 0, 8, &param), 1);
    EXPECT_EQ(recycle(region), 1);
}

// The buffer is freed whenever no handle is made, as the header promises; LeakSanitizer checks that.
TEST(HandleMisuse, AnOpeningRefusedForItsArgumentsFreesTheBuffer) {
    const Bytes jpeg = kJpeg.file();
    KvDecodeParam param{};
    for (const auto& [length, block] :
         {std::pair(int(jpeg.size()), static_cast<KvDecodeParam*>(nullptr)), {0, &param}, {-1, &param}}) {
        void* buffer = std::malloc(jpeg.size());
        ASSERT_TRUE(buffer);
        std::ranges::copy(jpeg, static_cast<uint8_t*>(buffer));
        EXPECT_EQ(newInstanceByteArray(buffer, length, block), nullptr) << length;
    }
}

}  // namespace
}  // namespace korvo::test
