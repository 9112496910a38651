// The one way the library opens a file that it is going to read.
#pragma once

#include <cstdio>

namespace korvo {

// `path` opened with a stdio `mode` that reads ("rb", "r+b"), or null. Whatever is not a regular file is
// refused without waiting: every reader here measures its input and seeks in it, and a FIFO without a
// writer, a terminal or a folder would block, never end or have no bytes. A folder leaves errno at EISDIR.
FILE* openRegularFile(const char* path, const char* mode = "rb");

}  // namespace korvo
