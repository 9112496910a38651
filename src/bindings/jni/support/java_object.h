// The fields of a Java object, by name.
#pragma once

#include "bindings/jni/support/scoped.h"

namespace korvo::jni {

inline constexpr char kStringSignature[] = "Ljava/lang/String;";
inline constexpr char kBytesSignature[] = "[B";

// A string of text from a file, with '?' for every byte that is not modified UTF-8. It is cut at
// KORVO_DNG_TEXT_SIZE, which none exceeds. Null for null.
jstring newString(JNIEnv* env, const char* text);

// A missing field leaves its exception pending for the Java caller. From then on, as for a null object, reads
// give zero and writes do nothing, so a run of accesses needs one test at its end.
class JavaObject {
public:
    JavaObject(JNIEnv* env, jobject object);

    // False for null, and while an exception is pending.
    explicit operator bool() const { return type_ && !env_->ExceptionCheck(); }

    bool isInstanceOf(const char* className) const;
    bool has(const char* name, const char* signature) const { return find(name, signature) != nullptr; }
    // The same, but a missing field is no error.
    bool hasOptional(const char* name, const char* signature) const;

    jint getInt(const char* name) const;
    jlong getLong(const char* name) const;
    bool getBoolean(const char* name) const;
    LocalRef<jobject> getObject(const char* name, const char* signature) const;

    void setInt(const char* name, jint value) const;
    void setLong(const char* name, jlong value) const;
    void setBoolean(const char* name, bool value) const;
    void setString(const char* name, const char* text) const;
    // Stores a new array.
    void setBytes(const char* name, ByteSpan bytes) const;
    // Writes into the array that the field holds; false when there is none, or it is too short.
    bool fillBytes(const char* name, ByteSpan bytes) const;

private:
    jfieldID find(const char* name, const char* signature) const;
    void copyInto(jbyteArray array, ByteSpan bytes) const;

    JNIEnv* env_;
    jobject object_;
    LocalRef<jclass> type_;
};

}  // namespace korvo::jni
