// Making, resizing and recycling the platform's bitmaps.
#pragma once

#include <jni.h>
#include <korvo/constants.h>

namespace korvo::jni {

// Values of Bitmap.Config.nativeInt. The bindings make bitmaps of no other configuration.
enum BitmapConfig : int { kConfigNone = 0, kConfigRgb565 = 3, kConfigArgb8888 = 5 };

constexpr BitmapConfig configOf(PixelFormat format) {
    return format == KORVO_PIXEL_RGBA8888 ? kConfigArgb8888
           : format == KORVO_PIXEL_RGB565 ? kConfigRgb565
                                          : kConfigNone;
}

// A recycled bitmap still tells its size and format, but its pixels are gone and it cannot be reconfigured.
// True also when the bitmap cannot be asked, with the platform's exception pending.
bool isRecycled(JNIEnv* env, jobject bitmap);
// An immutable bitmap may be shared, and the platform refuses to reconfigure it. False also when the bitmap
// cannot be asked.
bool isMutable(JNIEnv* env, jobject bitmap);

}  // namespace korvo::jni

// A new bitmap; null for another configuration, or with the platform's exception pending.
KORVO_API jobject createBitmap(JNIEnv* env, int width, int height, int config);
// Does nothing for another configuration.
KORVO_API void reconfigure(JNIEnv* env, jobject bitmap, int width, int height, int config);
// 1, or 0 for an object that cannot be recycled.
KORVO_API int recycleBitmap(JNIEnv* env, jobject bitmap);
