/*
 * Offers the same bytes to the library as a path, stream, callbacks or memory, chosen by the type
 * given at construction. The constructor prepares the temporary file and stream where needed, and
 * `open` creates a handle on them.
 */
#include "support/sources.h"

#include <algorithm>

namespace korvo::test {

TestSource::TestSource(ByteSpan file, InputSourceType type) : type_(type), bytes_(file) {
    if (type == KORVO_SOURCE_PATH || type == KORVO_SOURCE_STDIO) file_.emplace(file);
    if (type == KORVO_SOURCE_STDIO) stream_.reset(std::fopen(file_->path().c_str(), "rb"));
}

DecInfoPtr TestSource::open(PixelFormat format, uint32_t options) {
    const auto size = static_cast<int32_t>(bytes_.size());
    const auto create = [&](const void* source, int32_t statedSize) {
        return DecInfoPtr(ZIRUDEROR_CreateDecInfo(type_, source, statedSize, format, options));
    };
    switch (type_) {
        case KORVO_SOURCE_PATH: return create(file_->path().c_str(), 0);
        case KORVO_SOURCE_STDIO: return create(stream_.get(), 0);
        case KORVO_SOURCE_CALLBACKS:
            // The position belongs to the source, not to the handle, so opening again also rewinds
            // handles opened earlier.
            position_ = 0;
            return DecInfoPtr(ZIRUDEROR_CreateDecInfoWithStream(this, size, readOrSkip, readOrSkip, rewind,
                                                                format, options));
        case KORVO_SOURCE_OWNED_MEMORY: {
            auto copy = Buffer<uint8_t>::uninitialized(size);
            if (!copy) return nullptr;
            std::copy(bytes_.begin(), bytes_.end(), copy.data());
            DecInfoPtr info = create(copy.data(), size);
            // The library takes over the copy only if creation succeeds; otherwise the Buffer
            // still frees it.
            if (info) copy.release();
            return info;
        }
        default: return create(bytes_.data(), size);
    }
}

int32_t TestSource::readOrSkip(void* self, void* destination, int32_t count) {
    auto& source = *static_cast<TestSource*>(self);
    // With 100 bytes and position 90, a request for 64 gives 10, and the next gives 0. The
    // position can't pass the end, so the upper bound stays at least zero. A null destination
    // skips without copying.
    count = std::clamp(count, 0, static_cast<int32_t>(source.bytes_.size()) - source.position_);
    if (destination)
        std::copy_n(source.bytes_.data() + source.position_, count, static_cast<uint8_t*>(destination));
    source.position_ += count;
    return count;
}

int32_t TestSource::rewind(void* self, void*, int32_t) {
    return static_cast<TestSource*>(self)->position_ = 0;
}

}  // namespace korvo::test
