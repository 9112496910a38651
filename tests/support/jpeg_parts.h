// JPEG files put together segment by segment, and decoders opened to look inside.
#pragma once

#include "jpeg/decoder/setup/setup.h"
#include "support/jpeg.h"

namespace korvo::test {

inline Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes whole;
    for (const Bytes& part : parts) std::ranges::copy(part, std::back_inserter(whole));
    return whole;
}

inline Bytes bigEndian16(size_t value) {
    return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

inline Bytes markerBytes(int code) { return {marker::kPrefix, static_cast<uint8_t>(code)}; }

inline Bytes jpegSegment(int code, const Bytes& body) {
    return joined({markerBytes(code), bigEndian16(body.size() + 2), body});
}

// The file with more bytes right after its SOI.
inline Bytes afterSoi(const Bytes& file, const Bytes& segments) {
    return joined({markerBytes(marker::kSoi), segments, Bytes(file.begin() + 2, file.end())});
}

// A decoder that has read the header, with all that it depends on. Null when the header is refused.
class OpenDecoder {
public:
    explicit OpenDecoder(ByteSpan file, InputSourceType type = KORVO_SOURCE_MEMORY)
        : source_(file, type),
          info_(source_.open(KORVO_PIXEL_RGBA8888, KORVO_OPTION_SKIP_TABLES)),
          pass_(*info_->source),
          decoder_(DRAVJ_PreInitialize(info_.get(), &pass_.stream())) {}

    // Sets it up for the image divided by `reduction`.
    bool setUp(int reduction = 1, uint8_t* output = nullptr) {
        OutputInfo request = {.output = output,
                              .requestedWidth = decoder_->imageWidth / reduction,
                              .requestedHeight = decoder_->imageHeight / reduction};
        return DRAVJ_PostInitialize(info_.get(), &request, get()) != nullptr;
    }

    DecoderInfo* get() const { return decoder_.get(); }
    DecoderInfo* operator->() const { return get(); }
    DecoderInfo& operator*() const { return *get(); }

private:
    TestSource source_;
    DecInfoPtr info_;
    Pass pass_;
    DecoderPtr decoder_;
};

}  // namespace korvo::test
