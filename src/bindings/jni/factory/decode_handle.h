// The images that Java holds open between calls.
#pragma once

#include <jni.h>

#include "bindings/convenience/image_source.h"

namespace korvo::jni {

// Java knows one by the address of its DecInfo. All that are alive are listed with the other live handles,
// because a cancel may race with the decode that destroys its handle, and because three methods are given
// only the low half of that address.
class DecodeHandle {
public:
    // For a source that opened. Null when memory runs out.
    static DecodeHandle* create(ImageSource source);
    static void destroy(DecodeHandle* handle);

    // Null for a value that names no live handle, or more than one.
    static DecodeHandle* find(jlong value);
    static DecodeHandle* findByLowWord(jint lowWord);

    // From any thread: runs `cancel` on a handle that is alive, and stays so meanwhile.
    static void signal(jlong value, void (*cancel)(DecInfo&));

    jlong value() const;
    ImageSource& source() { return source_; }
    DecInfo& info() const { return source_.info(); }
    bool isJpeg() const { return source_.type() == KORVO_IMAGE_JPEG; }

private:
    explicit DecodeHandle(ImageSource source) : source_(std::move(source)) {}

    ImageSource source_;
};

using OwnedHandle = Owned<DecodeHandle, DecodeHandle::destroy>;

}  // namespace korvo::jni
