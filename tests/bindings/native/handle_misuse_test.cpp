// Handles used after their release, released twice, or passed where a handle of another kind belongs: each
// call refuses them before touching them, which AddressSanitizer watches.
#include <gtest/gtest.h>

#include <functional>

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

// Every call that takes a DecInfo answers as it does for a null one, and reads nothing of the freed record.
TEST(HandleMisuse, EveryDecInfoCallRefusesADestroyedOne) {
    const Bytes jpeg = kJpeg.file();
    DecInfo* info = ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_MEMORY, jpeg.data(), int32_t(jpeg.size()),
                                            KORVO_PIXEL_RGBA8888, KORVO_OPTION_KEEP_DECODER);
    ASSERT_TRUE(info);
    ParseInfo found{};
    ASSERT_EQ(ZIRUDEROR_Parser(info, &found), KORVO_IMAGE_JPEG);
    ASSERT_EQ(ZIRUDEROR_DestroyDecInfo(info), 1);

    GuardedBuffer out(8 * 8 * 4, kUnwritten);
    void* const px = out.data();
    ParseInfo result{};
    int32_t a = 0, b = 0, c = 0;
    const auto answer = [](const void* pointer) { return intptr_t(pointer); };
    const struct {
        const char* call;
        std::function<intptr_t(DecInfo*)> make;
        intptr_t expected;
    } calls[] = {
        {"DecodeJPEG", [&](DecInfo* d) { return ZIRUDEROR_DecodeJPEG(d, px, 8, 8); }, 0},
        {"PDecodeJPEG", [&](DecInfo* d) { return ZIRUDEROR_PDecodeJPEG(d, px, 8, 8, 1); }, 0},
        {"PDecodeJPEG_RST", [&](DecInfo* d) { return ZIRUDEROR_PDecodeJPEG_RST(d, px, 8, 8, 1); }, 0},
        {"PDecodeJPEG_No_RST", [&](DecInfo* d) { return ZIRUDEROR_PDecodeJPEG_No_RST(d, px, 8, 8, 1); }, 0},
        {"SkiaInitializeJPEG", [&](DecInfo* d) { return ZIRUDEROR_SkiaInitializeJPEG(d, 1); }, 0},
        {"SkiaDecodeJPEG", [&](DecInfo* d) { return ZIRUDEROR_SkiaDecodeJPEG(d, px, 1); }, 0},
        {"ScanHuffmanInfo", [&](DecInfo* d) { return ZIRUDEROR_ScanHuffmanInfo(d); }, 0},
        {"DecodeRegion", [&](DecInfo* d) { return ZIRUDEROR_DecodeRegion(d, px, 8, 8, 0, 0, 8, 8, 1); }, 0},
        {"PDecodeRegion", [&](DecInfo* d) { return ZIRUDEROR_PDecodeRegion(d, px, 8, 8, 0, 0, 8, 8, 1); }, 0},
        {"P2DecodeRegion", [&](DecInfo* d) { return ZIRUDEROR_P2DecodeRegion(d, px, 8, 8, 0, 0, 8, 8, 1); },
         0},
        {"CreateRegionDecoderInstance",
         [&](DecInfo* d) { return answer(ZIRUDEROR_CreateRegionDecoderInstance(d, 0, 0, 8, 8, 1)); }, 0},
        {"DecodeRegionBase", [&](DecInfo* d) { return ZIRUDEROR_DecodeRegionBase(d, px, 8, 8); }, 0},
        {"PDecodeRegionBase",
         [&](DecInfo* d) { return ZIRUDEROR_PDecodeRegionBase(d, px, 8, 8, 0, 0, 8, 8, 1); }, 0},
        {"PrepareJPEGIter", [&](DecInfo* d) { return ZIRUDEROR_PrepareJPEGIter(d, 8, 8); },
         KORVO_STRIP_FAILED},
        {"InitJPEGIter", [&](DecInfo* d) { return ZIRUDEROR_InitJPEGIter(d, px, 8, 8); }, 0},
        {"DecodeJPEGIter", [&](DecInfo* d) { return ZIRUDEROR_DecodeJPEGIter(d, px, 8, 8, 0, 8); },
         KORVO_STRIP_FAILED},
        {"DecodeJPEGIter4PXN",
         [&](DecInfo* d) {
             return ZIRUDEROR_DecodeJPEGIter4PXN(d, px, 8, 8, KORVO_STRIP_FLAG_STRIP_BUFFER, 2);
         },
         KORVO_STRIP_FAILED},
        {"DecodeJPEGMidpIter4PXN",
         [&](DecInfo* d) {
             return ZIRUDEROR_DecodeJPEGMidpIter4PXN(d, px, 8, 8, KORVO_STRIP_FLAG_STRIP_BUFFER, 1, 2);
         },
         KORVO_STRIP_FAILED},
        {"GetJPEGMidPoint", [&](DecInfo* d) { return ZIRUDEROR_GetJPEGMidPoint(d, 1, 1); }, 0},
        {"GetCurOutputRow", [&](DecInfo* d) { return ZIRUDEROR_GetCurOutputRow(d); }, 0},
        {"AbortJPEGIter", [&](DecInfo* d) { return ZIRUDEROR_AbortJPEGIter(d); }, KORVO_STRIP_NOTHING},
        {"get_multiscan_interval", [&](DecInfo* d) { return kjpeg_get_multiscan_interval(d); }, 0},
        {"set_multiscan_interval",
         [&](DecInfo* d) {
             kjpeg_set_multiscan_interval(d, 12);
             return 0;
         },
         0},
        {"DestroyJpegInfo", [&](DecInfo* d) { return ZIRUDEROR_DestroyJpegInfo(d); }, 0},
        {"CreatExifInfo", [&](DecInfo* d) { return answer(DRAVJ_CreatExifInfo(d)); }, 0},
        {"CheckFn", [&](DecInfo* d) { return ZIRUDEROR_CheckFn(d, 1); }, 1},
        {"destroyExif", [&](DecInfo* d) { return destroyExif(d); }, 0},
        {"Parser", [&](DecInfo* d) { return ZIRUDEROR_Parser(d, &result); }, KORVO_IMAGE_UNKNOWN},
        {"JpgParser", [&](DecInfo* d) { return ZIRUDEROR_JpgParser(d, &result); }, 0},
        {"SimpleParserGIF", [&](DecInfo* d) { return ZIRUDEROR_SimpleParserGIF(d, &result, 10); },
         KORVO_IMAGE_UNKNOWN},
        {"GetImageType", [&](DecInfo* d) { return ZIRUDEROR_GetImageType(d); }, KORVO_IMAGE_UNKNOWN},
        {"ThumbnailParser", [&](DecInfo* d) { return ZIRUDEROR_ThumbnailParser(d, &result); }, 0},
        {"GetJpegOffset", [&](DecInfo* d) { return ZIRUDEROR_GetJpegOffset(d, &a, &b); }, 0},
        {"DecodeBMP", [&](DecInfo* d) { return ZIRUDERORI_DecodeBMP(d, px, 8, 8); }, 0},
        {"DecodeWBMP", [&](DecInfo* d) { return ZIRUDERORI_DecodeWBMP(d, px, 8, 8); }, 0},
        {"BMP_Initialize", [&](DecInfo* d) { return answer(DRAVI_BMP_Initialize(d, 8, 8, px)); }, 0},
        {"AbortBMPIter", [&](DecInfo* d) { return ZIRUDERORI_AbortBMPIter(d); }, 0},
        {"DecodeGIF", [&](DecInfo* d) { return ZIRUDERORI_DecodeGIF(d, px, 8, 8); }, 0},
        {"DecodeAGIF", [&](DecInfo* d) { return ZIRUDERORI_DecodeAGIF(d, px, 8, 8); }, KORVO_GIF_FAILED},
        {"DeleteGIFInfo", [&](DecInfo* d) { return ZIRUDERORI_DeleteGIFInfo(d); }, 1},
        {"ParseGIFHeader_SKIA", [&](DecInfo* d) { return ZIRUDERORI_ParseGIFHeader_SKIA(nullptr, d, 1, 0); },
         0},
        {"SetGIF_SKIA", [&](DecInfo* d) { return ZIRUDERORI_SetGIF_SKIA(d, 8, 8); }, 0},
        {"GetColorInfo", [&](DecInfo* d) { return ZIRUDERORI_GetColorInfo(d, &a, &b, &c); }, 0},
        {"GetColorMap", [&](DecInfo* d) { return answer(ZIRUDERORI_GetColorMap(d)); }, 0},
        {"InitializeGIF", [&](DecInfo* d) { return answer(DRAVI_InitializeGIF(d, 8, 8, 0, px)); }, 0},
        {"KvDecodeCancel", [&](DecInfo* d) { return KvDecodeCancel(d); }, 0},
        {"KvDoDecodeRegionEx",
         [&](DecInfo* d) { return KvDoDecodeRegionEx(d, px, 0, 0, 8, 8, KORVO_REGION_RGBA8888, 1); }, 0},
        {"SetDecOption", [&](DecInfo* d) { return ZIRUDEROR_SetDecOption(d, 0); }, 0},
        {"SetDecMode", [&](DecInfo* d) { return ZIRUDEROR_SetDecMode(d, 0); }, 0},
        {"DestroyInputBuffer", [&](DecInfo* d) { return ZIRUDEROR_DestroyInputBuffer(d); }, 0},
        {"DestroyDecInfo", [&](DecInfo* d) { return ZIRUDEROR_DestroyDecInfo(d); }, 0},
    };
    for (const auto& [call, make, expected] : calls) {
        EXPECT_EQ(make(info), expected) << call;
        EXPECT_EQ(make(nullptr), expected) << call << " on null";
    }
    EXPECT_EQ(out.bytes(), Bytes(out.size(), kUnwritten));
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
