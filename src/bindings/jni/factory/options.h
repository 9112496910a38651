// KvBitmapFactory.Options, which carries a request in and the findings out.
#pragma once

#include <korvo/constants.h>

#include "bindings/convenience/front_end.h"
#include "bindings/jni/support/java_object.h"

namespace korvo::jni {

// How a method's log line about a bad object or a missing field begins. Log filters know both spellings.
enum class Wording { Silent, Lower, Capital };

// A field that a method cannot do without.
struct RequiredField {
    const char* name;
    Wording wording;
    const char* signature = "I";
};

class Options : public JavaObject {
public:
    using JavaObject::JavaObject;

    // Whether it is an option object. Null is refused without a log line.
    bool accept(Wording wording) const;
    // Looks the fields up in order, and stops at the first that is missing.
    bool require(std::span<const RequiredField> fields) const;

    PixelFormat format() const { return getInt("inPreferredConfig"); }
    uint32_t decodeFlags() const { return getInt("inDecodeFromOption"); }
    Size size() const { return {getInt("mWidth"), getInt("mHeight")}; }

    void setSize(Size size) const;
    void setOutSize(Size size) const;
    // Leaves the field alone for an unknown type.
    void setMimeType(ImageTypeCode type) const;
    void setDecodeHandle(jlong handle) const { setLong("mDecodeHandle", handle); }
};

}  // namespace korvo::jni
