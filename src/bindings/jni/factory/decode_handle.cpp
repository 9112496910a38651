#include "bindings/jni/factory/decode_handle.h"

#include <mutex>

#include "bindings/jni/support/scoped.h"

namespace korvo::jni {
namespace {

constinit std::mutex liveMutex;
constinit DecodeHandle* firstLive = nullptr;

}  // namespace

DecodeHandle* DecodeHandle::create(ImageSource source) {
    auto* handle = new (std::nothrow) DecodeHandle(std::move(source));
    const std::lock_guard lock(liveMutex);
    if (handle) handle->next_ = std::exchange(firstLive, handle);
    return handle;
}

void DecodeHandle::destroy(DecodeHandle* handle) {
    const std::unique_ptr<DecodeHandle> doomed(handle);
    const std::lock_guard lock(liveMutex);
    DecodeHandle** link = &firstLive;
    while (*link != handle) link = &(*link)->next_;
    *link = handle->next_;
}

DecodeHandle* DecodeHandle::findLocked(jlong value, uint64_t mask) {
    DecodeHandle* found = nullptr;
    for (DecodeHandle* handle = firstLive; handle; handle = handle->next_) {
        const bool matches = (static_cast<uint64_t>(handle->value() ^ value) & mask) == 0;
        if (matches && std::exchange(found, handle)) return nullptr;
    }
    return found;
}

DecodeHandle* DecodeHandle::find(jlong value) {
    const std::lock_guard lock(liveMutex);
    return findLocked(value, UINT64_MAX);
}

DecodeHandle* DecodeHandle::findByLowWord(jint lowWord) {
    const std::lock_guard lock(liveMutex);
    return lowWord == 0 ? nullptr : findLocked(lowWord, UINT32_MAX);
}

void DecodeHandle::signal(jlong value, void (*cancel)(DecInfo&)) {
    const std::lock_guard lock(liveMutex);
    if (const DecodeHandle* handle = findLocked(value, UINT64_MAX)) cancel(handle->info());
}

jlong DecodeHandle::value() const { return toHandle(&info()); }

}  // namespace korvo::jni
