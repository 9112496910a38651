// What the virtual machine lends to a native method, given back on every way out. Each tests false when Java
// passed null or the loan failed. No loan is asked for while an exception is pending, but all may be given
// back.
#pragma once

#include <jni.h>

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>

#include "foundation/byte_reader.h"

namespace korvo::jni {

// Java keeps an address in a long, zero-extended.
inline jlong toHandle(const void* pointer) {
    return static_cast<jlong>(reinterpret_cast<uintptr_t>(pointer));
}

template <class T = void>
T* fromHandle(jlong handle) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(handle));
}

struct DeleteLocalRef {
    JNIEnv* env;

    void operator()(jobject reference) const { env->DeleteLocalRef(reference); }
};

template <class Reference>
using LocalRef = std::unique_ptr<std::remove_pointer_t<Reference>, DeleteLocalRef>;

template <class Reference>
LocalRef<Reference> localRef(JNIEnv* env, Reference reference) {
    return {reference, {env}};
}

// The modified UTF-8 of a string.
class Utf8Chars {
public:
    Utf8Chars(JNIEnv* env, jstring string)
        : env_(env),
          string_(string),
          chars_(string && !env->ExceptionCheck() ? env->GetStringUTFChars(string, nullptr) : nullptr) {}
    Utf8Chars(const Utf8Chars&) = delete;
    Utf8Chars& operator=(const Utf8Chars&) = delete;
    ~Utf8Chars() {
        if (chars_) env_->ReleaseStringUTFChars(string_, chars_);
    }

    explicit operator bool() const { return chars_ != nullptr; }
    const char* get() const { return chars_; }

private:
    JNIEnv* env_;
    jstring string_;
    const char* chars_;
};

// A virtual machine may lend a copy of an array. One that is only read need not be copied back.
enum class Access : jint { ReadWrite = 0, ReadOnly = JNI_ABORT };

// The elements of an array.
template <class Array, class Element, auto Get, auto Release>
class Pinned {
public:
    Pinned(JNIEnv* env, Array array, Access access = Access::ReadWrite)
        : env_(env), array_(array), access_(access) {
        if (!array || env->ExceptionCheck()) return;
        const auto length = static_cast<size_t>(env->GetArrayLength(array));
        if (Element* elements = (env->*Get)(array, nullptr)) elements_ = {elements, length};
    }
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;
    ~Pinned() {
        if (*this) (env_->*Release)(array_, elements_.data(), static_cast<jint>(access_));
    }

    explicit operator bool() const { return elements_.data() != nullptr; }
    std::span<Element> span() const { return elements_; }
    size_t size() const { return elements_.size(); }
    Element& operator[](size_t index) const { return elements_[index]; }

private:
    JNIEnv* env_;
    Array array_;
    Access access_;
    std::span<Element> elements_;
};

using PinnedInts = Pinned<jintArray, jint, &JNIEnv::GetIntArrayElements, &JNIEnv::ReleaseIntArrayElements>;
using PinnedLongs =
    Pinned<jlongArray, jlong, &JNIEnv::GetLongArrayElements, &JNIEnv::ReleaseLongArrayElements>;
using PinnedDoubles =
    Pinned<jdoubleArray, jdouble, &JNIEnv::GetDoubleArrayElements, &JNIEnv::ReleaseDoubleArrayElements>;

class PinnedBytes
    : public Pinned<jbyteArray, jbyte, &JNIEnv::GetByteArrayElements, &JNIEnv::ReleaseByteArrayElements> {
public:
    using Pinned::Pinned;

    std::span<uint8_t> bytes() const { return {reinterpret_cast<uint8_t*>(span().data()), size()}; }

    // Empty unless the range lies inside the array.
    ByteSpan slice(jint offset, jint length) const {
        if (offset < 0 || length < 0 || int64_t{offset} + length > std::ssize(*this)) return {};
        return bytes().subspan(offset, length);
    }

    ByteSpan from(jint offset) const {
        return offset < 0 ? ByteSpan() : slice(offset, std::ssize(*this) - offset);
    }
};

// An encoded image: a path, or a range of a byte array. A range that leaves its array is an empty image.
class Input {
public:
    Input(JNIEnv* env, jstring path) : path_(env, path), array_(env, nullptr) {}
    Input(JNIEnv* env, jbyteArray array, jint offset, jint length)
        : path_(env, nullptr), array_(env, array, Access::ReadOnly), bytes_(array_.slice(offset, length)) {}

    explicit operator bool() const { return path_ || array_; }
    const char* path() const { return path_.get(); }  // null for an array
    ByteSpan bytes() const { return bytes_; }
    int32_t size() const { return static_cast<int32_t>(bytes_.size()); }

    // As the native calls take a source: a path with the size 0, or bytes. Null for an empty image.
    const char* pathOrBytes() const {
        return bytes_.empty() ? path() : reinterpret_cast<const char*>(bytes_.data());
    }

private:
    Utf8Chars path_;
    PinnedBytes array_;
    ByteSpan bytes_;
};

}  // namespace korvo::jni
