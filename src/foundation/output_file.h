// The one way the library writes a file that it makes whole, such as an encoded image.
#pragma once

#include <climits>
#include <cstdio>

namespace korvo {

// Where the path names a regular file, the bytes go to a new file in the same folder, which takes the path's
// place only when commit() succeeds: until then, and after any failure, the path keeps the file it had. The
// new file is made with an exclusive create under a random name, so nothing can be put in its way, and it
// gets the owner, group and permissions of the file that it replaces. A free path is made at once, as
// exclusively, and is removed again after a failure.
//
// Anything else is written in place, as fopen "wb" does, and a failure midway leaves it partial: a symbolic
// link (written through, so that the link stays), a file with other hard links, a device or a FIFO (which is
// refused when nobody reads it), a file whose owner or group the new one cannot be given (another user's,
// unless we are privileged), and a file whose folder lets us write the file but add none beside it. A
// process that dies midway leaves the new file under its temporary name, .korvo- and six characters.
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
    enum class Placement {
        Beside,   // a new file, renamed over the path
        Fresh,    // the path was free, and we made it
        InPlace,  // the path itself, truncated
    };

    void openExisting(const char* path, int descriptor);
    void abandon();

    FILE* file_ = nullptr;
    Placement placement_ = Placement::InPlace;
    const char* path_;
    char temporary_[PATH_MAX] = {};
};

}  // namespace korvo
