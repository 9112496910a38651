/*
 * Publishes decode handles in a parameter block and keeps a linked list of the whole-image decodes
 * in progress. Publishing goes through store under one mutex, so type and handle change as a pair.
 * An ActiveDecode joins the list when built and leaves it when destroyed.
 */
#include "foundation/active_decode.h"

#include <utility>

namespace korvo {
namespace {

constinit std::mutex activeHandles;

void store(KvDecodeParam& param, ImageTypeCode type, void* handle) {
    param.imageType = static_cast<int32_t>(type);
    param.activeHandle = handle;
}

}  // namespace

std::unique_lock<std::mutex> lockActiveHandles() { return std::unique_lock(activeHandles); }

void publishHandle(KvDecodeParam& param, ImageTypeCode type, void* handle) {
    const auto lock = lockActiveHandles();
    store(param, type, handle);
}

void publishImageType(KvDecodeParam& param, ImageTypeCode type) {
    const auto lock = lockActiveHandles();
    // An unchanged type leaves the published handle in place.
    if (std::cmp_not_equal(param.imageType, type)) store(param, type, nullptr);
}

ActiveDecode::ActiveDecode(KvDecodeParam& param, ImageTypeCode type, void* handle)
    : param_(param), handle_(handle) {
    const auto lock = lockActiveHandles();
    store(param, type, handle);
    next_ = std::exchange(first_, this);
}

ActiveDecode::~ActiveDecode() {
    const auto lock = lockActiveHandles();
    param_.activeHandle = nullptr;
    // Walking the links themselves removes the head like any later entry. The loop relies on this
    // object being listed.
    ActiveDecode** link = &first_;
    while (*link != this) link = &(*link)->next_;
    *link = next_;
}

bool ActiveDecode::isRunning(const void* handle) {
    const ActiveDecode* decode = first_;
    while (decode && decode->handle_ != handle) decode = decode->next_;
    return decode != nullptr;
}

}  // namespace korvo
