/*
 * Creates, links, cancels and releases DecInfo handles. newDecInfo gives a handle its source and
 * enters it in the registry of live handles, where entry points look up a handle passed to them
 * before using it. linkChild ties a child to its parent, and cancelDecInfo passes a cancellation
 * down those ties. releaseDecInfo takes the handle out of the registry and away from its parent
 * before it frees anything. A handle's jobMutex guards its child slots; where the registry's lock
 * is needed too, that one is taken first.
 */
#include "foundation/dec_info.h"

#include <algorithm>
#include <atomic>

#include "foundation/error.h"
#include "foundation/input_source.h"
#include "foundation/live_handles.h"
#include "foundation/threads.h"

namespace korvo {
namespace {

constexpr uint32_t kChecksPerReport = 3;

std::atomic<uint32_t> checksSinceReport = 0;

DecInfoPtr newDecInfo(InputPtr source, PixelFormat outputFormat, uint32_t options) {
    // The error set while opening the source is left as it is.
    if (!source) return nullptr;
    DecInfoPtr info(allocateRecord<DecInfo>().release());
    if (!info) return failWith(KORVO_ERROR_OUT_OF_MEMORY, nullptr);
    pthread_mutex_init(&info->jobMutex, nullptr);
    info->source = source.release();
    // From here a failure runs releaseDecInfo through DecInfoPtr, which destroys the mutex and
    // releases the source, so both must be in place before this step.
    if (!enlistHandle(info.get(), HandleKind::DecInfo)) return failWith(KORVO_ERROR_OUT_OF_MEMORY, nullptr);
    info->outputFormat = outputFormat;
    info->options = options;
    info->checkFn = ZIRUDEROR_CheckFn;
    info->lastResult = -1;
    return info;
}

void unlinkFromParent(DecInfo& child) {
    if (!child.parent) return;
    // A parent that was destroyed first, against the rule, is not touched; one that is being released is
    // still there while the registry's lock is held, since it is freed only once it is no longer listed.
    const auto live = lockLiveHandles();
    if (!isStillListed(child.parent, HandleKind::DecInfo)) return;
    const MutexLock lock(child.parent->jobMutex);
    // A child that found no free slot must not clear another's.
    std::replace(std::begin(child.parent->children), std::end(child.parent->children), &child,
                 static_cast<DecInfo*>(nullptr));
}

void releaseSource(InputIO* source) {
    if (source && source->type == KORVO_SOURCE_OWNED_MEMORY) std::free(source->source);
    // The InputIO itself is freed here only when ZIRUDEROR_Close_IO answers 0.
    if (!ZIRUDEROR_Close_IO(source)) std::free(source);
}

}  // namespace

int checkProgress(DecInfo* info, uint32_t rowsDone) {
    uint32_t outsideStatus;
    ZIRUDEROR_CheckExStatus(&outsideStatus);
    if (outsideStatus != 0) return 0;
    if (!info || !info->progress) return 1;

    // The count is shared by all handles. From zero, three checks raise it to 3 and the fourth
    // reports, then leaves it at 1, so reports come at checks 4, 7, 10 and so on. With 50 of 200
    // rows done the callback gets 25.
    if (checksSinceReport >= kChecksPerReport) {
        const KorvoProgress& progress = *info->progress;
        if (progress.report && info->outputHeight != 0 &&
            progress.report(progress.context, rowsDone * 100 / info->outputHeight) == 0) {
            // Leaves the count unreset, so the next check asks the callback again.
            return 0;
        }
        checksSinceReport = 0;
    }
    ++checksSinceReport;
    return 1;
}

bool isListedDecInfo(const DecInfo* info) {
    const auto lock = lockLiveHandles();
    return findListed(info, HandleKind::DecInfo) != nullptr;
}

void* formatStateAs(const DecInfo& info, HandleKind kind) {
    const auto lock = lockLiveHandles();
    return findListed(info.formatState, kind);
}

bool holdsListedFormatState(const DecInfo& info) {
    // Held across both lookups so that the registry cannot change between them. formatStateAs
    // locks again on the same thread, so the lock has to be re-entrant.
    const auto lock = lockLiveHandles();
    return formatStateAs(info, HandleKind::GifState) || formatStateAs(info, HandleKind::BmpState);
}

void releaseDecInfo(DecInfo* info) {
    // ZIRUDEROR_DestroyDecInfo has already withdrawn the handle, so this must accept one that is
    // no longer listed.
    withdrawHandle(info);
    // Has to come before any freeing: cancelDecInfo holds the parent's jobMutex while it works on
    // a child, and unlinking waits for that mutex.
    unlinkFromParent(*info);
    std::free(info->progress);
    releaseSource(info->source);
    std::free(info->regionMapCell);
    // The count is capped at the array's length, so a larger one cannot lead past its end.
    for (int i = 0; i < std::min<int>(info->midpointCount, KORVO_MAX_MIDPOINTS); ++i)
        std::free(info->midpoints[i]);
    std::free(info->splitJobStart);
    std::free(info->rdJobList);
    std::free(info->agifBuffer2);
    std::free(info->agifBuffer1);
    pthread_mutex_destroy(&info->jobMutex);
    std::free(info);
}

DecInfoPtr duplicateDecInfo(const DecInfo& info) {
    return newDecInfo(reopenSource(*info.source), info.outputFormat, info.options);
}

void linkChild(DecInfo& parent, DecInfo& child) {
    const MutexLock lock(parent.jobMutex);
    child.parent = &parent;
    // Under the parent's lock no cancellation slips through: one that came earlier is copied here,
    // and a later one finds the child in its slot.
    if (isCancelled(parent)) storeStatus(child, KORVO_STATUS_CANCELLED);
    DecInfo** slot = std::find(std::begin(parent.children), std::end(parent.children), nullptr);
    // With all slots taken the child keeps its parent pointer, but cancelDecInfo does not reach it
    // from there.
    if (slot == std::end(parent.children)) return;
    *slot = &child;
    child.childSlot = static_cast<uint32_t>(slot - parent.children);
    ++parent.childCount;
}

// Locks are taken from parent to child only.
void cancelDecInfo(DecInfo& info) {
    const MutexLock lock(info.jobMutex);
    storeStatus(info, KORVO_STATUS_CANCELLED);
    for (DecInfo* child : info.children) {
        if (child) cancelDecInfo(*child);
    }
}

}  // namespace korvo

using namespace korvo;

DecInfo* ZIRUDEROR_CreateDecInfo(InputSourceType sourceType, const void* pathOrBuffer, int32_t size,
                                 PixelFormat outputFormat, uint32_t options) {
    // Cleared first, so that after a null result the cell speaks of this call.
    setError(KORVO_ERROR_NONE);
    InputPtr source(ZIRUDEROR_Open_IO(sourceType, pathOrBuffer, size));
    return newDecInfo(std::move(source), outputFormat, options).release();
}

DecInfo* ZIRUDEROR_CreateDecInfoWithStream(void* context, int32_t size, KorvoStreamCallback read,
                                           KorvoStreamCallback skip, KorvoStreamCallback rewind,
                                           PixelFormat outputFormat, uint32_t options) {
    setError(KORVO_ERROR_NONE);
    InputPtr source(ZIRUDEROR_Open_Stream(context, read, skip, rewind, size));
    return newDecInfo(std::move(source), outputFormat, options).release();
}

int ZIRUDEROR_DestroyDecInfo(DecInfo* info) {
    // A handle destroyed already, or never made here, is refused before it is touched.
    if (!withdrawListed(info, HandleKind::DecInfo)) return failWith(KORVO_ERROR_NULL_ARGUMENT, 0);
    setError(KORVO_ERROR_NONE);
    releaseDecInfo(info);
    return 1;
}

int ZIRUDEROR_DestroyInputBuffer(DecInfo* info) {
    // After the calls on other threads that read it; refused in a callback of one on this thread.
    const Hidden alone(info, HandleKind::DecInfo);
    InputIO* io = alone ? info->source : nullptr;
    if (!io || io->type != KORVO_SOURCE_MEMORY || !io->source) return 0;
    // The buffer must come from malloc. Clearing the pointer makes a second call answer 0.
    std::free(std::exchange(io->source, nullptr));
    return 1;
}

int ZIRUDEROR_SetDecOption(DecInfo* info, uint32_t options) {
    if (!isListedDecInfo(info)) return 0;
    info->options = options;
    return 1;
}

int ZIRUDEROR_SetDecMode(DecInfo* info, int32_t mode) {
    if (!isListedDecInfo(info)) return 0;
    info->decodeMode = std::clamp<int32_t>(mode, 0, KORVO_MAX_DECODE_MODE);
    return 1;
}

int ZIRUDEROR_CheckFn(DecInfo* info, uint32_t rowsDone) {
    // An unlisted handle becomes null, which still lets the outside status stop the decode but
    // skips the progress report.
    return checkProgress(isListedDecInfo(info) ? info : nullptr, rowsDone);
}

int ZIRUDEROR_ZoomCheckFn() { return 1; }
