// The Java methods that take a handle, given one that was released or is of another kind. None of them needs
// the JVM for that, so AddressSanitizer watches them here.
#include <korvo/kv.h>

#include "bindings/jni/factory/decode_handle.h"
#include "bindings/jni/region/region_decoder.h"
#include "bindings/jni/support/scoped.h"
#include "bindings/native/region_kind.h"
#include "bindings/native/samples.h"

#define GALLERY(name) Java_com_tav_halvern_gallery_decoder_regiondecoder_KorvoCodecRegionDecoder_##name
KORVO_API jint GALLERY(nativeGetWidth)(JNIEnv*, jclass, jlong);
KORVO_API jint GALLERY(nativeGetHeight)(JNIEnv*, jclass, jlong);
KORVO_API jint GALLERY(nativeGetCropOriginX)(JNIEnv*, jclass, jlong);
KORVO_API jint GALLERY(nativeRegionCancel)(JNIEnv*, jclass, jlong);
KORVO_API jint GALLERY(nativeRecycle)(JNIEnv*, jclass, jlong);
KORVO_API jobject GALLERY(nativeDecodeRegion)(JNIEnv*, jclass, jlong, jobject, jobject);
KORVO_API jlong Java_com_korvolabs_images_KorvoBitmapFactory_createNativeBuffer(JNIEnv*, jclass, jint, jint,
                                                                                jint);
KORVO_API void Java_com_korvolabs_images_KorvoBitmapFactory_recycleNativeBuffer(JNIEnv*, jclass, jlong);
KORVO_API jint REGION_METHOD(nativeGetWidth)(JNIEnv*, jclass, jlong);
KORVO_API jint REGION_METHOD(nativeGetPNGWidth)(JNIEnv*, jclass, jlong);
KORVO_API jint REGION_METHOD(nativeGetPNGHeight)(JNIEnv*, jclass, jlong);
KORVO_API jint REGION_METHOD(nativePNGClean)(JNIEnv*, jclass, jlong);
KORVO_API jint REGION_METHOD(nativeClean)(JNIEnv*, jclass, jlong);

namespace korvo::test {
namespace {

// Holds nothing; it only gives the parameterised suite its name.
class GalleryHandle : public testing::TestWithParam<Sample> {};

// Recycled twice, say explicitly and again when the Java object is finalised.
TEST_P(GalleryHandle, IsRefusedOnceRecycled) {
    const Bytes file = GetParam().file();
    auto* copy = static_cast<uint8_t*>(std::malloc(file.size()));
    ASSERT_TRUE(copy);
    std::ranges::copy(file, copy);
    KvDecodeParam param{};
    KvRegionHandle* handle = newInstanceByteArray(copy, int(file.size()), &param);
    ASSERT_TRUE(handle);
    // From here the copy goes with the handle, so the test has no free of its own.
    handle->sourceCopy = copy;
    // After the recycle only this integer is used, never the pointer.
    const jlong value = jni::toHandle(handle);
    // Shows that the live handle gives its real width, so that a zero further down can only come
    // from the recycle.
    ASSERT_EQ(GALLERY(nativeGetWidth)(nullptr, nullptr, value), kWidth);
    // A DNG handle answers 0 even to its first recycle. For that kind the second recycle's 0
    // proves little by itself, and the width dropping from kWidth to 0 is what shows the refusal.
    ASSERT_EQ(GALLERY(nativeRecycle)(nullptr, nullptr, value), GetParam().type == KORVO_IMAGE_DNG ? 0 : 1);

    EXPECT_EQ(GALLERY(nativeRecycle)(nullptr, nullptr, value), 0);
    EXPECT_EQ(GALLERY(nativeGetWidth)(nullptr, nullptr, value), 0);
    EXPECT_EQ(GALLERY(nativeGetHeight)(nullptr, nullptr, value), 0);
    EXPECT_EQ(GALLERY(nativeGetCropOriginX)(nullptr, nullptr, value), 0);
    EXPECT_EQ(GALLERY(nativeRegionCancel)(nullptr, nullptr, value), 0);
    // The environment and both objects are null as well, so the handle has to be refused before
    // any of them is used.
    EXPECT_EQ(GALLERY(nativeDecodeRegion)(nullptr, nullptr, value, nullptr, nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, GalleryHandle, testing::Values(kJpeg, kPng, kGif, kBmp, kDng),
                         SampleName());

// A JPEG handle of KorvoBitmapRegionDecoderNative and a region handle of the gallery, each given to the
// methods of the other kinds.
TEST(JavaHandleMisuse, AHandleOfAnotherKindIsRefusedAndSurvives) {
    const Bytes jpeg = kJpeg.file();
    jni::DecodeHandle* decoder =
        jni::DecodeHandle::create(ImageSource::ofCopy(jpeg, KORVO_PIXEL_RGBA8888, KORVO_OPTION_KEEP_DECODER));
    ASSERT_TRUE(decoder);
    const jlong value = decoder->value();
    // One RGBA pixel, room enough for the 1 by 1 region that the calls below ask for, should one
    // of them decode after all.
    uint8_t pixel[4];

    // The value that means refusal depends on the method: -1 from the PNG getters and the region
    // decodes, 0 from the cleaning methods, the gallery's methods and the plain width getter.
    EXPECT_EQ(REGION_METHOD(nativeGetPNGWidth)(nullptr, nullptr, value), -1);
    EXPECT_EQ(REGION_METHOD(nativeGetPNGHeight)(nullptr, nullptr, value), -1);
    EXPECT_EQ(REGION_METHOD(nativePNGClean)(nullptr, nullptr, value), 0);
    EXPECT_EQ(DoDecodeRegionPNGEx(pixel, nullptr, value, 0, 0, 1, 1, KORVO_REGION_RGBA8888, 1), -1);
    EXPECT_EQ(GALLERY(nativeGetWidth)(nullptr, nullptr, value), 0);
    EXPECT_EQ(GALLERY(nativeRecycle)(nullptr, nullptr, value), 0);
    // The foreign clean and recycle above must have left the decoder alone, so its own getter
    // still answers.
    EXPECT_EQ(REGION_METHOD(nativeGetWidth)(nullptr, nullptr, value), kWidth);

    // A PNG on purpose: the PNG methods below must refuse the handle for its kind, although the
    // picture behind it is of their format.
    const TempFile png(kPng.file());
    KvDecodeParam param{};
    KvRegionHandle* region = newInstanceFile(png.path().c_str(), &param);
    ASSERT_TRUE(region);
    const jlong regionValue = jni::toHandle(region);
    // The address of the decoder inside the region handle: it points to a live object, but is not
    // itself a handle that these methods accept.
    const jlong indexValue = jni::toHandle(region->decoder);
    // The loop includes both cleaning methods, so each value is also offered for release twice.
    for (const jlong foreign : {regionValue, indexValue}) {
        EXPECT_EQ(REGION_METHOD(nativeGetWidth)(nullptr, nullptr, foreign), 0);
        EXPECT_EQ(REGION_METHOD(nativeClean)(nullptr, nullptr, foreign), 0);
        EXPECT_EQ(REGION_METHOD(nativeGetPNGWidth)(nullptr, nullptr, foreign), -1);
        EXPECT_EQ(REGION_METHOD(nativePNGClean)(nullptr, nullptr, foreign), 0);
        EXPECT_EQ(DoDecodeRegionEx(pixel, nullptr, foreign, 0, 0, 1, 1, KORVO_REGION_RGBA8888, 1), -1);
        EXPECT_EQ(DoDecodeRegionPNGEx(pixel, nullptr, foreign, 0, 0, 1, 1, KORVO_REGION_RGBA8888, 1), -1);
    }
    // The region handle still works after all those calls, and the 1 from its recycle shows that
    // none of them had released it.
    EXPECT_EQ(GALLERY(nativeGetWidth)(nullptr, nullptr, regionValue), kWidth);
    EXPECT_EQ(GALLERY(nativeRecycle)(nullptr, nullptr, regionValue), 1);

    // The JPEG handle goes last, having outlived the region handle. The first clean returns 1, and
    // the second must find nothing left to release.
    EXPECT_EQ(REGION_METHOD(nativeClean)(nullptr, nullptr, value), 1);
    EXPECT_EQ(REGION_METHOD(nativeClean)(nullptr, nullptr, value), 0);
    EXPECT_EQ(REGION_METHOD(nativeGetWidth)(nullptr, nullptr, value), 0);
    // The region decode reports a released handle just as it does a foreign one, with -1.
    EXPECT_EQ(DoDecodeRegionEx(pixel, nullptr, value, 0, 0, 1, 1, KORVO_REGION_RGBA8888, 1), -1);
}

// Say explicitly and again when finalised; and a handle of another kind is no buffer.
TEST(JavaHandleMisuse, ANativeBufferIsFreedOnce) {
    const jlong buffer =
        Java_com_korvolabs_images_KorvoBitmapFactory_createNativeBuffer(nullptr, nullptr, 8, 8, 4);
    ASSERT_NE(buffer, 0);
    Java_com_korvolabs_images_KorvoBitmapFactory_recycleNativeBuffer(nullptr, nullptr, buffer);
    // The method returns nothing, so there is no result to compare: the second call passes by
    // doing no harm.
    Java_com_korvolabs_images_KorvoBitmapFactory_recycleNativeBuffer(nullptr, nullptr, buffer);

    const TempFile png(kPng.file());
    KvDecodeParam param{};
    KvRegionHandle* region = newInstanceFile(png.path().c_str(), &param);
    ASSERT_TRUE(region);
    // Given a region handle, the method must free nothing. The width and the successful recycle
    // that follow show that the handle is still whole.
    Java_com_korvolabs_images_KorvoBitmapFactory_recycleNativeBuffer(nullptr, nullptr, jni::toHandle(region));
    EXPECT_EQ(getWidth(region), kWidth);
    EXPECT_EQ(recycle(region), 1);
}

}  // namespace
}  // namespace korvo::test
