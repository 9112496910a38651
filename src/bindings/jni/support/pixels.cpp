/*
 * Opens the pixels of a bitmap or a direct buffer, and unlocks a bitmap again in the destructor.
 * The constructor picks the way by the target's kind; a failure leaves data_ null, which is what
 * triggers the log.
 */
#include "bindings/jni/support/pixels.h"

#include "bindings/jni/support/scoped.h"

namespace korvo::jni {
namespace {

// Counts a buffer that cannot be asked as read-only, and leaves the exception pending.
bool isWritable(JNIEnv* env, jobject buffer) {
    const auto type = localRef(env, env->FindClass("java/nio/Buffer"));
    const jmethodID isReadOnly = type ? env->GetMethodID(type.get(), "isReadOnly", "()Z") : nullptr;
    const bool readOnly = !isReadOnly || env->CallBooleanMethod(buffer, isReadOnly);
    return !readOnly && !env->ExceptionCheck();
}

}  // namespace

Pixels::Pixels(JNIEnv* env, const Target& target) : env_(env) {
    if (env->ExceptionCheck()) return;
    int error = 0;
    if (target.kind == Target::Bitmap && target.object && !isMutable(env, target.object)) {
        forbidden_ = true;
        error = ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    } else if (target.kind != Target::DirectBuffer) {
        error = lock(target.object);
    } else if (target.object) {
        forbidden_ = !isWritable(env, target.object);
        data_ = forbidden_ ? nullptr : static_cast<uint8_t*>(env->GetDirectBufferAddress(target.object));
        if (data_) capacity_ = static_cast<size_t>(env->GetDirectBufferCapacity(target.object));
    }
    if (!data_) target.log(target.failure, error);
}

Pixels::~Pixels() {
    if (locked_) AndroidBitmap_unlockPixels(env_, locked_);
}

int Pixels::lock(jobject bitmap) {
    void* pixels = nullptr;
    int result = AndroidBitmap_getInfo(env_, bitmap, &info_);
    if (result == ANDROID_BITMAP_RESULT_SUCCESS) result = AndroidBitmap_lockPixels(env_, bitmap, &pixels);
    if (result != ANDROID_BITMAP_RESULT_SUCCESS) return result;
    // Set only after a successful lock, so the destructor unlocks exactly what was locked here.
    locked_ = bitmap;
    data_ = static_cast<uint8_t*>(pixels);
    // A product that overflows gives the capacity 0, so holds refuses any picture that needs
    // bytes.
    if (data_) capacity_ = checkedProduct(info_.stride, info_.height).value_or(0);
    return result;
}

}  // namespace korvo::jni
