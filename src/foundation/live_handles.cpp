#include "foundation/live_handles.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace korvo {
namespace {

struct Listing {
    const void* handle;
    HandleKind kind;
    void* owner;
    size_t bytes = 0;  // of a NativeBuffer
    uint64_t serial = 0;
    uint32_t pins = 0;
    bool withdrawn = false;  // a release is waiting for the pins to go; lookups pass it over
    bool hidden = false;     // so, for as long as a part of it is released
    bool turnTaken = false;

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

    std::mutex mutex;
    std::condition_variable pinsChanged;  // a pin or a turn went, or a handle was withdrawn
    std::vector<Listing> listings;
    std::vector<BlockLead> leads;
    uint64_t lastSerial = 0;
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

// The depth to which this thread holds the registry's lock.
thread_local int lockDepth = 0;

// The pins that this thread holds, innermost first.
struct PinsOfThisThread {
    static thread_local Pin* innermost;

    static uint32_t on(uint64_t serial) {
        uint32_t count = 0;
        for (const Pin* pin = innermost; pin; pin = pin->outer_) count += pin->serial_ == serial;
        return count;
    }
    static bool haveTurn(uint64_t serial) {
        for (const Pin* pin = innermost; pin; pin = pin->outer_)
            if (pin->serial_ == serial && pin->turn_) return true;
        return false;
    }
    static void unlink(const Pin* pin) {
        for (Pin** link = &innermost; *link; link = &(*link)->outer_) {
            if (*link == pin) {
                *link = pin->outer_;
                return;
            }
        }
    }
};

thread_local Pin* PinsOfThisThread::innermost = nullptr;

namespace {

// Waits for the pins or the turns to change, with every level of this thread's hold on the lock let go
// meanwhile, so that the threads that hold the pins can reach the registry.
void waitForPins() {
    std::unique_lock lock(registry().mutex, std::adopt_lock);
    const int depth = std::exchange(lockDepth, 0);
    registry().pinsChanged.wait(lock);
    lockDepth = depth;
    lock.release();
}

Listing* bySerial(uint64_t serial) {
    auto& listings = registry().listings;
    const auto found =
        std::ranges::find_if(listings, [&](const Listing& entry) { return entry.serial == serial; });
    return found == listings.end() ? nullptr : &*found;
}

// A handle that a release has withdrawn is still found by the thread that has it pinned, so that the calls
// that a call makes on its own handle go on working while the release waits for it.
Listing* visible(const void* handle, HandleKind kind) {
    if (!handle) return nullptr;
    auto& listings = registry().listings;
    const auto found = std::ranges::find_if(listings, [&](const Listing& entry) {
        return entry.handle == handle && entry.kind == kind &&
               ((!entry.withdrawn && !entry.hidden) || PinsOfThisThread::on(entry.serial) != 0);
    });
    return found == listings.end() ? nullptr : &*found;
}

// The pins on every listing of the address, and those of them that this thread holds.
struct PinCount {
    uint32_t all = 0, own = 0;
};

PinCount pinsOn(const void* handle) {
    PinCount count;
    for (const Listing& entry : registry().listings) {
        if (entry.handle != handle) continue;
        count.all += entry.pins;
        count.own += PinsOfThisThread::on(entry.serial);
    }
    return count;
}

// With the lock: waits until the releases of the address that other threads have begun have ended, when
// there are any; true when there were.
bool waitForOtherReleases(const void* handle) {
    uint64_t newest = 0;
    for (const Listing& entry : registry().listings) {
        if (entry.handle == handle && entry.withdrawn) newest = std::max(newest, entry.serial);
    }
    if (newest == 0) return false;
    const auto underway = [&] {
        return std::ranges::any_of(registry().listings, [&](const Listing& entry) {
            return entry.handle == handle && entry.withdrawn && entry.serial <= newest;
        });
    };
    // A thread that uses the handle would keep that release waiting for it.
    if (pinsOn(handle).own == 0) {
        while (underway()) waitForPins();
    }
    return true;
}

// With the lock: withdraws every listing of the address and waits for the other threads' pins on it to go.
// False, once that release is over, when another thread is releasing the handle already: only one of two
// releases frees it.
bool withdrawAndWait(const void* handle) {
    if (waitForOtherReleases(handle)) return false;
    auto& listings = registry().listings;
    bool listed = false;
    for (Listing& entry : listings) {
        if (entry.handle != handle) continue;
        listed = true;
        entry.withdrawn = true;
    }
    std::erase_if(registry().leads, [&](const BlockLead& entry) { return entry.lead.handle == handle; });
    if (!listed) return false;
    registry().pinsChanged.notify_all();  // a call waiting for its turn gives up
    while (true) {
        const PinCount count = pinsOn(handle);
        if (count.all == count.own) break;
        waitForPins();
    }
    std::erase_if(listings, [&](const Listing& entry) { return entry.handle == handle && entry.withdrawn; });
    registry().pinsChanged.notify_all();  // a second release waiting for this one answers
    return true;
}

// With the lock: the listing of the handle as `kind` that no release has withdrawn, hidden or not.
Listing* listedAs(const void* handle, HandleKind kind) {
    auto& listings = registry().listings;
    const auto found = std::ranges::find_if(listings, [&](const Listing& entry) {
        return entry.handle == handle && entry.kind == kind && !entry.withdrawn;
    });
    return found == listings.end() ? nullptr : &*found;
}

}  // namespace

LiveHandlesLock::LiveHandlesLock() {
    if (lockDepth++ == 0) registry().mutex.lock();
}

void LiveHandlesLock::unlock() {
    if (!std::exchange(held_, false)) return;
    if (--lockDepth == 0) registry().mutex.unlock();
}

LiveHandlesLock lockLiveHandles() { return {}; }

Pin::Pin(const void* handle, HandleKind kind) {
    const auto lock = lockLiveHandles();
    pin(visible(handle, kind));
}

Pin::Pin(LowWord lowWord, HandleKind kind) {
    const auto lock = lockLiveHandles();
    const Listing* match = nullptr;
    for (const Listing& entry : registry().listings) {
        const auto address = reinterpret_cast<uintptr_t>(entry.handle);
        if (entry.kind != kind || entry.withdrawn || static_cast<uint32_t>(address) != lowWord.value)
            continue;
        if (match) return;
        match = &entry;
    }
    pin(match);
}

void Pin::pin(const void* found) {
    auto* listing = static_cast<Listing*>(const_cast<void*>(found));
    if (!listing) return;
    ++listing->pins;
    found_ = listing->found();
    serial_ = listing->serial;
    outer_ = PinsOfThisThread::innermost;
    PinsOfThisThread::innermost = this;
}

bool Pin::takeTurn() {
    if (!found_) return false;
    const auto lock = lockLiveHandles();
    if (PinsOfThisThread::haveTurn(serial_)) return true;  // further out, on this thread
    while (true) {
        Listing* listing = bySerial(serial_);
        if (!listing || listing->withdrawn) break;
        if (!listing->turnTaken) {
            listing->turnTaken = turn_ = true;
            return true;
        }
        waitForPins();
    }
    reset();
    return false;
}

bool Pin::release() {
    if (!found_) return false;
    const auto lock = lockLiveHandles();
    Listing* listing = bySerial(serial_);
    const void* handle = listing && !listing->withdrawn ? listing->handle : nullptr;
    reset();
    if (!handle || pinsOn(handle).own != 0) return false;
    return withdrawAndWait(handle);
}

void Pin::reset() {
    if (!found_) return;
    const auto lock = lockLiveHandles();
    if (Listing* listing = bySerial(serial_)) {
        --listing->pins;
        if (turn_) listing->turnTaken = false;
    }
    registry().pinsChanged.notify_all();
    PinsOfThisThread::unlink(this);
    found_ = nullptr;
    serial_ = 0;
    turn_ = false;
}

bool enlistHandle(const void* handle, HandleKind kind, void* owner) {
    const auto lock = lockLiveHandles();
    return append(registry().listings, {handle, kind, owner, 0, ++registry().lastSerial});
}

bool enlistBuffer(void* buffer, size_t bytes) {
    const auto lock = lockLiveHandles();
    return append(registry().listings,
                  {buffer, HandleKind::NativeBuffer, nullptr, bytes, ++registry().lastSerial});
}

std::optional<size_t> listedBufferSize(const void* buffer) {
    const auto lock = lockLiveHandles();
    const Listing* listing = visible(buffer, HandleKind::NativeBuffer);
    return listing ? std::optional(listing->bytes) : std::nullopt;
}

bool withdrawHandle(const void* handle) {
    if (!handle) return false;
    const auto lock = lockLiveHandles();
    return withdrawAndWait(handle);
}

bool withdrawListed(const void* handle, HandleKind kind) {
    if (!handle) return false;
    const auto lock = lockLiveHandles();
    // Hidden or withdrawn: a release waits for the thread that hides it, as for any that has it pinned, and
    // for another release, to answer that that one frees it.
    return isStillListed(handle, kind) && pinsOn(handle).own == 0 && withdrawAndWait(handle);
}

bool isStillListed(const void* handle, HandleKind kind) {
    return handle && std::ranges::any_of(registry().listings, [&](const Listing& entry) {
               return entry.handle == handle && entry.kind == kind;
           });
}

bool usedOnThisThread(const void* handle, HandleKind kind) {
    const auto lock = lockLiveHandles();
    return std::ranges::any_of(registry().listings, [&](const Listing& entry) {
        return handle && entry.handle == handle && entry.kind == kind && PinsOfThisThread::on(entry.serial);
    });
}

Hidden::Hidden(const void* handle, HandleKind kind) : pin_(nullptr, kind) {
    const auto lock = lockLiveHandles();
    Listing* listing = listedAs(handle, kind);
    // From inside a call that uses the handle, as from one of its callbacks, the part stays.
    if (!listing || PinsOfThisThread::on(listing->serial) != 0) return;
    const uint64_t serial = listing->serial;
    while (listing->hidden) {  // another thread's part release, which this one follows
        waitForPins();
        listing = bySerial(serial);
        if (!listing || listing->withdrawn) return;
    }
    pin_.pin(listing);
    listing->hidden = hides_ = true;
    for (listing = bySerial(serial); listing && listing->pins != PinsOfThisThread::on(serial);
         listing = bySerial(serial)) {
        waitForPins();
    }
}

Hidden::~Hidden() {
    if (!hides_) return;
    const auto lock = lockLiveHandles();
    if (Listing* listing = bySerial(pin_.serial_)) listing->hidden = false;
    registry().pinsChanged.notify_all();
}

void* findListed(const void* handle, HandleKind kind) {
    const Listing* listing = visible(handle, kind);
    return listing ? listing->found() : nullptr;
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
