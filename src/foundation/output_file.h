// The one way the library writes a file that it makes whole, such as an encoded image.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>

namespace korvo {

// Room for the name of a new file beside the path: its prefix, its random characters and the terminator.
inline constexpr size_t kTemporaryNameBytes = 16;

// Where the path is free or names a regular file, the bytes go to a new file in the same folder, which takes
// the path's place by a rename only when commit() succeeds: until then, and after any failure, the path keeps
// what it had, and a failure removes only the new file. The new file is made with an exclusive create under a
// random name, relative to the folder that was opened, so the name fits whatever the length of the path and
// nothing can be put in its way. It gets the owner, group and permissions of the file that it replaces, or
// for a free path those that fopen would give. Two writers of one path each write a file of their own, and
// the path ends as the whole file of the last one to commit.
//
// Anything else is written in place, as fopen "wb" does, and a failure midway leaves it partial: a symbolic
// link (written through, so that the link stays), a file with other hard links, a device or a FIFO (which is
// refused when nobody reads it), a file whose owner or group the new one cannot be given (another user's,
// unless we are privileged), and a file whose folder lets us write the file but add none beside it. Two
// writers of such a file may mix their bytes. A process that dies midway leaves the new file under its
// temporary name, .korvo- and six characters.
//
// A regular file that we may not write is refused as fopen would refuse it, and so is a folder.
class OutputFile {
public:
    // stream() is null when the path cannot be written; errno then says why.
    explicit OutputFile(const char* path);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Abandons what was written, unless commit() came first.
    ~OutputFile();

    explicit operator bool() const { return file_ != nullptr; }
    FILE* stream() const { return file_; }

    // Closes the stream and puts the file in place. False when any of that failed; what the path then holds
    // is as after an abandoned write.
    bool commit();

private:
    static constexpr int kNoFolder = -1;

    bool openBeside(const char* path, const struct stat* existing);
    void openExisting(const char* path, int descriptor);
    void abandon();

    FILE* file_ = nullptr;
    int folder_ = kNoFolder;                    // open while a new file waits beside the path
    const char* name_ = nullptr;                // the path's last component, within the caller's path
    char temporary_[kTemporaryNameBytes] = {};  // the new file's name in the folder
};

}  // namespace korvo
