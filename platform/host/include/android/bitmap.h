// Stand-in for the platform's bitmap interface, over the android.graphics.Bitmap of platform/host/java.
#pragma once

#include <jni.h>

#include <cstdint>

enum {
    ANDROID_BITMAP_RESULT_SUCCESS = 0,
    ANDROID_BITMAP_RESULT_BAD_PARAMETER = -1,
    ANDROID_BITMAP_RESULT_JNI_EXCEPTION = -2
};

enum { ANDROID_BITMAP_FORMAT_RGBA_8888 = 1, ANDROID_BITMAP_FORMAT_RGB_565 = 4 };

struct AndroidBitmapInfo {
    uint32_t width, height;
    uint32_t stride;  // bytes from one row to the next
    int32_t format;
};

// Each answers an ANDROID_BITMAP_RESULT_... code. A recycled bitmap cannot be locked.
extern "C" int AndroidBitmap_getInfo(JNIEnv* env, jobject bitmap, AndroidBitmapInfo* info);
extern "C" int AndroidBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** pixels);
extern "C" int AndroidBitmap_unlockPixels(JNIEnv* env, jobject bitmap);
