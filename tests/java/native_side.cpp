// The methods of the tests' class NativeSide: what the native API makes of a file, and what Java cannot see.
#include <korvo/korvo.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bindings/jni/support/scoped.h"
#include "foundation/owning.h"
#include "foundation/pixel_format.h"

using namespace korvo;
using namespace korvo::jni;

KORVO_API jobject Java_com_korvolabs_images_KorvoBitmapFactory_nativeDecodeFile(JNIEnv*, jclass, jstring,
                                                                                jobject);

namespace {

// The bytes are copied into the Java array, so the caller can release its own memory as soon as
// this returns.
jbyteArray toArray(JNIEnv* env, const void* bytes, size_t size) {
    const jbyteArray array = env->NewByteArray(jsize(size));
    env->SetByteArrayRegion(array, 0, jsize(size), static_cast<const jbyte*>(bytes));
    return array;
}

}  // namespace

KORVO_API jbyteArray Java_NativeSide_decodeJpeg(JNIEnv* env, jclass, jbyteArray data, jint format, jint flags,
                                                jint width, jint height) {
    const PinnedBytes file(env, data);
    // The decoder is given a pointer into the pinned array. Being declared after the pin, it is
    // destroyed first, so the bytes outlive it.
    const Owned<DecInfo, ZIRUDEROR_DestroyDecInfo> info(
        ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_MEMORY, file.bytes().data(), jint(file.size()), format, flags));
    std::vector<uint8_t> pixels(pictureSize(format, width, height).value());
    if (!ZIRUDEROR_DecodeJPEG(info.get(), pixels.data(), width, height)) return nullptr;
    return toArray(env, pixels.data(), pixels.size());
}

KORVO_API jbyteArray Java_NativeSide_decode(JNIEnv* env, jclass, jbyteArray data, jint format,
                                            jint sampleSize) {
    const PinnedBytes file(env, data);
    KvDecodeParam param = {.sampleSize = sampleSize, .colorFormat = format};
    const MallocPtr<void> pixels(decodeByteArray(file.bytes().data(), jint(file.size()), &param));
    // The sides are rounded to the nearest whole number, with halves going up: 15 at a sample size
    // of 2 gives 8, and 13 at 4 gives 3. The full width and height are read from the record after
    // the decode call. The sample size must not be zero.
    const auto side = [&](int length) { return (length + sampleSize / 2) / sampleSize; };
    return pixels ? toArray(env, pixels.get(),
                            pictureSize(format, side(param.width), side(param.height)).value())
                  : nullptr;
}

KORVO_API jbyteArray Java_NativeSide_read(JNIEnv* env, jclass, jlong buffer, jint size) {
    // The handle must come from malloc, whose usable size can exceed what was asked for. A
    // negative size becomes a huge unsigned one and gives null.
    return size_t(size) <= malloc_usable_size(fromHandle(buffer)) ? toArray(env, fromHandle(buffer), size)
                                                                  : nullptr;
}

KORVO_API jlong Java_NativeSide_heapInUse(JNIEnv*, jclass) {
    // Blocks that malloc maps on their own are not part of the first figure, so the second is
    // added to count large buffers too.
    const auto heap = mallinfo2();
    return jlong(heap.uordblks + heap.hblkhd);
}

// The host's log is standard error, once KORVO_LOG asks for it.
KORVO_API jstring Java_NativeSide_logOf(JNIEnv* env, jclass, jobject action) {
    const int original = dup(STDERR_FILENO), log = memfd_create("log", 0);
    dup2(log, STDERR_FILENO);
    env->CallVoidMethod(action, env->GetMethodID(env->GetObjectClass(action), "run", "()V"));
    // A Java exception does not unwind this function but stays pending, so standard error is
    // restored even when the action throws.
    dup2(original, STDERR_FILENO);
    std::string text(lseek(log, 0, SEEK_END), '\0');
    const bool complete = pread(log, text.data(), text.size(), 0) == std::ssize(text);
    close(log);
    close(original);
    // With an exception pending, no string may be created; returning lets Java see the exception.
    return env->ExceptionCheck() || !complete ? nullptr : env->NewStringUTF(text.c_str());
}

// The object is passed on without a look at its type, so a test can hand over one of any class.
KORVO_API jobject Java_NativeSide_decodeFileWith(JNIEnv* env, jclass type, jstring path, jobject anything) {
    return Java_com_korvolabs_images_KorvoBitmapFactory_nativeDecodeFile(env, type, path, anything);
}
