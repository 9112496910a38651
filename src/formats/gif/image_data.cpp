// Expanding the LZW data of one image into rows of colour indices (GIF89a, appendix F).
#include <korvo/gif.h>

#include <cstring>

#include "formats/gif/code_reader.h"
#include "formats/gif/colors.h"
#include "formats/gif/state.h"
#include "formats/gif/string_table.h"

namespace korvo::formats::gif {
namespace {

// Appends the strings of codes to the line buffer, and learns new strings from them.
class Expander {
public:
    explicit Expander(const GIFDecoderInfo& state)
        : table_(*state.translation),
          line_(state.lineBuffer),
          capacity_(lineBufferSize(state)),
          minimumCodeSize_(state.minimumCodeSize) {
        clear();
    }

    int codeWidth() const { return codeWidth_; }
    bool justCleared() const { return previous_ == kNoCode; }
    uint32_t filled() const { return filled_; }
    void setFilled(uint32_t filled) { filled_ = filled; }

    void clear() {
        codeWidth_ = minimumCodeSize_ + 1;
        nextFree_ = SpecialCodes(minimumCodeSize_).firstFree;
        previous_ = kNoCode;
    }

    // False when the line buffer cannot take the string.
    bool expand(uint32_t code) {
        if (justCleared()) [[unlikely]] {
            previous_ = code;
            firstByte_ = static_cast<uint8_t>(code);
            return appendByte(firstByte_);
        }

        // The only unknown code that can occur is the one being defined: the previous string and its
        // first byte. Damaged data may give any other, which is read the same way.
        const bool known = code < nextFree_;
        if (!known && previous_ >= nextFree_) previous_ = 0;
        const uint32_t string = known ? code : previous_;
        const uint32_t length = table_.length[string];
        if (length > capacity_ - filled_) return false;
        const uint8_t first = writeString(table_, string, length, line_ + filled_);
        filled_ += length;
        if (known) {
            firstByte_ = first;
        } else if (!appendByte(firstByte_)) {
            return false;
        }
        learn();
        previous_ = code;
        return true;
    }

private:
    static constexpr uint32_t kNoCode = UINT32_MAX;

    bool appendByte(uint8_t byte) {
        if (filled_ == capacity_) return false;
        line_[filled_++] = byte;
        return true;
    }

    void learn() {
        if (nextFree_ == kCodeCount) return;
        addString(table_, previous_, firstByte_, nextFree_++);
        if (nextFree_ == 1U << codeWidth_ && codeWidth_ < kMaxCodeWidth) ++codeWidth_;
    }

    GIFTranslationTable table_;
    uint8_t* line_;
    uint32_t capacity_;
    int minimumCodeSize_;
    uint32_t filled_ = 0;
    int codeWidth_ = 0;
    uint32_t nextFree_ = 0;
    uint32_t previous_ = kNoCode;
    uint8_t firstByte_ = 0;
};

// Hands the rows in the line buffer to the row writer.
class RowOutput {
public:
    RowOutput(GIFDecoderInfo& state, void* out) : state_(state), out_(out), rowsLeft_(state.imageHeight) {}

    bool complete() const { return rowsLeft_ <= 0; }

    // Writes the whole rows among `filled` pixels and moves the rest to the front; returns how many
    // pixels are left, or nothing when the row writer fails.
    [[gnu::noinline]] std::optional<uint32_t> writeWholeRows(uint32_t filled) {
        const uint32_t width = state_.imageWidth;
        uint8_t* line = state_.lineBuffer;
        for (uint32_t next = width; filled >= width && !complete(); next += width, --rowsLeft_) {
            if (!writeRow()) return {};
            filled -= width;
            std::memcpy(line, line + next, std::min(filled, width));
        }
        return filled;
    }

    // Makes up a row that the end code cut short with background.
    bool writePartialRow(uint32_t filled) {
        if (filled == 0) return true;
        const uint32_t visible = imageColumns(state_).size();
        if (filled < visible) std::memset(state_.lineBuffer + filled, fillIndexOf(state_), visible - filled);
        return writeRow();
    }

private:
    bool writeRow() {
        return state_.animated ? DRAVI_MakeFrameLineBuffer(&state_) : DRAVI_WriteTheLine(&state_, out_);
    }

    GIFDecoderInfo& state_;
    void* out_;
    int32_t rowsLeft_;
};

bool decodeImage(GIFDecoderInfo& state, void* out) {
    const SpecialCodes special(state.minimumCodeSize);
    const uint32_t width = state.imageWidth;
    CodeReader::Staging staging{};
    CodeReader reader(*state.input, staging);
    Expander expander(state);
    RowOutput rows(state, out);

    for (uint32_t code = 0; reader.read(expander.codeWidth(), code);) {
        if (code == special.clear) [[unlikely]] {
            expander.clear();
        } else if (code == special.end) [[unlikely]] {
            return expander.justCleared() || rows.writePartialRow(expander.filled());
        } else if (!expander.expand(code)) [[unlikely]] {
            return false;
        } else if (expander.filled() >= width) [[unlikely]] {
            const auto rest = rows.writeWholeRows(expander.filled());
            if (!rest || rows.complete()) return rest.has_value();
            expander.setFilled(*rest);
        }
    }
    return reader.state() == DataState::Ended;
}

}  // namespace
}  // namespace korvo::formats::gif

int DRAVI_DecodeGIFImage(InputIO*, GIFDecoderInfo* state, void* out) {
    state->imagePending = 0;
    if (!state->lineBuffer || !DRAVI_InitializeTransTBL(state->minimumCodeSize, state->translation)) return 0;
    if (state->imageWidth < 1 || state->imageHeight < 1) return 1;
    return korvo::formats::gif::decodeImage(*state, out);
}
