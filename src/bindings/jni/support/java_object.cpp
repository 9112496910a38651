/*
 * Looks up the fields of a Java object by name and reads or writes them through JNI. The field
 * accessors go through find, which yields null once an exception is pending, so after the first
 * missing field the later ones give zero or do nothing. Text on its way into a field passes
 * through newString, which repairs it before the virtual machine sees it.
 */
#include "bindings/jni/support/java_object.h"

#include <korvo/dng.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace korvo::jni {
namespace {

// The length of the sequence at the start of a NUL-terminated text; 0 when it is not valid. Modified UTF-8
// has none of four bytes.
int sequenceLength(const uint8_t* text) {
    // The terminating NUL fails this test, so a sequence cut short by the end of the text is
    // refused before any byte behind the NUL is read.
    const auto continues = [&](int index, uint8_t least = 0x80) {
        return text[index] >= least && text[index] <= 0xBF;
    };
    const uint8_t lead = text[0];
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return continues(1) ? 2 : 0;
    // After E0 the second byte starts at A0, since a lower one would spell a character that fits
    // in two bytes. Surrogates such as ED A0 80 pass, because modified UTF-8 writes characters
    // beyond U+FFFF as two of them.
    if (lead >= 0xE0 && lead <= 0xEF) return continues(1, lead == 0xE0 ? 0xA0 : 0x80) && continues(2) ? 3 : 0;
    return 0;
}

}  // namespace

jstring newString(JNIEnv* env, const char* text) {
    if (!text) return nullptr;
    // The zeroed last byte is never copied over, so the text stays terminated. A cut may split a
    // sequence: E2 82 left from E2 82 AC becomes two question marks in the loop.
    char copy[KORVO_DNG_TEXT_SIZE] = {};
    std::string_view(text).copy(copy, sizeof copy - 1);
    for (auto* next = reinterpret_cast<uint8_t*>(copy); *next;) {
        const int length = sequenceLength(next);
        if (length == 0) *next = '?';
        next += std::max(length, 1);
    }
    return env->NewStringUTF(copy);
}

JavaObject::JavaObject(JNIEnv* env, jobject object)
    : env_(env),
      object_(object),
      type_(localRef(env, object && !env->ExceptionCheck() ? env->GetObjectClass(object) : nullptr)) {}

jfieldID JavaObject::find(const char* name, const char* signature) const {
    return *this ? env_->GetFieldID(type_.get(), name, signature) : nullptr;
}

bool JavaObject::isInstanceOf(const char* className) const {
    const auto wanted = localRef(env_, *this ? env_->FindClass(className) : nullptr);
    return wanted && env_->IsInstanceOf(object_, wanted.get());
}

bool JavaObject::hasOptional(const char* name, const char* signature) const {
    if (!*this) return false;
    const bool found = has(name, signature);
    // Reached only when nothing was pending at entry, so this clears no exception but that of the
    // failed lookup.
    env_->ExceptionClear();
    return found;
}

jint JavaObject::getInt(const char* name) const {
    const jfieldID field = find(name, "I");
    return field ? env_->GetIntField(object_, field) : 0;
}

jlong JavaObject::getLong(const char* name) const {
    const jfieldID field = find(name, "J");
    return field ? env_->GetLongField(object_, field) : 0;
}

bool JavaObject::getBoolean(const char* name) const {
    const jfieldID field = find(name, "Z");
    return field && env_->GetBooleanField(object_, field);
}

LocalRef<jobject> JavaObject::getObject(const char* name, const char* signature) const {
    const jfieldID field = find(name, signature);
    return localRef(env_, field ? env_->GetObjectField(object_, field) : nullptr);
}

void JavaObject::setInt(const char* name, jint value) const {
    if (const jfieldID field = find(name, "I")) env_->SetIntField(object_, field, value);
}

void JavaObject::setLong(const char* name, jlong value) const {
    if (const jfieldID field = find(name, "J")) env_->SetLongField(object_, field, value);
}

void JavaObject::setBoolean(const char* name, bool value) const {
    if (const jfieldID field = find(name, "Z")) env_->SetBooleanField(object_, field, value);
}

// A null text or a failed allocation leaves the field as it was.
void JavaObject::setString(const char* name, const char* text) const {
    const jfieldID field = find(name, kStringSignature);
    const auto string = localRef(env_, field ? newString(env_, text) : nullptr);
    if (string) env_->SetObjectField(object_, field, string.get());
}

void JavaObject::setBytes(const char* name, ByteSpan bytes) const {
    const jfieldID field = find(name, kBytesSignature);
    const auto array = localRef(env_, field ? env_->NewByteArray(static_cast<jsize>(bytes.size())) : nullptr);
    if (!array) return;
    env_->SetObjectField(object_, field, array.get());
    copyInto(array.get(), bytes);
}

bool JavaObject::fillBytes(const char* name, ByteSpan bytes) const {
    const auto held = getObject(name, kBytesSignature);
    const auto array = static_cast<jbyteArray>(held.get());
    // std::cmp_less compares the signed Java length with the unsigned size by value, without a
    // wrapping conversion. An array longer than the bytes keeps its tail.
    if (!array || std::cmp_less(env_->GetArrayLength(array), bytes.size())) return false;
    copyInto(array, bytes);
    return true;
}

void JavaObject::copyInto(jbyteArray array, ByteSpan bytes) const {
    if (bytes.empty()) return;
    env_->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                             reinterpret_cast<const jbyte*>(bytes.data()));
}

}  // namespace korvo::jni
