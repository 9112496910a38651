/*
 * Keeps a registry entry for each image that Java holds open, and resolves the numbers that Java
 * passes back through it instead of trusting them as pointers. Creating enlists a handle, and
 * ending withdraws it before its memory goes. Calls in between pin the handle and take turns on
 * it, while a cancel needs just the registry's lock.
 */
#include "bindings/jni/factory/decode_handle.h"

#include "bindings/jni/support/scoped.h"
#include "foundation/live_handles.h"

namespace korvo::jni {
namespace {

// With the registry's lock.
DecodeHandle* findLocked(jlong value) {
    auto* handle = findListed<DecodeHandle>(fromHandle(value), HandleKind::JavaHandle);
    // Where pointers have 32 bits, the conversion drops the upper half of the value, so the whole
    // number is compared again.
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
    // Withdrawn before the delete, so that no lookup can return an object that is already gone.
    withdrawHandle(&handle->info());
    delete handle;
}

bool DecodeHandle::end(jlong value) {
    DecodeHandle* handle = nullptr;
    {
        const auto lock = lockLiveHandles();
        handle = findLocked(value);
        if (!handle || !withdrawListed(fromHandle(value), HandleKind::JavaHandle)) return false;
    }
    destroy(handle);
    return true;
}

void DecodeHandle::signal(jlong value, void (*cancel)(DecInfo&)) {
    // Held while `cancel` runs, which is what keeps the handle alive without a pin or a turn.
    const auto lock = lockLiveHandles();
    if (const DecodeHandle* handle = findLocked(value)) cancel(handle->info());
}

jlong DecodeHandle::value() const { return toHandle(&info()); }

HandleInUse::HandleInUse(jlong value) : pin_(fromHandle(value), HandleKind::JavaHandle) {
    if (pin_ && pin_->value() != value) pin_.reset();
    takeTurn();
}

HandleInUse::HandleInUse(Pin::LowWord lowWord) : pin_(lowWord, HandleKind::JavaHandle) {
    if (lowWord.value == 0) pin_.reset();
    takeTurn();
}

void HandleInUse::takeTurn() {
    if (pin_) (void)pin_.takeTurn();  // which lets go of a handle that ends meanwhile
}

bool HandleInUse::destroy() {
    // Fetched first, because the pin no longer leads to the handle once it is released.
    DecodeHandle* handle = pin_.get();
    if (!pin_.release()) return false;
    DecodeHandle::destroy(handle);
    return true;
}

}  // namespace korvo::jni
