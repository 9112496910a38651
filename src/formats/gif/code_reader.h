// The LZW codes in the sub-blocks of one image.
#pragma once

#include <korvo/gif.h>

#include <array>

#include "foundation/byte_reader.h"

namespace korvo::formats::gif {

enum class DataState {
    Open,
    Ended,  // by the empty sub-block, or by the end of the file after some data
    Broken
};

class CodeReader {
public:
    // The unread end of one sub-block, all of the next, and slack for loading a whole word. It is kept
    // outside the reader so that the reader itself can live in registers.
    using Staging = std::array<uint8_t, 2 + UINT8_MAX + sizeof(uint32_t)>;

    CodeReader(GIFInputBuffer& input, Staging& staging) : input_(input), staging_(staging.data()) {}

    // False once the data are no longer open.
    bool read(int width, uint32_t& code) {
        while (__builtin_expect(position_ + width > end_, false)) {
            const Refill refill = stageNextSubBlock(input_, staging_, position_ / 8, end_ / 8);
            state_ = refill.state;
            if (state_ != DataState::Open) return false;
            position_ %= 8;
            end_ = refill.bytes * 8;
        }
        code = loadLe32(staging_ + position_ / 8) >> position_ % 8 & ((1U << width) - 1);
        position_ += width;
        return true;
    }

    DataState state() const { return state_; }

private:
    struct Refill {
        DataState state;
        uint32_t bytes;
    };

    // Moves the staged bytes from `begin` to `end` to the front and appends a sub-block to them.
    static Refill stageNextSubBlock(GIFInputBuffer& input, uint8_t* staging, uint32_t begin, uint32_t end);

    GIFInputBuffer& input_;
    uint8_t* staging_;
    uint32_t position_ = 0;  // in bits
    uint32_t end_ = 0;       // in bits
    DataState state_ = DataState::Open;
};

}  // namespace korvo::formats::gif
