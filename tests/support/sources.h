#pragma once

#include <korvo/dec_info.h>

#include "foundation/dec_info.h"
#include "support/guarded_buffer.h"

namespace korvo::test {

inline constexpr InputSourceType kAllSourceTypes[] = {KORVO_SOURCE_PATH, KORVO_SOURCE_MEMORY,
                                                      KORVO_SOURCE_STDIO, KORVO_SOURCE_CALLBACKS,
                                                      KORVO_SOURCE_OWNED_MEMORY};

// A file offered to the library through any kind of source. It must outlive the handles that it opens.
class TestSource {
public:
    explicit TestSource(ByteSpan file, InputSourceType type = KORVO_SOURCE_MEMORY);

    DecInfoPtr open(PixelFormat format = KORVO_PIXEL_RGBA8888, uint32_t options = 0);

private:
    static int32_t readOrSkip(void* self, void* destination, int32_t count);
    static int32_t rewind(void* self, void*, int32_t);

    InputSourceType type_;
    GuardedBuffer bytes_;
    std::optional<TempFile> file_;
    FilePtr stream_;
    int32_t position_ = 0;
};

}  // namespace korvo::test
