/*
 * Serves three bitmap calls of the Android NDK by reading fields and calling methods of the Java
 * Bitmap object through JNI, each inside withBitmap, which checks the object's class and turns the
 * outcome into a result code.
 */
#include <android/bitmap.h>

namespace {

// At most two are held at once: the class and, while locking, the buffer.
constexpr jint kLocalReferences = 4;

// Runs `use` with the bitmap's class, in a frame of local references of its own.
template <class Use>
int withBitmap(JNIEnv* env, jobject bitmap, Use use) {
    if (!env || !bitmap) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
    if (env->PushLocalFrame(kLocalReferences) != JNI_OK) return ANDROID_BITMAP_RESULT_JNI_EXCEPTION;
    const jclass type = env->FindClass("android/graphics/Bitmap");
    const bool done = type && env->IsInstanceOf(bitmap, type) && use(type);
    const bool threw = env->ExceptionCheck();
    env->PopLocalFrame(nullptr);
    // An exception outranks `done`, since unlock answers true even when the Java method threw; it
    // stays pending for the caller.
    if (threw) return ANDROID_BITMAP_RESULT_JNI_EXCEPTION;
    return done ? ANDROID_BITMAP_RESULT_SUCCESS : ANDROID_BITMAP_RESULT_BAD_PARAMETER;
}

}  // namespace

int AndroidBitmap_getInfo(JNIEnv* env, jobject bitmap, AndroidBitmapInfo* info) {
    return withBitmap(env, bitmap, [&](jclass type) {
        const auto field = [&](const char* name) {
            return env->GetIntField(bitmap, env->GetFieldID(type, name, "I"));
        };
        *info = {.width = static_cast<uint32_t>(field("width")),
                 .height = static_cast<uint32_t>(field("height")),
                 .stride = static_cast<uint32_t>(field("rowBytes")),
                 .format = field("format")};
        return true;
    });
}

int AndroidBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** pixels) {
    return withBitmap(env, bitmap, [&](jclass type) {
        const jobject buffer =
            env->CallObjectMethod(bitmap, env->GetMethodID(type, "lock", "()Ljava/nio/ByteBuffer;"));
        // No further JNI call may run with an exception pending. A null buffer without one ends as
        // BAD_PARAMETER, with *pixels unchanged.
        if (env->ExceptionCheck() || !buffer) return false;
        *pixels = env->GetDirectBufferAddress(buffer);
        return true;
    });
}

int AndroidBitmap_unlockPixels(JNIEnv* env, jobject bitmap) {
    return withBitmap(env, bitmap, [&](jclass type) {
        env->CallVoidMethod(bitmap, env->GetMethodID(type, "unlock", "()V"));
        return true;
    });
}
