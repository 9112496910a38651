// The handles that Java holds, in the hands of several threads, and the numbers that Java hands back as
// addresses. None of these methods needs the JVM, so the sanitizers watch them here.
#include <korvo/kv.h>

#include <atomic>
#include <thread>
#include <vector>

#include "bindings/jni/factory/decode_handle.h"
#include "bindings/jni/region/region_decoder.h"
#include "bindings/jni/support/scoped.h"
#include "bindings/native/region_kind.h"
#include "bindings/native/samples.h"
#include "dng/buffer_api.h"

// These two spell out the exported JNI names, so that the declarations below match the library's
// symbols and the test can call them as plain functions with null for the environment and the
// class.
#define FACTORY(name) Java_com_korvolabs_images_KorvoBitmapFactory_##name
#define GALLERY(name) Java_com_tav_halvern_gallery_decoder_regiondecoder_KorvoCodecRegionDecoder_##name
KORVO_API jint GALLERY(nativeRecycle)(JNIEnv*, jclass, jlong);
KORVO_API jint FACTORY(AbortJPEGFromFileIter)(JNIEnv*, jclass, jlong);
KORVO_API jint FACTORY(DestroyMidpointInfo)(JNIEnv*, jclass, jlong);
KORVO_API jlong FACTORY(createNativeBuffer)(JNIEnv*, jclass, jint, jint, jint);
KORVO_API void FACTORY(recycleNativeBuffer)(JNIEnv*, jclass, jlong);
KORVO_API jint REGION_METHOD(nativeClean)(JNIEnv*, jclass, jlong);
KORVO_API jint REGION_METHOD(nativePNGClean)(JNIEnv*, jclass, jlong);

namespace korvo::test {
namespace {

constexpr int kRounds = 150;
// Given as x, y, width and height, so the tile covers columns 3 to 66 and rows 5 to 52.
constexpr Rect kTile = {3, 5, 64, 48};

// Runs `decode` on another thread, over and over until it fails, while `release` runs on this one once the
// first decode has begun. Answers how many decodes gave a wrong picture; `release` reports its own.
template <class Decode, class Release>
int releaseWhileDecoding(Decode decode, Release release) {
    std::atomic<bool> started = false;
    std::atomic<int> wrong = 0;
    std::thread decoder([&] {
        for (;;) {
            // Set before the call, not after it, so the release can fall before, within or after a
            // decode; over many rounds the different orders get their chance.
            started = true;
            const int result = decode();
            if (result < 0) return;
            wrong += result == 0;
        }
    });
    while (!started) std::this_thread::yield();
    release();
    // The join comes before `wrong` is read and before the locals that both threads use go out of
    // scope.
    decoder.join();
    return wrong;
}

// What a decode of the handle answers: -1 when it was refused, 1 for the expected picture, else 0.
int compare(int result, const Bytes& pixels, const Bytes& expected) {
    if (result != 1) return -1;
    return pixels == expected ? 1 : 0;
}

// The handle is given out only after its Huffman scan has answered 1. Null stands for a failed
// creation as well as a failed scan, so callers must check before they ask for value().
jni::DecodeHandle* jpegRegionDecoder(const Bytes& jpeg) {
    jni::DecodeHandle* handle =
        jni::DecodeHandle::create(ImageSource::ofCopy(jpeg, KORVO_PIXEL_RGBA8888, KORVO_OPTION_KEEP_DECODER));
    if (handle && ZIRUDEROR_ScanHuffmanInfo(&handle->info()) != 1) return nullptr;
    return handle;
}

// `value` is the number that Java would hold, not a pointer, so the call has to find the handle
// behind it even after a release. `out` must hold width * height * 4 bytes, as the tile is decoded
// at sample size 1.
int decodeJpegTile(jlong value, Bytes& out) {
    return DoDecodeRegionEx(out.data(), nullptr, value, kTile.x, kTile.y, kTile.width, kTile.height,
                            KORVO_REGION_RGBA8888, 1);
}

// Cleaned or aborted, as Java does from a finaliser, while a tile decode runs.
TEST(JavaSharedHandles, ADecodeHandleIsReleasedWhileAnotherThreadDecodes) {
    const Bytes jpeg = kJpeg.file();
    // 64 * 48 pixels of 4 bytes make 12288 bytes.
    Bytes expected(size_t(kTile.width) * kTile.height * 4);
    {
        // The reference tile comes from a handle that no other thread touches, and that handle is
        // cleaned before the rounds begin.
        jni::DecodeHandle* handle = jpegRegionDecoder(jpeg);
        ASSERT_TRUE(handle);
        ASSERT_EQ(decodeJpegTile(handle->value(), expected), 1);
        ASSERT_EQ(REGION_METHOD(nativeClean)(nullptr, nullptr, handle->value()), 1);
    }
    for (const bool aborts : {false, true}) {
        for (int round = 0; round < kRounds; ++round) {
            jni::DecodeHandle* handle = jpegRegionDecoder(jpeg);
            ASSERT_TRUE(handle);
            // Taken while the handle is surely alive. Once the release runs the object may be
            // gone, so the decoding thread is given this number and never the pointer.
            const jlong value = handle->value();
            const int wrong = releaseWhileDecoding(
                [&] {
                    // A new buffer for each decode, so that pixels left by an earlier success
                    // cannot pass for the present one.
                    Bytes pixels(expected.size());
                    return compare(decodeJpegTile(value, pixels), pixels, expected);
                },
                [&] {
                    // Both ways must end the decodes, as releaseWhileDecoding() would not return
                    // otherwise; only the cleaning has its answer checked.
                    if (aborts) {
                        FACTORY(AbortJPEGFromFileIter)(nullptr, nullptr, value);
                    } else {
                        EXPECT_EQ(REGION_METHOD(nativeClean)(nullptr, nullptr, value), 1);
                    }
                });
            ASSERT_EQ(wrong, 0) << round;
        }
    }
}

// As the Java binding lists it, over a copy of the file that its cleaning frees.
jlong javaPngIndex(const Bytes& png) {
    auto* copy = static_cast<char*>(std::malloc(png.size()));
    if (!copy) return 0;
    std::ranges::copy(png, copy);
    PngTileIndex* index =
        onBuildTileIndexKPNG(copy, uint32_t(png.size()), kpng_read_fn, KORVO_PIXEL_RGBA8888);
    // The index is handed out only once it is enlisted. When that fails, the index is released
    // before the copy, because it was built over those bytes.
    if (!index || !enlistHandle(index, HandleKind::JavaPngIndex)) {
        if (index) releasePngIndex(index);
        std::free(copy);
        return 0;
    }
    return jni::toHandle(index);
}

// `out` needs room for the tile at full size, whatever the sample size: callers allocate width *
// height * 4 bytes and clear them first.
int decodePngTile(jlong index, const Rect& tile, int sampleSize, Bytes& out) {
    return DoDecodeRegionPNGEx(out.data(), nullptr, index, tile.x, tile.y, tile.width, tile.height,
                               KORVO_REGION_RGBA8888, sampleSize);
}

// One thread first decodes sixteen tiles as the reference; eight threads then decode the same
// tiles through the one index, 8 * 4 * 16 = 512 decodes in all, with no lock on the test's side.
TEST(JavaSharedHandles, APngIndexDecodedByEightThreadsGivesTheSingleThreadTiles) {
    const jlong index = javaPngIndex(kPng.file());
    ASSERT_NE(index, 0);
    struct Case {
        Rect tile;
        int sampleSize;
        Bytes expected;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 16; ++i) {
        // Runs through 1, 2, 4 and 8, four times over.
        const int sampleSize = 1 << (i % 4);
        // The remainders spread the tiles over the picture and vary their sides. For i = 5 the
        // tile is at (35, 15) with sides 41 and 31, and its sample size is 2.
        const Rect tile = {(i * 7) % 50, (i * 11) % 40, 16 + (i * 5) % 40, 16 + (i * 3) % 30};
        // Zeroed here and in the threads, so that bytes which a sampled decode leaves unwritten
        // still compare equal.
        Bytes expected(size_t(tile.width) * tile.height * 4, 0);
        ASSERT_EQ(decodePngTile(index, tile, sampleSize, expected), 1) << i;
        cases.push_back({tile, sampleSize, expected});
    }
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 4; ++round) {
                for (size_t i = 0; i < cases.size(); ++i) {
                    // Each thread starts three cases further on: threads 0 to 7 begin at cases 0,
                    // 3, 6, 9, 12, 15, 2 and 5. No two start on the same tile, so different areas
                    // and sample sizes meet in the index.
                    const Case& one = cases[(i + size_t(t) * 3) % cases.size()];
                    Bytes pixels(one.expected.size(), 0);
                    wrong +=
                        decodePngTile(index, one.tile, one.sampleSize, pixels) != 1 || pixels != one.expected;
                }
            }
        });
    }
    // All threads must have ended before the index is cleaned below and before `cases`, which they
    // read by reference, goes away.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(REGION_METHOD(nativePNGClean)(nullptr, nullptr, index), 1);
}

// The PNG counterpart of the decode handle test. After nativePNGClean the number is stale, and a
// decode with it must be refused rather than read the freed index or file copy.
TEST(JavaSharedHandles, APngIndexIsCleanedWhileAnotherThreadDecodes) {
    const Bytes png = kPng.file();
    Bytes expected(size_t(kTile.width) * kTile.height * 4, 0);
    {
        const jlong index = javaPngIndex(png);
        ASSERT_EQ(decodePngTile(index, kTile, 1, expected), 1);
        ASSERT_EQ(REGION_METHOD(nativePNGClean)(nullptr, nullptr, index), 1);
    }
    for (int round = 0; round < kRounds; ++round) {
        // A new index for each round, since the cleaning at the end of the round uses it up.
        const jlong index = javaPngIndex(png);
        ASSERT_NE(index, 0);
        const int wrong = releaseWhileDecoding(
            [&] {
                Bytes pixels(expected.size(), 0);
                return compare(decodePngTile(index, kTile, 1, pixels), pixels, expected);
            },
            [&] { EXPECT_EQ(REGION_METHOD(nativePNGClean)(nullptr, nullptr, index), 1); });
        ASSERT_EQ(wrong, 0) << round;
    }
}

class GallerySharedHandle : public testing::TestWithParam<Sample> {};

// Its recycle frees the copy of the file that the handle reads, so it must wait for the decode.
TEST_P(GallerySharedHandle, IsRecycledWhileAnotherThreadDecodes) {
    const Bytes file = GetParam().file();
    const auto open = [&]() -> KvRegionHandle* {
        auto* copy = static_cast<uint8_t*>(std::malloc(file.size()));
        if (!copy) return nullptr;
        std::ranges::copy(file, copy);
        KvDecodeParam param{};
        KvRegionHandle* handle = newInstanceByteArray(copy, int(file.size()), &param);
        // Storing the copy here hands it to nativeRecycle, which is why this test never frees it.
        // It is done only for a handle that was really opened.
        if (handle) handle->sourceCopy = copy;
        return handle;
    };
    const auto decode = [](KvRegionHandle* handle, Bytes& out) {
        KvDecodeParam param = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
        // The bounds go in as left, right, top and bottom with the far ones exclusive: 3, 67, 5
        // and 53.
        return decodeRegion2(handle, out.data(), kTile.width, kTile.height, kTile.x, kTile.x + kTile.width,
                             kTile.y, kTile.y + kTile.height, &param);
    };
    Bytes expected(size_t(kTile.width) * kTile.height * 4);
    KvRegionHandle* first = open();
    ASSERT_TRUE(first);
    ASSERT_EQ(decode(first, expected), 1);
    GALLERY(nativeRecycle)(nullptr, nullptr, jni::toHandle(first));

    // A successful recycle answers 0 for a DNG and 1 for the other kinds.
    const int recycled = GetParam().type == KORVO_IMAGE_DNG ? 0 : 1;
    for (int round = 0; round < kRounds; ++round) {
        KvRegionHandle* handle = open();
        ASSERT_TRUE(handle);
        const int wrong = releaseWhileDecoding(
            [&] {
                Bytes pixels(expected.size());
                // The handle goes in as a pointer that may already be recycled, so decodeRegion2()
                // itself has to refuse it and answer something other than 1.
                return compare(decode(handle, pixels), pixels, expected);
            },
            [&] { EXPECT_EQ(GALLERY(nativeRecycle)(nullptr, nullptr, jni::toHandle(handle)), recycled); });
        ASSERT_EQ(wrong, 0) << round;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, GallerySharedHandle,
                         testing::Values(kJpeg, kPng, kGif, kBmp, kWbmp, kDng), SampleName());

// Only a native buffer that Java holds is freed, and once, whichever of the two methods frees it.
TEST(JavaAddresses, DestroyMidpointInfoFreesOnlyALiveNativeBuffer) {
    const auto block = [] { return FACTORY(createNativeBuffer)(nullptr, nullptr, 8, 8, 4); };
    // Three blocks for three orders: one destroyed twice, one destroyed and then recycled, one
    // recycled and then destroyed.
    const jlong twice = block(), thenRecycled = block(), recycledFirst = block();
    ASSERT_NE(twice, 0);
    ASSERT_NE(thenRecycled, 0);
    ASSERT_NE(recycledFirst, 0);
    EXPECT_EQ(FACTORY(DestroyMidpointInfo)(nullptr, nullptr, twice), 1);
    // The answer is 1 for a refused address too, so it cannot tell a second free from a refusal. A
    // double free would show in the sanitizers, not in these comparisons.
    EXPECT_EQ(FACTORY(DestroyMidpointInfo)(nullptr, nullptr, twice), 1);
    EXPECT_EQ(FACTORY(DestroyMidpointInfo)(nullptr, nullptr, thenRecycled), 1);
    FACTORY(recycleNativeBuffer)(nullptr, nullptr, thenRecycled);
    FACTORY(recycleNativeBuffer)(nullptr, nullptr, recycledFirst);
    EXPECT_EQ(FACTORY(DestroyMidpointInfo)(nullptr, nullptr, recycledFirst), 1);
    EXPECT_EQ(FACTORY(DestroyMidpointInfo)(nullptr, nullptr, -1), 1);

    // An address that is valid memory but was never a native buffer; freeing it would corrupt the
    // heap.
    uint8_t onTheStack[16];
    EXPECT_EQ(FACTORY(DestroyMidpointInfo)(nullptr, nullptr, jni::toHandle(onTheStack)), 1);
    const TempFile png(kPng.file());
    KvDecodeParam param{};
    KvRegionHandle* region = newInstanceFile(png.path().c_str(), &param);
    ASSERT_TRUE(region);
    EXPECT_EQ(FACTORY(DestroyMidpointInfo)(nullptr, nullptr, jni::toHandle(region)), 1);
    // The width and the successful recycle show that the region handle came through the refused
    // call alive.
    EXPECT_EQ(getWidth(region), kWidth);
    EXPECT_EQ(recycle(region), 1);
}

// What Options.handle carries when a region of a DNG is decoded: only a live region decoder is used.
TEST(JavaAddresses, ADngRegionDecodeRefusesAnythingButALiveRegionDecoder) {
    const Bytes dng = kDng.file();
    const auto* bytes = reinterpret_cast<const char*>(dng.data());
    decInfo opened{};
    // This decoder stays open through the whole test: it supplies the reference first and is used
    // again after the refusals.
    ASSERT_EQ(parseDNGImageBuffer_for_RD(bytes, unsigned(dng.size()), &opened), KORVO_DNG_OK);
    ASSERT_TRUE(opened.handle);
    const auto decode = [&](KorvoDngDecoder* handle, Bytes& out) {
        decInfo request{.handle = handle, .width = 16, .height = 16};
        // Rows 4 to 19 and columns 8 to 23, far bounds exclusive, which makes the 16 by 16 pixels
        // that `width` and `height` ask for.
        request.rdTop = 4;
        request.rdBottom = 20;
        request.rdLeft = 8;
        request.rdRight = 24;
        return decodeDNGImageBuffer_for_RD(bytes, unsigned(dng.size()), out.data(), &request);
    };
    Bytes expected(16 * 16 * 4, 0);
    ASSERT_EQ(decode(opened.handle, expected), KORVO_DNG_OK);

    decInfo finalized{};
    ASSERT_EQ(parseDNGImageBuffer_for_RD(bytes, unsigned(dng.size()), &finalized), KORVO_DNG_OK);
    // Copied out before the finalizing, which takes the whole block. No other DNG decoder may be
    // opened between here and the loop, since it could be given the same address and make the
    // stale one live again.
    KorvoDngDecoder* const stale = finalized.handle;
    ASSERT_EQ(finalizeHandle(&finalized), 0);
    // Readable, aligned and all zero, so a decoder that merely looked inside the block would not
    // crash and give itself away.
    alignas(16) uint8_t junk[256] = {};
    const TempFile png(kPng.file());
    KvDecodeParam param{};
    KvRegionHandle* gallery = newInstanceFile(png.path().c_str(), &param);
    ASSERT_TRUE(gallery);
    for (KorvoDngDecoder* foreign :
         {stale, reinterpret_cast<KorvoDngDecoder*>(junk), reinterpret_cast<KorvoDngDecoder*>(gallery)}) {
        // The sevens must still be there afterwards: a refused handle leaves the output untouched.
        Bytes pixels(expected.size(), 7);
        EXPECT_EQ(decode(foreign, pixels), KORVO_DNG_UNAVAILABLE);
        EXPECT_EQ(pixels, Bytes(expected.size(), 7));
    }
    EXPECT_EQ(recycle(gallery), 1);

    // The refusals must not have disturbed the live decoder, which has to give the same tile as
    // before.
    Bytes again(expected.size(), 0);
    EXPECT_EQ(decode(opened.handle, again), KORVO_DNG_OK);
    EXPECT_EQ(again, expected);
    EXPECT_EQ(finalizeHandle(&opened), 0);
}

}  // namespace
}  // namespace korvo::test
