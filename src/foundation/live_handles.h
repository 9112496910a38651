// The handles that another thread may cancel, and the KvDecodeParam blocks that lead a cancel to them.
//
// A cancel looks its handle up here and acts on it while it holds the registry's lock; whatever frees a
// handle withdraws it first, under the same lock. So a cancel reaches a live handle or nothing, whatever the
// threads and the order of the calls. A call that uses a handle for longer than a lookup pins it instead, and
// the release waits for the pins. A cancel through a block never reads the block: the caller owns it and
// may write it at any time, activeHandle included.
#pragma once

#include <korvo/constants.h>
#include <korvo/kv_param.h>

#include <cstdint>
#include <optional>

namespace korvo {

enum class HandleKind : uint8_t {
    DecInfo,       // every DecInfo, from its creation until it is destroyed
    RegionHandle,  // a KvRegionHandle
    DngRequest,    // the decInfo of a whole DNG decode, while that runs
    DngDecoder,    // the KorvoDngDecoder of a DNG region instance
    JavaHandle,    // what Java holds as a decode handle, known by the address of its DecInfo
    JavaPngIndex,  // a PngTileIndex that Java holds as a region decoder
    JavaExif,      // an ExifInfo that an option object holds for the encoders
    NativeBuffer,  // a block of pixels that Java holds until it recycles it, known with its size
    GifState,      // a GIFDecoderInfo, which a DecInfo's formatState may hold
    BmpState,      // a BMPDecoderInfo, likewise
};

// Needed by the lookups below that act while they hold it, as a cancel does. It may be taken again by the
// thread that holds it.
class LiveHandlesLock {
public:
    LiveHandlesLock();
    LiveHandlesLock(const LiveHandlesLock&) = delete;
    LiveHandlesLock& operator=(const LiveHandlesLock&) = delete;
    ~LiveHandlesLock() { unlock(); }

    void unlock();

private:
    bool held_ = true;
};

[[nodiscard]] LiveHandlesLock lockLiveHandles();

// A handle that a call found listed, kept alive until the call lets go of it; a cancel reaches it while it
// is in use. A release of the handle on another thread withdraws it at once, so that later lookups, cancels
// included, find nothing but on the threads that have it pinned, and then waits until every pin of it has
// gone. A pin lives on the stack of the thread that took it.
class Pin {
public:
    struct LowWord {
        uint32_t value;
    };

    // Empty when nothing live is listed so.
    Pin(const void* handle, HandleKind kind);
    // The one handle of `kind` whose address ends in the word; empty for none or more.
    Pin(LowWord lowWord, HandleKind kind);
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;
    ~Pin() { reset(); }

    explicit operator bool() const { return found_ != nullptr; }
    // The owner given when the handle was listed, else the handle itself.
    void* found() const { return found_; }

    // For a handle whose calls take turns: waits until no call on another thread has its turn, and takes
    // it. False, with the pin let go, when the handle is released meanwhile.
    [[nodiscard]] bool takeTurn();

    // Withdraws the handle as a release does, and lets go: true when the caller is now to free it; false
    // when another thread released it first and frees it, or when this thread still uses it further out.
    [[nodiscard]] bool release();

    void reset();

private:
    void pin(const void* listing);

    void* found_ = nullptr;
    uint64_t serial_ = 0;
    bool turn_ = false;
    Pin* outer_ = nullptr;  // the pin that this thread took before, still held

    friend struct PinsOfThisThread;
    friend class Hidden;
};

template <class T>
class PinOf : public Pin {
public:
    using Pin::Pin;
    T* get() const { return static_cast<T*>(found()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
};

// For a call that releases a part of a listed handle that its users read: hides the handle from the lookups
// of other threads, as a release does, and waits for their pins to go; the handle is found again once this
// ends. One that another thread is hiding is hidden after it. Empty when nothing live is listed so, when a
// release withdraws it meanwhile, or when this thread has it pinned, as from a callback of a call that uses
// it: that call keeps the part.
class Hidden {
public:
    Hidden(const void* handle, HandleKind kind);
    Hidden(const Hidden&) = delete;
    Hidden& operator=(const Hidden&) = delete;
    ~Hidden();

    explicit operator bool() const { return hides_; }

private:
    Pin pin_;  // by which this thread goes on finding it
    bool hides_ = false;
};

// False when memory runs out; the handle is then not listed and must not be handed out.
[[nodiscard]] bool enlistHandle(const void* handle, HandleKind kind, void* owner = nullptr);

// Lists a block of `bytes` as a NativeBuffer; false when memory runs out.
[[nodiscard]] bool enlistBuffer(void* buffer, size_t bytes);

// The size of a listed NativeBuffer, or nothing; found also on a thread that has it pinned.
std::optional<size_t> listedBufferSize(const void* buffer);

// Ends every listing of the address and every block's lead to it, and waits until the pins that other
// threads hold on it have gone, letting go of the registry's lock meanwhile. Called before the handle is
// freed; false when it was not listed, or when another thread's release of it was under way: that one frees
// it, and this answers once it has withdrawn it.
bool withdrawHandle(const void* handle);

// Withdraws the handle as withdrawHandle does, but only when it is listed as `kind`: false, and nothing done,
// for an address that is not, so that a second release of one handle, or the release of a handle of another
// kind, is refused before the handle is touched. Refused too while this thread holds a pin on it, as from a
// callback of a call that uses it: the handle stays usable. A release during another thread's waits for it
// to end, and answers false.
[[nodiscard]] bool withdrawListed(const void* handle, HandleKind kind);

// With the lock: whether the handle is listed as `kind`, even while a release waits for its pins.
bool isStillListed(const void* handle, HandleKind kind);

// Whether this thread holds a pin on the handle listed as `kind`: a call further out uses it.
bool usedOnThisThread(const void* handle, HandleKind kind);

// With the lock: the owner given when `handle` was listed as `kind` (else the handle itself), or null. What
// it finds may be used only while the lock is held; a Pin keeps it longer.
void* findListed(const void* handle, HandleKind kind);
template <class T>
T* findListed(const void* handle, HandleKind kind) {
    return static_cast<T*>(findListed(handle, kind));
}

// Makes the block lead cancels to `handle`, an image of `type` (null: to nothing), and writes both into the
// block for its caller. False when memory runs out: the block then leads nowhere.
[[nodiscard]] bool leadTo(KvDecodeParam& param, ImageTypeCode type, void* handle);

// The same without writing the block, for calls that only read it.
[[nodiscard]] bool aimBlock(const KvDecodeParam& param, ImageTypeCode type, void* handle);

// What every call that is given a block does first, before anything can fail: the block leads nowhere, and
// says that it is about an image of `type`. Its activeHandle is left as the caller wrote it.
void renewBlock(KvDecodeParam& param, ImageTypeCode type);

// For a block that ends while the handle it leads to lives on.
void forgetBlock(const KvDecodeParam& param);

struct Lead {
    ImageTypeCode type;
    void* handle;
};

// With the lock: where a cancel through the block goes; a null handle when nowhere.
Lead leadOf(const KvDecodeParam& param);

// Leads the block to the record of a whole-image decode for as long as that runs, and lists the record when
// it is of a kind that is not listed already.
class ActiveDecode {
public:
    ActiveDecode(KvDecodeParam& param, ImageTypeCode type, void* handle);
    ActiveDecode(KvDecodeParam& param, void* request, HandleKind kind);
    ActiveDecode(const ActiveDecode&) = delete;
    ActiveDecode& operator=(const ActiveDecode&) = delete;
    ~ActiveDecode();

    // False when memory ran out, and the decode could not have been cancelled.
    explicit operator bool() const { return led_; }

private:
    KvDecodeParam& param_;
    const void* handle_;
    bool listed_ = false;
    bool led_ = false;
};

}  // namespace korvo
