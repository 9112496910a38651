#include "formats/gif/code_reader.h"

#include <cstring>

#include "formats/gif/window.h"

namespace korvo::formats::gif {

CodeReader::Refill CodeReader::stageNextSubBlock(GIFInputBuffer& input, uint8_t* staging, uint32_t begin,
                                                 uint32_t end) {
    const uint8_t* sizeByte = peek(input, 1);
    if (!sizeByte) return {DataState::Broken};
    const int size = *sizeByte;
    if (size == 0) return {DataState::Ended};

    // A sub-block counts as whole only when something follows it.
    if (!ensure(input, size + 2)) {
        const bool cutOff = input.unread > 1 && input.source->position >= input.source->size;
        return {cutOff ? DataState::Ended : DataState::Broken};
    }
    const uint32_t kept = end - begin;
    std::memmove(staging, staging + begin, kept);
    std::memcpy(staging + kept, take(input, 1 + size) + 1, size);
    return {DataState::Open, kept + size};
}

}  // namespace korvo::formats::gif
