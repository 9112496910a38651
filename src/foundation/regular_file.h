// The one way the library opens a file that it is going to read.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <optional>

namespace korvo {

// `path` opened with a stdio `mode` that reads ("rb", "r+b"), or null. Whatever is not a regular file is
// refused without waiting: every reader here measures its input and seeks in it, and a FIFO without a
// writer, a terminal or a folder would block, never end or have no bytes. A folder leaves errno at EISDIR.
FILE* openRegularFile(const char* path, const char* mode = "rb");

// Which file a descriptor reads, and what it holds as far as its metadata tells: a write sets the time of its
// last change of contents, while a rename over its path or the path's removal leaves all this alone. Two
// writes within one step of the file clock (a few milliseconds) that leave the size as it was are not told
// apart.
struct FileVersion {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;

    static std::optional<FileVersion> of(int fd);
    static std::optional<FileVersion> of(FILE* file) { return file ? of(fileno(file)) : std::nullopt; }

    bool operator==(const FileVersion& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

// openRegularFile for reading, by a stream that remembers the version of the file that it opened, for the
// readers that keep what they learnt of the bytes (a JPEG's index, say). Close it with ZIRUDEROR_CloseFile,
// which forgets the version; errno says why there is none.
FILE* openKeptFile(const char* path);

// The file under such a stream opened again, for reading from a position of its own, as such a stream of the
// version that the first one opened: through the descriptor, so that it is the same file whatever has
// become of its name. Null when the file has been written since (errno ESTALE), or cannot be opened so. A
// stream that remembers no version is taken to be at the one that it has now.
FILE* reopenKeptFile(FILE* file);

}  // namespace korvo
