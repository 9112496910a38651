#include "foundation/live_handles.h"

#include <algorithm>
#include <new>
#include <vector>

namespace korvo {
namespace {

struct Listing {
    const void* handle;
    HandleKind kind;
    void* owner;
    size_t bytes = 0;  // of a NativeBuffer

    // What a lookup finds.
    void* found() const { return owner ? owner : const_cast<void*>(handle); }
};

struct BlockLead {
    const KvDecodeParam* param;
    Lead lead;
};

// Few handles are alive at a time. The room made when the library loads is kept, so that listing a handle
// seldom allocates.
struct Registry {
    static constexpr size_t kRoom = 64;

    Registry() {
        try {
            listings.reserve(kRoom);
            leads.reserve(kRoom);
        } catch (const std::bad_alloc&) {  // then the room is made as it is needed
        }
    }

    std::recursive_mutex mutex;
    std::vector<Listing> listings;
    std::vector<BlockLead> leads;
};

// Never destroyed, since threads may cancel while static objects are destroyed; made in static storage, since
// the first use may be on a thread where memory has run out.
Registry& registry() {
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    static Registry* const instance = new (storage) Registry;
    return *instance;
}

[[maybe_unused]] const Registry& madeAtLoad = registry();

template <class T>
bool append(std::vector<T>& list, const T& item) {
    try {
        list.push_back(item);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void dropLead(std::vector<BlockLead>& leads, const KvDecodeParam& param) {
    std::erase_if(leads, [&](const BlockLead& entry) { return entry.param == &param; });
}

}  // namespace

std::unique_lock<std::recursive_mutex> lockLiveHandles() { return std::unique_lock(registry().mutex); }

bool enlistHandle(const void* handle, HandleKind kind, void* owner) {
    const auto lock = lockLiveHandles();
    return append(registry().listings, {handle, kind, owner});
}

bool enlistBuffer(void* buffer, size_t bytes) {
    const auto lock = lockLiveHandles();
    return append(registry().listings, {buffer, HandleKind::NativeBuffer, nullptr, bytes});
}

std::optional<size_t> listedBufferSize(const void* buffer) {
    const auto& listings = registry().listings;
    const auto found = std::ranges::find_if(listings, [&](const Listing& entry) {
        return entry.handle == buffer && entry.kind == HandleKind::NativeBuffer;
    });
    return found == listings.end() ? std::nullopt : std::optional(found->bytes);
}

bool withdrawHandle(const void* handle) {
    if (!handle) return false;
    const auto lock = lockLiveHandles();
    std::erase_if(registry().leads, [&](const BlockLead& entry) { return entry.lead.handle == handle; });
    return std::erase_if(registry().listings, [&](const Listing& entry) { return entry.handle == handle; }) !=
           0;
}

bool withdrawListed(const void* handle, HandleKind kind) {
    const auto lock = lockLiveHandles();
    return findListed(handle, kind) && withdrawHandle(handle);
}

void* findListed(const void* handle, HandleKind kind) {
    if (!handle) return nullptr;
    const auto& listings = registry().listings;
    const auto found = std::ranges::find_if(
        listings, [&](const Listing& entry) { return entry.handle == handle && entry.kind == kind; });
    return found == listings.end() ? nullptr : found->found();
}

void* findListedByLowWord(uint32_t lowWord, HandleKind kind) {
    const Listing* match = nullptr;
    for (const Listing& entry : registry().listings) {
        const auto address = reinterpret_cast<uintptr_t>(entry.handle);
        if (entry.kind != kind || static_cast<uint32_t>(address) != lowWord) continue;
        if (match) return nullptr;
        match = &entry;
    }
    return match ? match->found() : nullptr;
}

bool aimBlock(const KvDecodeParam& param, ImageTypeCode type, void* handle) {
    const auto lock = lockLiveHandles();
    auto& leads = registry().leads;
    dropLead(leads, param);
    return !handle || append(leads, {&param, {type, handle}});
}

// Under the lock throughout, since another thread may read the block's handle word to cancel through it.
bool leadTo(KvDecodeParam& param, ImageTypeCode type, void* handle) {
    const auto lock = lockLiveHandles();
    const bool led = aimBlock(param, type, handle);
    param.imageType = static_cast<int32_t>(type);
    param.activeHandle = led ? handle : nullptr;
    return led;
}

void renewBlock(KvDecodeParam& param, ImageTypeCode type) {
    const auto lock = lockLiveHandles();
    forgetBlock(param);
    param.imageType = static_cast<int32_t>(type);
}

void forgetBlock(const KvDecodeParam& param) {
    const auto lock = lockLiveHandles();
    dropLead(registry().leads, param);
}

Lead leadOf(const KvDecodeParam& param) {
    const auto& leads = registry().leads;
    const auto found =
        std::ranges::find_if(leads, [&](const BlockLead& entry) { return entry.param == &param; });
    return found == leads.end() ? Lead{KORVO_IMAGE_UNKNOWN, nullptr} : found->lead;
}

ActiveDecode::ActiveDecode(KvDecodeParam& param, ImageTypeCode type, void* handle)
    : param_(param), handle_(handle) {
    led_ = leadTo(param, type, handle);
}

ActiveDecode::ActiveDecode(KvDecodeParam& param, void* request, HandleKind kind)
    : param_(param), handle_(request) {
    const auto lock = lockLiveHandles();
    listed_ = enlistHandle(request, kind);
    led_ = listed_ && leadTo(param, KORVO_IMAGE_UNKNOWN, request);
}

ActiveDecode::~ActiveDecode() {
    const auto lock = lockLiveHandles();
    if (listed_) withdrawHandle(handle_);
    dropLead(registry().leads, param_);
    param_.activeHandle = nullptr;
}

}  // namespace korvo
