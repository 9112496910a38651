#include "bindings/jni/factory/decode_handle.h"

#include "bindings/jni/support/scoped.h"
#include "foundation/live_handles.h"

namespace korvo::jni {
namespace {

// With the registry's lock.
DecodeHandle* findLocked(jlong value) {
    auto* handle = findListed<DecodeHandle>(fromHandle(value), HandleKind::JavaHandle);
    return handle && handle->value() == value ? handle : nullptr;
}

}  // namespace

DecodeHandle* DecodeHandle::create(ImageSource source) {
    auto* handle = new (std::nothrow) DecodeHandle(std::move(source));
    if (handle && !enlistHandle(&handle->info(), HandleKind::JavaHandle, handle)) {
        delete handle;
        return nullptr;
    }
    return handle;
}

void DecodeHandle::destroy(DecodeHandle* handle) {
    withdrawHandle(&handle->info());
    delete handle;
}

DecodeHandle* DecodeHandle::find(jlong value) {
    const auto lock = lockLiveHandles();
    return findLocked(value);
}

DecodeHandle* DecodeHandle::findByLowWord(jint lowWord) {
    const auto lock = lockLiveHandles();
    if (lowWord == 0) return nullptr;
    return static_cast<DecodeHandle*>(
        findListedByLowWord(static_cast<uint32_t>(lowWord), HandleKind::JavaHandle));
}

void DecodeHandle::signal(jlong value, void (*cancel)(DecInfo&)) {
    const auto lock = lockLiveHandles();
    if (const DecodeHandle* handle = findLocked(value)) cancel(handle->info());
}

jlong DecodeHandle::value() const { return toHandle(&info()); }

}  // namespace korvo::jni
