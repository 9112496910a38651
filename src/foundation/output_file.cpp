#include "foundation/output_file.h"

#include <korvo/os.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

namespace korvo {
namespace {

constexpr char kTemporaryPrefix[] = ".korvo-";
constexpr int kRandomCharacters = 6;
constexpr int kNameAttempts = 100;  // each of them meets a file of that name only by chance
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kNewFileMode = 0666;  // less the umask, as fopen gives
constexpr char kNameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

static_assert(sizeof(kTemporaryPrefix) + kRandomCharacters <= kTemporaryNameBytes);

// Sixty-four bits that differ between calls, threads and processes: the names need not be secret, for the
// exclusive create refuses any name that is taken.
uint64_t freshBits() {
    static std::atomic<uint64_t> counter{0};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t bits = counter.fetch_add(1, std::memory_order_relaxed) ^
                    (uint64_t{static_cast<uint32_t>(getpid())} << 32) ^ static_cast<uint64_t>(now.tv_nsec) ^
                    (static_cast<uint64_t>(now.tv_sec) << 20);
    // A 64-bit finaliser, so that neighbouring inputs give unrelated names.
    bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9u;
    bits = (bits ^ (bits >> 27)) * 0x94d049bb133111ebu;
    return bits ^ (bits >> 31);
}

void makeName(char (&name)[kTemporaryNameBytes]) {
    std::memcpy(name, kTemporaryPrefix, sizeof(kTemporaryPrefix) - 1);
    uint64_t bits = freshBits();
    char* letter = name + sizeof(kTemporaryPrefix) - 1;
    for (int i = 0; i < kRandomCharacters; ++i, bits /= sizeof(kNameCharacters) - 1)
        *letter++ = kNameCharacters[bits % (sizeof(kNameCharacters) - 1)];
    *letter = '\0';
}

// A new file under a random name in `folder`, or -1 with errno saying why and no name, for the names tried
// are others'.
int createIn(int folder, char (&name)[kTemporaryNameBytes]) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        makeName(name);
        const int fd = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, kNewFileMode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    name[0] = '\0';
    return -1;
}

// The folder of `path`, opened only to name files in it, and where the last component starts; -1 with errno
// saying why. The path fitted the system's limit when it was opened, so its folder fits too.
int openFolderOf(const char* path, const char*& name) {
    const char* slash = std::strrchr(path, '/');
    name = slash ? slash + 1 : path;
    if (*name == '\0') {
        errno = EISDIR;
        return -1;
    }
    char folder[PATH_MAX];
    const size_t length = slash ? static_cast<size_t>(slash - path) + 1 : 0;
    if (length >= sizeof(folder)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    return open(length ? folder : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// A blocking stream over `fd`, which is closed when there can be none; errno says why.
FILE* writerOver(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    FILE* file = flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!file) {
        const int reason = errno;
        close(fd);
        errno = reason;
    }
    return file;
}

void closeKeepingErrno(int fd) {
    const int reason = errno;
    close(fd);
    errno = reason;
}

// Only a privileged process may give a file away, and only to a group of its own. One that could not take
// them is none: renamed over the old file, it would take the file from its owner, and a shared folder
// (sticky, as /tmp is) would refuse the rename of another's file.
bool takeAttributes(int fd, const struct stat& from) {
    return fchown(fd, from.st_uid, from.st_gid) == 0 && fchmod(fd, from.st_mode & kPermissionBits) == 0;
}

// A folder that adds no file may still let us write one that it has, and so may a file that is not ours.
bool canWriteInPlace(int error) { return error == EACCES || error == EPERM; }

}  // namespace

OutputFile::OutputFile(const char* path) {
    if (!path) {
        errno = EINVAL;
        return;
    }
    // Opening without truncating shows that we may write the file, and stops at a final symbolic link. A FIFO
    // that nobody reads fails here rather than waiting.
    const int existing = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (existing >= 0) {
        openExisting(path, existing);
        return;
    }
    if (errno == ELOOP) {
        file_ = ZIRUDEROR_OsFopen(path, "wb");
        return;
    }
    // A free path is made as a file that exists is replaced, so that a writer that fails takes nothing from
    // one that made the path meanwhile.
    if (errno == ENOENT) openBeside(path, nullptr);
}

// False, with errno saying why, when there can be no file beside the path.
bool OutputFile::openBeside(const char* path, const struct stat* existing) {
    folder_ = openFolderOf(path, name_);
    if (folder_ < 0) return false;
    const int fd = createIn(folder_, temporary_);
    if (fd >= 0 && (!existing || takeAttributes(fd, *existing))) {
        file_ = writerOver(fd);
        if (file_) return true;
    } else if (fd >= 0) {
        closeKeepingErrno(fd);
    }
    abandon();
    return false;
}

void OutputFile::openExisting(const char* path, int descriptor) {
    struct stat status;
    if (fstat(descriptor, &status) != 0) return closeKeepingErrno(descriptor);
    // Truncating a device or a FIFO takes nothing from it, and the other names of a file with several must
    // keep seeing what this one holds.
    const bool beside = S_ISREG(status.st_mode) && status.st_nlink == 1;
    if (beside && (openBeside(path, &status) || !canWriteInPlace(errno)))
        return closeKeepingErrno(descriptor);
    if (S_ISREG(status.st_mode) && ftruncate(descriptor, 0) != 0) return closeKeepingErrno(descriptor);
    file_ = writerOver(descriptor);
}

OutputFile::~OutputFile() {
    if (file_) std::fclose(file_);
    abandon();
}

bool OutputFile::commit() {
    if (!file_) return false;
    const bool closed = std::fclose(std::exchange(file_, nullptr)) == 0;
    if (closed && (folder_ == kNoFolder || renameat(folder_, temporary_, folder_, name_) == 0)) {
        if (folder_ != kNoFolder) close(std::exchange(folder_, kNoFolder));  // nothing left to take back
        return true;
    }
    abandon();
    return false;
}

// Removes the new file, which is ours alone: the path itself may by now be another writer's.
void OutputFile::abandon() {
    if (folder_ == kNoFolder) return;
    const int reason = errno;
    if (temporary_[0] != '\0') unlinkat(folder_, temporary_, 0);
    close(std::exchange(folder_, kNoFolder));
    errno = reason;
}

}  // namespace korvo
