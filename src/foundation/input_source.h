// What the library's own code needs of an InputIO beyond the public calls.
#pragma once

#include <korvo/source.h>

#include <optional>

#include "foundation/owning.h"

namespace korvo {

using InputPtr = Owned<InputIO, ZIRUDEROR_Close_IO>;

inline bool isMemory(const InputIO& io) {
    return io.type == KORVO_SOURCE_MEMORY || io.type == KORVO_SOURCE_OWNED_MEMORY;
}

// Whether reopenSource gives a source with a position of its own, which another thread may read.
inline bool canReadConcurrently(const InputIO& io) { return isMemory(io) || io.type == KORVO_SOURCE_PATH; }

// A second source over the same bytes, which never owns them. A path source's file is opened again through
// its descriptor, never by its name, so that the file renamed over the path since, as a save does, is not
// read; one written in place since its source opened it is refused, for what a decoder learnt of it no longer
// holds. Stdio and callback sources go on sharing the caller's one stream.
InputPtr reopenSource(const InputIO& io);

// The size of a file, which is left at its start; nothing when it cannot seek or is 2 GiB or larger.
std::optional<int32_t> measureFile(FILE* file);

}  // namespace korvo
