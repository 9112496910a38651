// The bitmap that the gallery asks for through the platform's BitmapFactory.Options.
#pragma once

#include <korvo/kv_param.h>

#include <algorithm>

#include "bindings/jni/support/bitmap.h"
#include "bindings/jni/support/java_object.h"
#include "bindings/jni/support/pixels.h"

namespace korvo::jni {

inline constexpr char kGalleryLockFailed[] = "AndroidBitmap_lockPixels() failed ! error=%d";

inline void reportOutSize(const JavaObject& options, Size size) {
    options.setInt("outWidth", size.width);
    options.setInt("outHeight", size.height);
}

class BitmapRequest {
public:
    // `infoLog` is told of an inBitmap that cannot be examined, and `log` of everything else.
    BitmapRequest(JNIEnv* env, const JavaObject& options, Log log, Log infoLog);

    // False for a configuration other than ARGB_8888 and RGB_565, and when a field is missing.
    explicit operator bool() const { return config_ != kConfigNone; }

    // A parameter block with the sample size and the colour format.
    KvDecodeParam param() const {
        return {.sampleSize = sampleSize_, .colorFormat = static_cast<int32_t>(format())};
    }

    // The options' inBitmap if it is fit for that size and not recycled, else a new bitmap, filled by
    // `decode`; or null.
    template <class Decode>
    jobject fill(Size size, Decode decode) const {
        const jobject bitmap = obtain(size);
        if (!bitmap) return nullptr;
        // A reused bitmap still shows its last picture, which must not show through where a region leaves
        // the image: it starts as blank as a new one.
        const auto decodeInto = [&](const Pixels& out) {
            if (!out.holds(format(), size)) return false;
            if (reusable_) std::fill_n(out.data(), *bytesToDecode(format(), size), uint8_t{0});
            return decode(out.data());
        };
        const Target target = {Target::Bitmap, bitmap, kGalleryLockFailed, log_};
        if (!reusable_) return keepIfFilled(env_, target, decodeInto);
        return decodeInto(Pixels(env_, target)) ? bitmap : nullptr;
    }

private:
    PixelFormat format() const {
        return config_ == kConfigRgb565 ? KORVO_PIXEL_RGB565 : KORVO_PIXEL_RGBA8888;
    }
    bool canReuse(Size size) const;
    jobject obtain(Size size) const;

    JNIEnv* env_;
    Log log_, infoLog_;
    int32_t sampleSize_;
    LocalRef<jobject> reusable_;
    BitmapConfig config_ = kConfigNone;
};

}  // namespace korvo::jni
