// The Java methods that cancel, beside the ones that release, on other threads. None of them needs the JVM.
#include <korvo/kv.h>

#include "bindings/jni/factory/decode_handle.h"
#include "bindings/jni/support/scoped.h"
#include "bindings/native/cancellers.h"
#include "bindings/native/samples.h"

// The JVM finds these functions by name. The tests declare them by hand and call them directly, so
// the signatures here must match the definitions.
#define GALLERY(name) Java_com_tav_halvern_gallery_decoder_regiondecoder_KorvoCodecRegionDecoder_##name
KORVO_API jint GALLERY(nativeRegionCancel)(JNIEnv*, jclass, jlong);
KORVO_API jint GALLERY(nativeRecycle)(JNIEnv*, jclass, jlong);
KORVO_API jint Java_com_korvolabs_images_KorvoBitmapFactory_DecodeCancel(JNIEnv*, jclass, jlong);
KORVO_API jint Java_com_korvolabs_images_KorvoBitmapFactory_RegionMapCancel(JNIEnv*, jclass, jlong);
KORVO_API jint Java_com_korvolabs_images_KorvoBitmapRegionDecoderNative_nativeClean(JNIEnv*, jclass, jlong);

namespace korvo::test {
namespace {

// Each round releases a fresh handle, as one round alone could easily miss the overlap of a cancel
// with the release.
constexpr int kRounds = 1000;

class JavaCancel : public testing::TestWithParam<Sample> {
protected:
    const Bytes file = GetParam().file();
};

// As the gallery's binding opens it: over a copy that its recycle frees.
TEST_P(JavaCancel, OfTheGallerysRegionDecoderBesideItsRecycle) {
    // Zero stands for no handle. It is declared before the cancellers so that it is destroyed
    // after them, since their function refers to it.
    std::atomic<jlong> current = 0;
    const Cancellers cancellers([&] {
        // Loaded once, so that the value tested is the value passed. The handle may be released
        // between the two, which is the race under test, so the result is not checked.
        if (const jlong handle = current.load()) GALLERY(nativeRegionCancel)(nullptr, nullptr, handle);
    });
    const bool isDng = GetParam().type == KORVO_IMAGE_DNG;
    for (int round = 0; round < kRounds; ++round) {
        // A new allocation every round, since the recycle has freed the one before.
        auto* copy = static_cast<uint8_t*>(std::malloc(file.size()));
        ASSERT_TRUE(copy);
        std::ranges::copy(file, copy);
        KvDecodeParam param{};
        KvRegionHandle* handle = newInstanceByteArray(copy, int(file.size()), &param);
        ASSERT_TRUE(handle) << round;
        handle->sourceCopy = copy;
        // Published only once the handle is complete, as a cancel may reach it from here on. It is
        // cleared only after the recycle, so cancels also arrive with a value already released.
        current = jni::toHandle(handle);
        ASSERT_EQ(GALLERY(nativeRecycle)(nullptr, nullptr, current), isDng ? 0 : 1);
        current = 0;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, JavaCancel, testing::Values(kJpeg, kGif, kBmp, kPng, kDng), SampleName());

TEST(JavaCancel, OfADecodeHandleBesideItsCleaning) {
    const Bytes jpeg = kJpeg.file();
    std::atomic<jlong> current = 0;
    const Cancellers cancellers([&] {
        const jlong handle = current.load();
        // Unlike the gallery's test, this one passes zero on too, so both methods also meet it
        // between rounds.
        Java_com_korvolabs_images_KorvoBitmapFactory_DecodeCancel(nullptr, nullptr, handle);
        Java_com_korvolabs_images_KorvoBitmapFactory_RegionMapCancel(nullptr, nullptr, handle);
    });
    for (int round = 0; round < kRounds; ++round) {
        jni::DecodeHandle* handle = jni::DecodeHandle::create(
            ImageSource::ofCopy(jpeg, KORVO_PIXEL_RGBA8888, KORVO_OPTION_KEEP_DECODER));
        ASSERT_TRUE(handle);
        current = handle->value();
        ZIRUDEROR_ScanHuffmanInfo(&handle->info());  // cancelled or not
        // A cancel must not release the handle: the clean still has to find it and return 1.
        ASSERT_EQ(
            Java_com_korvolabs_images_KorvoBitmapRegionDecoderNative_nativeClean(nullptr, nullptr, current),
            1);
        current = 0;
    }
}

}  // namespace
}  // namespace korvo::test
