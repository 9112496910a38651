// Owning a DecInfo, and the links through which a cancellation reaches the handles that work for it.
#pragma once

#include <korvo/dec_info.h>

#include "foundation/live_handles.h"
#include "foundation/owning.h"

namespace korvo {

// ZIRUDEROR_DestroyDecInfo without the reset of gZIRUDEROR_Error, so that a failure's reason survives it.
void releaseDecInfo(DecInfo* info);

// Whether `info` is a DecInfo made by this library and not yet destroyed.
bool isListedDecInfo(const DecInfo* info);

// A live DecInfo, pinned for as long as the call that uses it runs: a release of it from inside that call, as
// from one of its callbacks, is refused, and one on another thread waits for the call. Empty for a handle
// that is not live. Every call that reads a handle's state beyond its entry holds one.
class DecInfoInUse : public PinOf<DecInfo> {
public:
    explicit DecInfoInUse(const DecInfo* info) : PinOf(info, HandleKind::DecInfo) {}
};

// The handle's formatState when the decoder of a format listed it as its own, of `kind`; else null. The
// decoders of the other formats keep their state in the same field.
void* formatStateAs(const DecInfo& info, HandleKind kind);
// Whether the handle's formatState is a GIF's or a BMP's.
bool holdsListedFormatState(const DecInfo& info);

// ZIRUDEROR_CheckFn without the lookup, for the decoders that ask it between rows of their own live handle.
int checkProgress(DecInfo* info, uint32_t rowsDone);

using DecInfoPtr = Owned<DecInfo, releaseDecInfo>;

// A new, unlinked handle over reopenSource(*info.source), with the format and options of `info`.
DecInfoPtr duplicateDecInfo(const DecInfo& info);

// Registers `child` in the first free slot, from any thread; it unlinks itself when it is destroyed, which
// must be before its parent is. The child of a cancelled parent starts cancelled.
void linkChild(DecInfo& parent, DecInfo& child);

// Cancels the handle and its children, from any thread.
void cancelDecInfo(DecInfo& info);

// The status is written by other threads, so it is touched through these alone.
inline uint32_t loadStatus(const DecInfo& info) { return __atomic_load_n(&info.status, __ATOMIC_RELAXED); }
inline void storeStatus(DecInfo& info, uint32_t status) {
    __atomic_store_n(&info.status, status, __ATOMIC_RELAXED);
}
inline bool isCancelled(const DecInfo& info) { return loadStatus(info) == KORVO_STATUS_CANCELLED; }

}  // namespace korvo
