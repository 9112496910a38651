// The handles that another thread may cancel, and the KvDecodeParam blocks that lead a cancel to them.
//
// A cancel looks its handle up here and acts on it while it holds the registry's lock; whatever frees a
// handle withdraws it first, under the same lock. So a cancel reaches a live handle or nothing, whatever the
// threads and the order of the calls. A cancel through a block never reads the block: the caller owns it and
// may write it at any time, activeHandle included.
#pragma once

#include <korvo/constants.h>
#include <korvo/kv_param.h>

#include <cstdint>
#include <mutex>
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
};

// Needed by the lookups below, and held for as long as what they found is used. It may be taken again by the
// thread that holds it.
[[nodiscard]] std::unique_lock<std::recursive_mutex> lockLiveHandles();

// False when memory runs out; the handle is then not listed and must not be handed out.
[[nodiscard]] bool enlistHandle(const void* handle, HandleKind kind, void* owner = nullptr);

// Lists a block of `bytes` as a NativeBuffer; false when memory runs out.
[[nodiscard]] bool enlistBuffer(void* buffer, size_t bytes);

// With the lock: the size of a listed NativeBuffer, or nothing.
std::optional<size_t> listedBufferSize(const void* buffer);

// Ends every listing of the address and every block's lead to it. Called before the handle is freed; false
// when it was not listed.
bool withdrawHandle(const void* handle);

// Withdraws the handle as withdrawHandle does, but only when it is listed as `kind`: false, and nothing done,
// for an address that is not, so that a second release of one handle, or the release of a handle of another
// kind, is refused before the handle is touched.
[[nodiscard]] bool withdrawListed(const void* handle, HandleKind kind);

// With the lock: the owner given when `handle` was listed as `kind` (else the handle itself), or null.
void* findListed(const void* handle, HandleKind kind);
template <class T>
T* findListed(const void* handle, HandleKind kind) {
    return static_cast<T*>(findListed(handle, kind));
}

// With the lock: the owner of the one handle of `kind` whose address ends in `lowWord`; null for none or
// more.
void* findListedByLowWord(uint32_t lowWord, HandleKind kind);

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
