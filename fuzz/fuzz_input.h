#pragma once

#include <korvo/dec_info.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "foundation/byte_reader.h"
#include "foundation/dec_info.h"

namespace korvo::fuzz {

// The whole input is the file, and its last bytes, read backwards, also choose the request. Every format
// tolerates trailing bytes, so any real file is a seed; zeros choose the first of everything.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : file_(data, size), unchosen_(size) {}

    ByteSpan file() const { return file_; }

    uint8_t byte() { return unchosen_ > 0 ? file_[--unchosen_] : 0; }
    bool flag() { return byte() & 1; }

    // From low to high, both included.
    int32_t between(int32_t low, int32_t high) {
        const auto span = static_cast<uint64_t>(int64_t{high} - low);
        uint64_t value = 0;
        for (uint64_t rest = span; rest != 0; rest >>= 8) value = value << 8 | byte();
        return static_cast<int32_t>(low + static_cast<int64_t>(value % (span + 1)));
    }

    template <class T>
    T oneOf(std::initializer_list<T> choices) {
        return choices.begin()[byte() % choices.size()];
    }

    // A handle that reads the file in place or, as the input chooses, block by block through callbacks.
    DecInfoPtr open(PixelFormat format, uint32_t options) {
        const auto size = static_cast<int32_t>(file_.size());
        position_ = 0;
        return DecInfoPtr(
            flag() ? ZIRUDEROR_CreateDecInfoWithStream(this, size, readOrSkip, readOrSkip, rewind, format,
                                                       options)
                   : ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_MEMORY, file_.data(), size, format, options));
    }

private:
    static int32_t readOrSkip(void* self, void* destination, int32_t count) {
        auto& input = *static_cast<FuzzInput*>(self);
        count = std::clamp(count, 0, static_cast<int32_t>(input.file_.size()) - input.position_);
        if (destination)
            std::copy_n(input.file_.data() + input.position_, count, static_cast<uint8_t*>(destination));
        input.position_ += count;
        return count;
    }

    static int32_t rewind(void* self, void*, int32_t) { return static_cast<FuzzInput*>(self)->position_ = 0; }

    ByteSpan file_;
    size_t unchosen_;
    int32_t position_ = 0;
};

// A property that must hold for every input.
inline void require(bool property) {
    if (!property) std::abort();
}

}  // namespace korvo::fuzz
