/*
 * Keeps a table of numbered decode handles, each a record that describes an input and can hold the
 * DecInfo that decodes it. rav_dec_handle_open fills the record, opens a path's file and creates
 * the DecInfo. setUp later copies the record's source into that DecInfo, and probeOnce stores in
 * the record what the parser finds. Record and DecInfo share one open file, so
 * rav_dec_handle_close closes it once, then releases the DecInfo and last the slot.
 */
#include <korvo/dec_handle.h>

#include <korvo/os.h>
#include <korvo/probe.h>

#include <algorithm>
#include <cstring>

#include "foundation/dec_info.h"
#include "foundation/input_source.h"
#include "foundation/live_handles.h"
#include "foundation/regular_file.h"

using namespace korvo;

namespace {

constexpr int kNoHandle = 0;

// Indexed by handle; slot 0 stays empty.
DecHandle* DecHandleTable[KORVO_MAX_DEC_HANDLE + 1];

bool isHandle(int handle) { return handle >= 1 && handle <= KORVO_MAX_DEC_HANDLE; }

DecInfo* heldDecInfo(const DecHandle* record) {
    return record && record->holder ? record->holder->heldDecInfo : nullptr;
}

bool openFile(DecHandle& record) {
    record.file = openKeptFile(static_cast<const char*>(record.source));
    if (!record.file) return false;
    // A size given by the caller is kept, and only zero has the file measured.
    if (record.size != 0) return true;
    const auto size = measureFile(record.file);
    record.size = size.value_or(0);
    return size.has_value();
}

// Points the DecInfo's source at what the record describes. The two then share the record's open file.
void setUp(const DecHandle& record, DecInfo& info, PixelFormat outputFormat, uint32_t options) {
    InputIO& io = *info.source;
    const bool hasPath = record.sourceType == KORVO_SOURCE_PATH && record.source;
    // The assignment below overwrites the whole InputIO, so the path copy of an earlier setUp must
    // be freed first or its pointer is lost.
    std::free(io.pathCopy);
    // The size is capped for its signed field: 3,000,000,000 becomes 2,147,483,647.
    io = {.type = record.sourceType,
          .source = record.source,
          .file = record.file,
          .size = static_cast<int32_t>(std::min<uint32_t>(record.size, INT32_MAX)),
          .blockSize = KORVO_STREAM_BLOCK_SIZE,
          .read = record.read,
          .skip = record.skip,
          .rewind = record.rewind,
          .pathCopy = hasPath ? strdup(static_cast<const char*>(record.source)) : nullptr};
    info.options = options;
    info.outputFormat = outputFormat;
}

// setUp fills in blockSize, so a nonzero value marks a source that has been through it.
bool isSetUp(const DecInfo& info) { return info.source->blockSize != 0; }

void probeOnce(DecHandle& record, DecInfo& info) {
    // Only a recognised type is remembered. After a probe that ended in KORVO_IMAGE_UNKNOWN, the
    // next call parses again.
    if (record.parseResult != KORVO_IMAGE_UNKNOWN) return;
    ParseInfo result{};
    record.parseResult = ZIRUDEROR_Parser(&info, &result);
    record.parsedWidth = result.width;
    record.parsedHeight = result.height;
}

}  // namespace

int rav_dec_handle_create() {
    // Takes the lowest free slot, so the number of a closed handle is given out again.
    DecHandle** slot = std::find(DecHandleTable + 1, std::end(DecHandleTable), nullptr);
    if (slot == std::end(DecHandleTable)) return kNoHandle;
    *slot = allocateRecord<DecHandle>().release();
    // A failed allocation leaves the slot null and therefore still free.
    return *slot ? static_cast<int>(slot - DecHandleTable) : kNoHandle;
}

DecHandle* rav_dec_handle_get_struct(int handle) {
    return isHandle(handle) ? DecHandleTable[handle] : nullptr;
}

// Frees the record and its slot only. The open file and the DecInfo are released by
// rav_dec_handle_close, which calls this last.
int rav_dec_handle_destory(int handle) {
    if (!rav_dec_handle_get_struct(handle)) return 0;
    std::free(std::exchange(DecHandleTable[handle], nullptr));
    return 1;
}

int __rav_dec_handle_contorl(int handle, int* newHandle, DecHandle** record, int code) {
    switch (code) {
        case KORVO_HANDLE_CREATE:
            if (!newHandle) return 0;
            *newHandle = rav_dec_handle_create();
            return *newHandle != kNoHandle;
        case KORVO_HANDLE_GET:
            // Getting an unused slot within range succeeds too and stores null, so the caller has
            // to check the record as well as the result.
            if (!record || !isHandle(handle)) return 0;
            *record = DecHandleTable[handle];
            return 1;
        case KORVO_HANDLE_DESTROY: return rav_dec_handle_destory(handle);
        default: return 0;
    }
}

DecInfoHolder* rav_create_dec_info() {
    auto holder = allocateRecord<DecInfoHolder>();
    auto info = allocateRecord<DecInfo>();
    auto source = allocateRecord<InputIO>();
    // Until the handle is enlisted, the local pointers own all three records, so an early return
    // frees them.
    if (!holder || !info || !source) return nullptr;
    pthread_mutex_init(&info->jobMutex, nullptr);
    if (!enlistHandle(info.get(), HandleKind::DecInfo)) return nullptr;
    info->source = source.release();
    holder->heldDecInfo = info.release();
    return holder.release();
}

void rav_destroy_dec_info(DecInfoHolder* holder) {
    if (holder && holder->heldDecInfo) {
        ZIRUDEROR_DestroyJpegInfo(holder->heldDecInfo);
        ZIRUDEROR_DestroyDecInfo(holder->heldDecInfo);
    }
    std::free(holder);
}

namespace {

// Whether the record may go: not while a call further out on this thread decodes with it, as from one of
// its callbacks. A decode on another thread is waited for, since the record's file is closed first.
bool mayClose(const DecHandle& record) {
    const DecInfo* info = heldDecInfo(&record);
    if (usedOnThisThread(info, HandleKind::DecInfo)) return false;
    // Built only for the wait in its constructor, and gone again when this function returns.
    const Hidden waited(info, HandleKind::DecInfo);
    return true;
}

}  // namespace

int rav_dec_handle_open(const void* pathOrBuffer, uint32_t size, InputSourceType type) {
    const bool isPath = type == KORVO_SOURCE_PATH;
    // A path may come with size 0, which openFile resolves, but a memory buffer has no other
    // source for its length. Callback sources are refused here.
    if (!pathOrBuffer || size > INT32_MAX || !(isPath || (type == KORVO_SOURCE_MEMORY && size != 0))) {
        return kNoHandle;
    }
    const int handle = rav_dec_handle_create();
    if (handle == kNoHandle) return kNoHandle;

    DecHandle& record = *DecHandleTable[handle];
    record.sourceType = type;
    // Only the pointer is kept. The caller's path or buffer must outlive every later setUp, which
    // reads it again.
    record.source = const_cast<void*>(pathOrBuffer);
    record.size = size;
    if (!isPath || openFile(record)) record.holder = rav_create_dec_info();
    if (record.holder) return handle;
    // A half-built record can be closed as well: without a holder, heldDecInfo answers null and
    // rav_destroy_dec_info has nothing to destroy.
    rav_dec_handle_close(handle);
    return kNoHandle;
}

int rav_dec_handle_close(int handle) {
    DecHandle* record = rav_dec_handle_get_struct(handle);
    // Nothing has been released when this answers 0, so a refused close leaves the handle usable.
    if (!record || !mayClose(*record)) return 0;
    if (record->sourceType == KORVO_SOURCE_PATH) ZIRUDEROR_OsFclose(record->file);
    if (DecInfo* info = heldDecInfo(record)) info->source->file = nullptr;  // shared, and closed above
    rav_destroy_dec_info(record->holder);
    return rav_dec_handle_destory(handle);
}

// Takes the options from the caller instead of the holder, and does not probe.
void __rav_codec_ctrl_set_dec_info(DecHandle* record, PixelFormat outputFormat, uint32_t options) {
    if (DecInfo* info = heldDecInfo(record)) setUp(*record, *info, outputFormat, options);
}

DecInfo* rav_set_decinfo_from_handle(DecHandle* record, PixelFormat outputFormat) {
    DecInfo* info = heldDecInfo(record);
    if (!info) return nullptr;
    // Runs on each call, so changes made to the record since the last one reach the DecInfo.
    setUp(*record, *info, outputFormat, record->holder->options);
    if (record->sourceType != KORVO_SOURCE_CALLBACKS) probeOnce(*record, *info);
    return info;
}

DecInfo* rav_get_decinfo_from_handle(DecHandle* record) {
    DecInfo* info = heldDecInfo(record);
    if (!info) return nullptr;
    // Unlike rav_set_decinfo_from_handle, keeps a source that is already set up and refreshes only
    // the output format.
    if (!isSetUp(*info)) setUp(*record, *info, record->outputFormat, record->holder->options);
    info->outputFormat = record->outputFormat;
    if (info->source->type != KORVO_SOURCE_OWNED_MEMORY) probeOnce(*record, *info);
    return info;
}

int ZIRUDEROR_OpenDecHandle(const void* pathOrBuffer, uint32_t size, InputSourceType type) {
    return rav_dec_handle_open(pathOrBuffer, size, type);
}

DecInfo* ZIRUDEROR_SetDecInfoFromHandle(int handle, PixelFormat outputFormat) {
    DecHandle* record = rav_dec_handle_get_struct(handle);
    if (!record) return nullptr;
    // Stored in the record too, because rav_get_decinfo_from_handle copies the format from there
    // and would otherwise undo this choice.
    record->outputFormat = outputFormat;
    return rav_set_decinfo_from_handle(record, outputFormat);
}

DecInfo* ZIRUDEROR_GetDecInfoFromHandle(int handle) {
    return rav_get_decinfo_from_handle(rav_dec_handle_get_struct(handle));
}

// An owned memory buffer goes with the DecInfo.
int ZIRUDEROR_CloseDecHandle(int handle) { return rav_dec_handle_close(handle); }
