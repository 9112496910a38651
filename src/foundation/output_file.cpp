#include "foundation/output_file.h"

#include <korvo/os.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace korvo {
namespace {

constexpr char kTemporaryName[] = ".korvo-XXXXXX";
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kNewFileMode = 0666;  // less the umask, as fopen gives

// The pattern of a new name in the folder of `path`; false when it would be too long.
bool nameBeside(const char* path, char (&name)[PATH_MAX]) {
    const char* slash = std::strrchr(path, '/');
    const size_t folder = slash ? static_cast<size_t>(slash - path) + 1 : 0;
    if (folder + sizeof(kTemporaryName) > sizeof(name)) return false;
    std::memcpy(name, path, folder);
    std::memcpy(name + folder, kTemporaryName, sizeof(kTemporaryName));
    return true;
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

// Only a privileged process may give a file away, and only to a group of its own.
bool takeAttributes(int fd, const struct stat& from) {
    return fchown(fd, from.st_uid, from.st_gid) == 0 && fchmod(fd, from.st_mode & kPermissionBits) == 0;
}

// A new file in the folder of `path` with the owner and permissions of `existing`, its name in `name`; or -1
// with errno saying why. One that could not take them is none: renamed over the old file, it would take the
// file from its owner, and a shared folder (sticky, as /tmp is) would refuse the rename of another's file.
int fileBeside(const char* path, const struct stat& existing, char (&name)[PATH_MAX]) {
    if (!nameBeside(path, name)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = mkostemp(name, O_CLOEXEC);
    if (fd < 0 || takeAttributes(fd, existing)) return fd;
    const int reason = errno;
    close(fd);
    unlink(name);
    errno = reason;
    return -1;
}

// A folder that adds no file may still let us write one that it has, and so may a file that is not ours.
bool canWriteInPlace(int error) { return error == EACCES || error == EPERM || error == ENAMETOOLONG; }

}  // namespace

OutputFile::OutputFile(const char* path) : path_(path) {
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
    if (errno != ENOENT) return;
    const int fresh = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, kNewFileMode);
    if (fresh < 0) return;
    placement_ = Placement::Fresh;
    file_ = writerOver(fresh);
    if (!file_) abandon();
}

void OutputFile::openExisting(const char* path, int descriptor) {
    struct stat status;
    if (fstat(descriptor, &status) != 0) return closeKeepingErrno(descriptor);
    // Truncating a device or a FIFO takes nothing from it, and the other names of a file with several must
    // keep seeing what this one holds.
    if (!S_ISREG(status.st_mode) || status.st_nlink > 1) {
        if (S_ISREG(status.st_mode) && ftruncate(descriptor, 0) != 0) return closeKeepingErrno(descriptor);
        file_ = writerOver(descriptor);
        return;
    }
    const int beside = fileBeside(path, status, temporary_);
    if (beside < 0) {
        if (!canWriteInPlace(errno) || ftruncate(descriptor, 0) != 0) return closeKeepingErrno(descriptor);
        file_ = writerOver(descriptor);
        return;
    }
    close(descriptor);
    placement_ = Placement::Beside;
    file_ = writerOver(beside);
    if (!file_) abandon();
}

OutputFile::~OutputFile() {
    if (file_) std::fclose(file_);
    abandon();
}

bool OutputFile::commit() {
    if (!file_) return false;
    const bool closed = std::fclose(std::exchange(file_, nullptr)) == 0;
    if (closed && (placement_ != Placement::Beside || std::rename(temporary_, path_) == 0)) {
        placement_ = Placement::InPlace;  // nothing left to take back
        return true;
    }
    abandon();
    return false;
}

void OutputFile::abandon() {
    const int reason = errno;
    switch (std::exchange(placement_, Placement::InPlace)) {
        case Placement::Beside: unlink(temporary_); break;
        case Placement::Fresh: unlink(path_); break;
        case Placement::InPlace: break;
    }
    errno = reason;
}

}  // namespace korvo
