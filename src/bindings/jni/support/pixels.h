// The pixel memory of a bitmap or of a direct buffer, for the length of a call.
#pragma once

#include <android/bitmap.h>
#include <jni.h>

#include "bindings/jni/support/bitmap.h"
#include "bindings/jni/support/log.h"
#include "bindings/native/kv_decode.h"

namespace korvo::jni {

// Where Java wants a picture, or has one to be read, and what is logged, with the platform's error code, if
// it cannot be reached.
struct Target {
    // A bitmap or a buffer to be written must allow it: an immutable bitmap may be shared, and a read-only
    // buffer may be a file mapped for reading, which faults when written.
    enum Kind { Bitmap, DirectBuffer, BitmapToRead };

    Kind kind;
    jobject object;
    const char* failure = nullptr;
    Log log = kLog;
};

// A bitmap stays locked while this lives. Rows are taken to be packed. What may not be written has no pixels.
class Pixels {
public:
    Pixels(JNIEnv* env, const Target& target);
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    ~Pixels();

    explicit operator bool() const { return data_ != nullptr; }
    uint8_t* data() const { return data_; }
    size_t capacity() const { return capacity_; }  // in bytes; 0 when there are no pixels
    const AndroidBitmapInfo& info() const { return info_; }
    // Whether the pixels are missing because they may not be written.
    bool forbidden() const { return forbidden_; }

    bool holds(PixelFormat format, Size size) const {
        const auto bytes = bytesToDecode(format, size);
        return data_ && bytes && *bytes <= capacity_;
    }

private:
    int lock(jobject bitmap);

    JNIEnv* env_;
    jobject locked_ = nullptr;
    AndroidBitmapInfo info_{};
    uint8_t* data_ = nullptr;
    size_t capacity_ = 0;
    bool forbidden_ = false;
};

// Answers a bitmap that this call has made if `fill` succeeds on its pixels; otherwise recycles it and
// answers null.
template <class Fill>
jobject keepIfFilled(JNIEnv* env, const Target& bitmap, Fill fill) {
    if (fill(Pixels(env, bitmap))) return bitmap.object;
    recycleBitmap(env, bitmap.object);
    return nullptr;
}

}  // namespace korvo::jni
