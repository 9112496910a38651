#include "formats/gif/code_reader.h"

#include <algorithm>
#include <cstring>

#include "formats/gif/window.h"

namespace korvo::formats::gif {

namespace {

bool readToItsEnd(const GIFInputBuffer& input) { return input.source->position >= input.source->size; }

}  // namespace

// A file that was read to its end but stops short of the empty sub-block ends its data with the bytes it
// gave, once it has given some.
CodeReader::Refill CodeReader::stageNextSubBlock(GIFInputBuffer& input, uint8_t* staging, uint32_t begin,
                                                 uint32_t end) {
    const bool started = end > 0;
    const uint8_t* sizeByte = peek(input, 1);
    if (!sizeByte) return {started && readToItsEnd(input) ? DataState::Ended : DataState::Broken};
    const int size = *sizeByte;
    if (size == 0) return {DataState::Ended};

    // The next size byte comes too, so that it is at hand without another refill.
    const int available = ensure(input, size + 2) ? size : std::min(size, input.unread - 1);
    if (available < size && !readToItsEnd(input)) return {DataState::Broken};
    if (available == 0) return {started ? DataState::Ended : DataState::Broken};
    const uint32_t kept = end - begin;
    std::memmove(staging, staging + begin, kept);
    std::memcpy(staging + kept, take(input, 1 + available) + 1, available);
    return {DataState::Open, kept + static_cast<uint32_t>(available)};
}

}  // namespace korvo::formats::gif
