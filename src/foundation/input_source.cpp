/*
 * Puts paths, stdio streams, memory blocks and caller callbacks behind one InputIO record with a
 * signed 32-bit position. Opening allocates the record, then acquires and measures what its type
 * needs; seeking and reading branch on that type again. Memory is answered from the block itself,
 * while files and callbacks are read through fetch, which advances the position by what arrived.
 * Callback sources can only go forward or rewind, so their seeks are built from those two moves.
 * Failing seeks and reads answer -1, and a short read is no failure. Closing frees the record but
 * closes only a file opened from a path.
 */
#include "foundation/input_source.h"

#include <korvo/os.h>

#include <cerrno>
#include <cstring>

#include "foundation/error.h"
#include "foundation/regular_file.h"

namespace korvo {
namespace {

constexpr int32_t kFailed = -1;

// A path source over the file that `io` opened, unless it has been written since.
InputPtr reopenPath(const InputIO& io) {
    auto copy = allocateRecord<InputIO>();
    if (!copy) return failWith(KORVO_ERROR_OUT_OF_MEMORY, nullptr);
    *copy = {.type = KORVO_SOURCE_PATH,
             .source = io.source,
             .size = io.size,
             .blockSize = KORVO_STREAM_BLOCK_SIZE};
    // From here on an early return frees the record and its path copy through ZIRUDEROR_Close_IO.
    InputPtr reopened(copy.release());
    if (io.pathCopy && !(reopened->pathCopy = strdup(io.pathCopy))) {
        return failWith(KORVO_ERROR_OUT_OF_MEMORY, nullptr);
    }
    reopened->file = reopenKeptFile(io.file);
    if (reopened->file) return reopened;
    // errno is read before `reopened` is destroyed, whose cleanup could change it.
    return failWith(errno == ENOMEM ? KORVO_ERROR_OUT_OF_MEMORY : KORVO_ERROR_CANNOT_OPEN, nullptr);
}

bool isPosition(int64_t position) { return position >= 0 && position <= INT32_MAX; }

MallocPtr<InputIO> newSource(InputSourceType type, const void* source, int32_t size) {
    auto io = allocateRecord<InputIO>();
    if (!io) return failWith(KORVO_ERROR_OUT_OF_MEMORY, nullptr);
    io->type = type;
    io->source = const_cast<void*>(source);
    io->size = size;
    io->blockSize = KORVO_STREAM_BLOCK_SIZE;
    return io;
}

bool measureUnlessGiven(InputIO& io, FILE* file) {
    // Size 0 asks for measuring, which also leaves the file at its start; a positive size is taken
    // as given, a negative one refused.
    if (io.size == 0) io.size = measureFile(file).value_or(kFailed);
    return io.size >= 0;
}

bool openPath(InputIO& io) {
    const auto* path = static_cast<const char*>(io.source);
    Owned<FILE, ZIRUDEROR_CloseFile> file(openKeptFile(path));
    if (!file) return failWith(errno == ENOMEM ? KORVO_ERROR_OUT_OF_MEMORY : KORVO_ERROR_CANNOT_OPEN, false);
    if (!measureUnlessGiven(io, file.get())) return false;
    io.pathCopy = strdup(path);
    if (!io.pathCopy) return false;
    // The file passes to the record last, so that a failure above still closes it.
    io.file = file.release();
    return true;
}

bool openStdio(InputIO& io) {
    io.file = static_cast<FILE*>(std::exchange(io.source, nullptr));
    if (!io.file) return failWith(KORVO_ERROR_CANNOT_OPEN, false);
    // Taken before the measuring, which moves the stream to its start.
    io.startOffset = static_cast<int32_t>(ZIRUDEROR_SeekFile(io.file, 0, SEEK_CUR));
    return measureUnlessGiven(io, io.file);
}

bool open(InputIO& io) {
    switch (io.type) {
        case KORVO_SOURCE_PATH: return openPath(io);
        case KORVO_SOURCE_STDIO: return openStdio(io);
        case KORVO_SOURCE_MEMORY:
        case KORVO_SOURCE_OWNED_MEMORY: return io.size > 0 || failWith(KORVO_ERROR_SOURCE_SIZE, false);
        default: return failWith(KORVO_ERROR_SOURCE_TYPE, false);
    }
}

bool isFile(const InputIO& io) { return io.type == KORVO_SOURCE_PATH || io.type == KORVO_SOURCE_STDIO; }

// Where a seek of a memory or callback source is to end; negative when it is refused.
int64_t seekTarget(const InputIO& io, int64_t offset, int whence) {
    switch (whence) {
        case SEEK_SET: return offset;
        case SEEK_CUR: return io.position + offset;
        // With a size of 100, an offset of -10 gives 90 and one of -150 gives -50, which the
        // callers refuse.
        case SEEK_END: return offset > 0 ? kFailed : io.size + offset;
        default: return io.position;
    }
}

int32_t seekFile(InputIO& io, int32_t offset, int whence) {
    const long position = io.file ? ZIRUDEROR_SeekFile(io.file, offset, whence) : kFailed;
    if (!isPosition(position)) return kFailed;
    return io.position = static_cast<int32_t>(position);
}

int32_t seekMemory(InputIO& io, int32_t offset, int whence) {
    const int64_t target = seekTarget(io, offset, whence);
    if (target < 0) return kFailed;
    // A target past the end lands on it: seeking to 150 in 100 bytes gives 100, and the next read
    // answers 0.
    return io.position = static_cast<int32_t>(std::min<int64_t>(target, io.size));
}

// Reads a source that is not in memory.
int32_t fetch(InputIO& io, void* destination, int32_t count) {
    // Keeps the position from passing INT32_MAX.
    count = std::min(count, INT32_MAX - io.position);
    int32_t delivered = kFailed;
    if (isFile(io) && io.file) {
        delivered = static_cast<int32_t>(ZIRUDEROR_ReadFile(io.file, destination, count));
    } else if (io.type == KORVO_SOURCE_CALLBACKS && io.read) {
        delivered = io.read(io.source, destination, count);
    }
    // An answer above `count` cannot be true, so the position is not moved by it.
    if (delivered < 0 || delivered > count) return kFailed;
    io.position += delivered;
    return delivered;
}

// Moves a callback source forward to `target`: by skipping, and where skip stops short, by reading past.
// False when neither moves it, or when an answer leaves it nowhere known.
bool advanceTo(InputIO& io, int64_t target) {
    constexpr int32_t kDiscardSize = 4096;
    // With 10000 bytes to go, a skip that answers 6000 is asked again for 4000; if it then answers
    // 0, those 4000 are read into the buffer and dropped.
    while (io.position < target) {
        const auto wanted = static_cast<int32_t>(target - io.position);
        const int32_t skipped = io.skip ? io.skip(io.source, nullptr, wanted) : 0;
        if (skipped < 0 || skipped > wanted) return false;
        if (skipped > 0) {
            io.position += skipped;
            continue;
        }
        uint8_t discarded[kDiscardSize];
        // No bytes means that the source ended short of the target; going on would loop for ever.
        if (fetch(io, discarded, std::min(wanted, kDiscardSize)) <= 0) return false;
    }
    return true;
}

// Callbacks go back only by rewinding; a seek from the start rewinds whenever it can, as callers expect.
int32_t seekCallbacks(InputIO& io, int32_t offset, int whence) {
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return io.position;
    const int64_t target = seekTarget(io, offset, whence);
    // Without a known size there is no end to count from.
    if (!isPosition(target) || (whence == SEEK_END && io.size <= 0)) return kFailed;
    // From position 500, a SEEK_CUR of -100 rewinds to 0 and advances 400; without a rewind
    // callback it fails below.
    if (io.rewind && (whence == SEEK_SET || target < io.position)) {
        io.rewind(io.source, nullptr, 0);
        io.position = 0;
    }
    if (target < io.position || !advanceTo(io, target)) return kFailed;
    return io.position;
}

}  // namespace

std::optional<int32_t> measureFile(FILE* file) {
    const long size = ZIRUDEROR_SeekFile(file, 0, SEEK_END);
    if (!isPosition(size) || ZIRUDEROR_SeekFile(file, 0, SEEK_SET) < 0) return {};
    return static_cast<int32_t>(size);
}

InputPtr reopenSource(const InputIO& io) {
    if (io.type == KORVO_SOURCE_PATH) return reopenPath(io);
    auto copy = newSource(isMemory(io) ? InputSourceType{KORVO_SOURCE_MEMORY} : io.type, io.source, io.size);
    if (!copy) return nullptr;
    // A stdio stream is shared, not reopened: closing the copy leaves it open, since only path
    // sources close their file.
    copy->file = io.file;
    copy->read = io.read;
    copy->skip = io.skip;
    copy->rewind = io.rewind;
    return InputPtr(copy.release());
}

}  // namespace korvo

using namespace korvo;

InputIO* ZIRUDEROR_Open_IO(InputSourceType type, const void* pathOrBuffer, int32_t size) {
    auto io = newSource(type, pathOrBuffer, size);
    return io && open(*io) ? io.release() : nullptr;
}

InputIO* ZIRUDEROR_Open_Stream(void* context, KorvoStreamCallback read, KorvoStreamCallback skip,
                               KorvoStreamCallback rewind, int32_t size) {
    auto io = newSource(KORVO_SOURCE_CALLBACKS, context, size);
    if (!io) return nullptr;
    io->read = read;
    io->skip = skip;
    io->rewind = rewind;
    return io.release();
}

int ZIRUDEROR_Close_IO(InputIO* io) {
    if (!io || !(isFile(*io) || isMemory(*io) || io->type == KORVO_SOURCE_CALLBACKS)) return 0;
    if (io->type == KORVO_SOURCE_PATH) ZIRUDEROR_CloseFile(io->file);
    std::free(io->pathCopy);
    std::free(io);
    return 1;
}

int32_t ZIRUDEROR_Seek_IO(InputIO* io, int32_t offset, int whence) {
    if (!io) return kFailed;
    if (isFile(*io)) return seekFile(*io, offset, whence);
    if (isMemory(*io)) return seekMemory(*io, offset, whence);
    return io->type == KORVO_SOURCE_CALLBACKS ? seekCallbacks(*io, offset, whence) : kFailed;
}

// Lends memory instead of copying it: `*destination` is turned to point into the block, so callers
// must read through it afterwards. Other sources fill the buffer it already points to.
int32_t ZIRUDEROR_Read_IO2(InputIO* io, uint8_t** destination, int32_t count) {
    if (!io || count < 0) return kFailed;
    if (!isMemory(*io)) return fetch(*io, *destination, count);
    if (!io->source || io->position >= io->size) return 0;
    const int32_t delivered = std::min(count, io->size - io->position);
    *destination = static_cast<uint8_t*>(io->source) + io->position;
    io->position += delivered;
    return delivered;
}

int32_t ZIRUDEROR_Read_IO(InputIO* io, void* destination, int32_t count) {
    auto* bytes = static_cast<uint8_t*>(destination);
    const int32_t delivered = ZIRUDEROR_Read_IO2(io, &bytes, count);
    // The pointer has changed only when memory was lent, and only then is there something to copy.
    if (bytes != destination && delivered > 0) std::memcpy(destination, bytes, delivered);
    return delivered;
}
