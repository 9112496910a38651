#include "bindings/jni/gallery/bitmap_request.h"

namespace korvo::jni {

BitmapRequest::BitmapRequest(JNIEnv* env, const JavaObject& options, Log log, Log infoLog)
    : env_(env),
      log_(log),
      infoLog_(infoLog),
      sampleSize_(options.getInt("inSampleSize")),
      reusable_(options.getObject("inBitmap", "Landroid/graphics/Bitmap;")) {
    const auto preferred = options.getObject("inPreferredConfig", "Landroid/graphics/Bitmap$Config;");
    const jint config = JavaObject(env, preferred.get()).getInt("nativeInt");
    if (config == kConfigArgb8888 || config == kConfigRgb565) config_ = static_cast<BitmapConfig>(config);
}

bool BitmapRequest::canReuse(Size size) const {
    if (!reusable_ || isRecycled(env_, reusable_.get()) || !isMutable(env_, reusable_.get())) return false;
    AndroidBitmapInfo info;
    if (const int error = AndroidBitmap_getInfo(env_, reusable_.get(), &info))
        return infoLog_.fail("AndroidBitmap_getInfo() failed ! error=%d", error);
    const int32_t wanted =
        config_ == kConfigRgb565 ? ANDROID_BITMAP_FORMAT_RGB_565 : ANDROID_BITMAP_FORMAT_RGBA_8888;
    return info.format == wanted &&
           std::cmp_greater_equal(uint64_t{info.width} * info.height, int64_t{size.width} * size.height);
}

jobject BitmapRequest::obtain(Size size) const {
    if (canReuse(size)) {
        reconfigure(env_, reusable_.get(), size.width, size.height, config_);
        if (!env_->ExceptionCheck()) return env_->NewLocalRef(reusable_.get());
        // The platform found it unfit after all: it is passed over as any other unfit bitmap is.
        env_->ExceptionClear();
    }
    const jobject bitmap =
        env_->ExceptionCheck() ? nullptr : createBitmap(env_, size.width, size.height, config_);
    if (!bitmap) log_("createBitmap fail - decWdt : %d, decHgt : %d", size.width, size.height);
    return bitmap;
}

}  // namespace korvo::jni
