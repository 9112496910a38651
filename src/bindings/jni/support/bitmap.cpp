/*
 * Creates, changes, recycles and questions android.graphics.Bitmap objects by calling their Java
 * methods. Each call looks its method up afresh, and a config number is first turned into the
 * matching Bitmap.Config object through valueOf. A Java exception is noticed but left pending for
 * the caller, and the calls on an existing bitmap give up when one is already pending.
 */
#include "bindings/jni/support/bitmap.h"

#include "bindings/jni/support/log.h"
#include "bindings/jni/support/scoped.h"

using namespace korvo::jni;

namespace {

// Null, with an exception pending, when the method is missing or throws.
template <class... Arguments>
jobject callStatic(JNIEnv* env, const char* className, const char* name, const char* signature,
                   Arguments... arguments) {
    const auto type = localRef(env, env->FindClass(className));
    const jmethodID method = type ? env->GetStaticMethodID(type.get(), name, signature) : nullptr;
    const jobject result = method ? env->CallStaticObjectMethod(type.get(), method, arguments...) : nullptr;
    // A result is not to be used while an exception is pending, so it is dropped.
    return env->ExceptionCheck() ? nullptr : result;
}

jmethodID findMethod(JNIEnv* env, jobject object, const char* name, const char* signature) {
    if (!object || env->ExceptionCheck()) return nullptr;
    // The method ID outlives the local class reference, since the object keeps its class loaded.
    return env->GetMethodID(localRef(env, env->GetObjectClass(object)).get(), name, signature);
}

// False when the method throws.
template <class... Arguments>
bool callVoid(JNIEnv* env, jobject object, jmethodID method, Arguments... arguments) {
    env->CallVoidMethod(object, method, arguments...);
    return !env->ExceptionCheck();
}

LocalRef<jobject> configObject(JNIEnv* env, int config) {
    // A config other than these two gives an empty reference: createBitmap then answers null and
    // reconfigure does nothing.
    if (config != kConfigArgb8888 && config != kConfigRgb565) return {};
    const auto name = localRef(env, env->NewStringUTF(config == kConfigArgb8888 ? "ARGB_8888" : "RGB_565"));
    if (!name) return {};
    return localRef(env, callStatic(env, "android/graphics/Bitmap$Config", "valueOf",
                                    "(Ljava/lang/String;)Landroid/graphics/Bitmap$Config;", name.get()));
}

}  // namespace

bool korvo::jni::isRecycled(JNIEnv* env, jobject bitmap) {
    const jmethodID method = findMethod(env, bitmap, "isRecycled", "()Z");
    const bool recycled = method && env->CallBooleanMethod(bitmap, method);
    // A bitmap that cannot be asked counts as recycled, and in isMutable as not mutable, so a
    // failure leans towards not using it.
    return !method || recycled || env->ExceptionCheck();
}

bool korvo::jni::isMutable(JNIEnv* env, jobject bitmap) {
    const jmethodID method = findMethod(env, bitmap, "isMutable", "()Z");
    const bool changeable = method && env->CallBooleanMethod(bitmap, method);
    return changeable && !env->ExceptionCheck();
}

jobject createBitmap(JNIEnv* env, int width, int height, int config) {
    const auto configuration = configObject(env, config);
    if (!configuration) return nullptr;
    return callStatic(env, "android/graphics/Bitmap", "createBitmap",
                      "(IILandroid/graphics/Bitmap$Config;)Landroid/graphics/Bitmap;", width, height,
                      configuration.get());
}

void reconfigure(JNIEnv* env, jobject bitmap, int width, int height, int config) {
    const jmethodID method = findMethod(env, bitmap, "reconfigure", "(IILandroid/graphics/Bitmap$Config;)V");
    if (!method) return kLog("error reconfigure!");
    if (const auto configuration = configObject(env, config))
        callVoid(env, bitmap, method, width, height, configuration.get());
}

int recycleBitmap(JNIEnv* env, jobject bitmap) {
    const jmethodID method = findMethod(env, bitmap, "recycle", "()V");
    // The answer is 1 when recycle() returned normally and 0 when it threw.
    return method ? callVoid(env, bitmap, method) : kLog.fail("error recycling!");
}
