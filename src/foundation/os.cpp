#include <korvo/os.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/log.h"
#include "foundation/regular_file.h"

using namespace korvo;

namespace {

// Reads and writes wait again once the descriptor is open.
int makeBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? errno : 0;
}

// Why a descriptor cannot be read as a file, or 0 when it can.
int unreadableReason(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0) return errno;
    if (S_ISDIR(status.st_mode)) return EISDIR;
    if (!S_ISREG(status.st_mode)) return EINVAL;
    return makeBlocking(fd);
}

// The stream over `fd`, which is closed when there can be none; errno says why.
FILE* streamOver(int fd, int reason, const char* mode) {
    FILE* file = reason == 0 ? fdopen(fd, mode) : nullptr;
    if (!file) {
        if (reason == 0) reason = errno;
        close(fd);
        errno = reason;
    }
    return file;
}

// fopen for writing or appending, except that a FIFO that nobody reads is refused instead of waited for.
FILE* openForWriting(const char* path, const char* mode) {
    const int access = std::strchr(mode, '+') ? O_RDWR : O_WRONLY;
    const int placement = (mode[0] == 'a' ? O_APPEND : O_TRUNC) | (std::strchr(mode, 'x') ? O_EXCL : 0);
    const int fd = open(path, access | placement | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    return fd < 0 ? nullptr : streamOver(fd, makeBlocking(fd), mode);
}

const char* refusal(int reason) {
    switch (reason) {
        case ENOENT: return "there is no such file";
        case EACCES: return "it may not be read";
        case EISDIR: return "it is a folder";
        case EINVAL: return "it is not a regular file";
        default: return "it cannot be opened";
    }
}

// Every front end that reads a path opens it here, so a path refused by any of them is told of once, here.
[[gnu::cold]] FILE* refuse(const char* path) {
    const int reason = errno;
    KORVO_LOG_INFO(kTagJpeg, "%.511s is not read: %s", path, refusal(reason));
    errno = reason;
    return nullptr;
}

}  // namespace

// Opening does not wait for a FIFO's writer, and the descriptor, not the path, is then tested, so that
// nothing can take the path's place in between. Symbolic links are followed.
FILE* korvo::openRegularFile(const char* path, const char* mode) {
    if (!path || !mode || mode[0] != 'r') return nullptr;
    const int access = std::strchr(mode, '+') ? O_RDWR : O_RDONLY;
    const int fd = open(path, access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    FILE* file = fd < 0 ? nullptr : streamOver(fd, unreadableReason(fd), mode);
    return file ? file : refuse(path);
}

std::optional<FileVersion> FileVersion::of(int fd) {
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0) return {};
    return FileVersion{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

namespace {

// The streams of openKeptFile and reopenKeptFile, each with the version that its first one opened, until
// ZIRUDEROR_CloseFile closes it.
struct KeptStream {
    const FILE* file;
    FileVersion version;
    KeptStream* next;
};

pthread_mutex_t keptStreamsMutex = PTHREAD_MUTEX_INITIALIZER;
KeptStream* keptStreams = nullptr;

// The stream, or null with errno at ENOMEM after closing it.
FILE* keep(FILE* file, const FileVersion& version) {
    auto* kept = static_cast<KeptStream*>(std::malloc(sizeof(KeptStream)));
    if (!kept) {
        std::fclose(file);
        errno = ENOMEM;
        return nullptr;
    }
    pthread_mutex_lock(&keptStreamsMutex);
    *kept = {file, version, keptStreams};
    keptStreams = kept;
    pthread_mutex_unlock(&keptStreamsMutex);
    return file;
}

std::optional<FileVersion> keptVersion(const FILE* file) {
    std::optional<FileVersion> version;
    pthread_mutex_lock(&keptStreamsMutex);
    for (const KeptStream* kept = keptStreams; kept && !version; kept = kept->next) {
        if (kept->file == file) version = kept->version;
    }
    pthread_mutex_unlock(&keptStreamsMutex);
    return version;
}

void forget(const FILE* file) {
    pthread_mutex_lock(&keptStreamsMutex);
    for (KeptStream** link = &keptStreams; *link; link = &(*link)->next) {
        if ((*link)->file != file) continue;
        std::free(std::exchange(*link, (*link)->next));
        break;
    }
    pthread_mutex_unlock(&keptStreamsMutex);
}

}  // namespace

FILE* korvo::openKeptFile(const char* path) {
    FILE* file = openRegularFile(path);
    const std::optional<FileVersion> version = FileVersion::of(file);
    if (file && !version) std::fclose(file);
    return version ? keep(file, *version) : nullptr;
}

FILE* korvo::reopenKeptFile(FILE* file) {
    constexpr char kOpenFiles[] = "/proc/self/fd/";
    char name[sizeof(kOpenFiles) + 3 * sizeof(int)];
    const std::optional<FileVersion> now = FileVersion::of(file);
    const std::optional<FileVersion> then = file ? keptVersion(file) : std::nullopt;
    if (!now || (then && *then != *now)) {
        errno = now ? ESTALE : EBADF;
        return nullptr;
    }
    std::snprintf(name, sizeof(name), "%s%d", kOpenFiles, fileno(file));
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // The name leads to the descriptor's file; the test is that nothing took its place meanwhile.
    const int reason = FileVersion::of(fd) == now ? unreadableReason(fd) : EINVAL;
    FILE* again = fd < 0 ? nullptr : streamOver(fd, reason, "rb");
    return again ? keep(again, then.value_or(*now)) : nullptr;
}

void* ZIRUDEROR_OsMalloc(size_t size) { return std::malloc(size); }
void* ZIRUDEROR_OsRealloc(void* block, size_t size) { return std::realloc(block, size); }
void ZIRUDEROR_OsFree(void* block) { std::free(block); }

void* ZIRUDEROR_OsMemset(void* destination, int value, size_t count) {
    return std::memset(destination, value, count);
}

void* ZIRUDEROR_OsMemcpy(void* destination, const void* source, size_t count) {
    return std::memcpy(destination, source, count);
}

FILE* ZIRUDEROR_OsFopen(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    switch (mode[0]) {
        case 'r': return openRegularFile(path, mode);
        case 'w':
        case 'a': return openForWriting(path, mode);
        default: errno = EINVAL; return nullptr;
    }
}

FILE* ZIRUDEROR_OpenFile(const char* path) {
    FILE* file = ZIRUDEROR_OsFopen(path, "rb");
    return file ? file : KORVO_INVALID_FILE;
}

int ZIRUDEROR_CloseFile(FILE* file) {
    if (!file || file == KORVO_INVALID_FILE) return -1;
    forget(file);
    return std::fclose(file);
}
int ZIRUDEROR_OsFclose(FILE* file) { return ZIRUDEROR_CloseFile(file); }

size_t ZIRUDEROR_ReadFile(FILE* file, void* buffer, size_t count) {
    return std::fread(buffer, 1, count, file);
}

size_t ZIRUDEROR_OsFread(void* buffer, size_t size, size_t count, FILE* file) {
    return std::fread(buffer, size, count, file);
}

size_t ZIRUDEROR_OsFwrite(const void* buffer, size_t size, size_t count, FILE* file) {
    if (!buffer || !file || size == 0 || count == 0) return static_cast<size_t>(-1);
    return std::fwrite(buffer, size, count, file);
}

long ZIRUDEROR_SeekFile(FILE* file, long offset, int whence) {
    return std::fseek(file, offset, whence) == 0 ? std::ftell(file) : -1;
}

int ZIRUDEROR_OsFseek(FILE* file, long offset, int whence) { return std::fseek(file, offset, whence); }
long ZIRUDEROR_OsFtell(FILE* file) { return std::ftell(file); }

int ZIRUDEROR_OsThreadCreate(void* (*start)(void*), void* argument, pthread_t* thread) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setscope(&attributes, PTHREAD_SCOPE_SYSTEM);
    pthread_t id;
    const int error = pthread_create(&id, &attributes, start, argument);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        KORVO_LOG_INFO(kTagJpegStat, "pthread_create fail");
        return 0;
    }
    *thread = id;
    return 1;
}

int ZIRUDEROR_OsThreadWait(pthread_t thread, int) { return pthread_join(thread, nullptr); }

int ZIRUDEROR_OsThreadMutex_Init(pthread_mutex_t* mutex, const pthread_mutexattr_t* attributes) {
    return pthread_mutex_init(mutex, attributes);
}

int ZIRUDEROR_OsThreadMutex_Lock(pthread_mutex_t* mutex) { return pthread_mutex_lock(mutex); }
int ZIRUDEROR_OsThreadMutex_Unlock(pthread_mutex_t* mutex) { return pthread_mutex_unlock(mutex); }
void ZIRUDEROR_OsThreadMutex_Close(pthread_mutex_t*) {}

int ZIRUDEROR_OsSleep(uint32_t microseconds) { return usleep(microseconds); }
clock_t ZIRUDEROR_OsClock() { return clock(); }
void ZIRUDEROR_CheckExStatus(uint32_t* status) { *status = 0; }

// Both divide in 64 bits, where INT32_MIN over -1 is defined.
int32_t GCD(int32_t a, int32_t b) {
    while (b != 0) a = std::exchange(b, static_cast<int32_t>(int64_t{a} % b));
    return a;
}

int32_t LCM(int32_t a, int32_t b) {
    const int64_t divisor = GCD(a, b);
    const auto product = static_cast<int32_t>(int64_t{a} * b);
    return divisor == 0 ? 0 : static_cast<int32_t>(product / divisor);
}

uint32_t round_up_pow2(uint32_t value, uint32_t alignment) { return (value + alignment - 1) & -alignment; }
