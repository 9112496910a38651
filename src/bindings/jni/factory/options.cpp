#include "bindings/jni/factory/options.h"

#include "bindings/jni/support/log.h"

namespace korvo::jni {
namespace {

const char* mimeTypeOf(ImageTypeCode type) {
    switch (type) {
        case KORVO_IMAGE_JPEG: return "image/jpeg";
        case KORVO_IMAGE_BMP: return "image/bmp";
        case KORVO_IMAGE_PNG: return "image/png";
        case KORVO_IMAGE_GIF:
        case KORVO_IMAGE_ANIMATED_GIF: return "image/gif";
        case KORVO_IMAGE_WBMP: return "image/wbmp";
        default: return nullptr;
    }
}

const char* illegal(Wording wording) { return wording == Wording::Capital ? "Illegal" : "illegal"; }

}  // namespace

bool Options::accept(Wording wording) const {
    if (isInstanceOf("com/korvolabs/images/KvBitmapFactory$Options")) return true;
    if (*this) kLog("%s option object", illegal(wording));
    return false;
}

bool Options::require(std::span<const RequiredField> fields) const {
    for (const RequiredField& field : fields) {
        if (has(field.name, field.signature)) continue;
        if (field.wording != Wording::Silent) kLog("%s option field %s", illegal(field.wording), field.name);
        return false;
    }
    return true;
}

void Options::setSize(Size size) const {
    setInt("mWidth", size.width);
    setInt("mHeight", size.height);
}

void Options::setOutSize(Size size) const {
    setInt("outWidth", size.width);
    setInt("outHeight", size.height);
}

void Options::setMimeType(ImageTypeCode type) const { setString("outMimeType", mimeTypeOf(type)); }

}  // namespace korvo::jni
