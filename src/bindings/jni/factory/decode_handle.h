// The images that Java holds open between calls.
#pragma once

#include <jni.h>

#include "bindings/convenience/image_source.h"
#include "foundation/live_handles.h"

namespace korvo::jni {

// Java knows one by the address of its DecInfo. All that are alive are listed with the other live handles,
// because a cancel may race with the decode that destroys its handle, and because three methods are given
// only the low half of that address.
class DecodeHandle {
public:
    // For a source that opened. Null when memory runs out.
    static DecodeHandle* create(ImageSource source);
    static void destroy(DecodeHandle* handle);
    // Withdraws the handle that Java knows as `value` at once, waits for the calls that use it on other
    // threads, and destroys it: false when it is not live, when another thread ends it, or when a call
    // further out on this thread uses it.
    static bool end(jlong value);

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

// The live handle that one call uses: it stays alive until the call returns, and the calls of one handle
// take turns, since a DecInfo serves one thread at a time. A cancel reaches it meanwhile; a call that
// destroys it waits for the call that has its turn. Empty for a value that names no live handle, or more
// than one.
class HandleInUse {
public:
    explicit HandleInUse(jlong value);
    // For the methods that are given only the low half of the address.
    explicit HandleInUse(Pin::LowWord lowWord);
    HandleInUse(const HandleInUse&) = delete;
    HandleInUse& operator=(const HandleInUse&) = delete;

    explicit operator bool() const { return static_cast<bool>(pin_); }
    DecodeHandle* get() const { return pin_.get(); }
    DecodeHandle* operator->() const { return get(); }
    DecodeHandle& operator*() const { return *get(); }

    // Destroys the handle for a call that ends it: false when another thread is ending it already.
    bool destroy();

private:
    void takeTurn();

    PinOf<DecodeHandle> pin_;
};

inline Pin::LowWord lowWordOf(jint value) { return {static_cast<uint32_t>(value)}; }

// The handle of a call that consumes it: destroyed when the call returns.
class ConsumedHandle : public HandleInUse {
public:
    using HandleInUse::HandleInUse;
    ~ConsumedHandle() { destroy(); }
};

}  // namespace korvo::jni
