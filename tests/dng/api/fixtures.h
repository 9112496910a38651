// What the tests of the exported DNG calls share.
#pragma once

#include <korvo/dng.h>

#include <cstring>

#include "foundation/owning.h"
#include "support/dng_opcodes.h"
#include "support/guarded_buffer.h"

namespace korvo::test {

// Views the same bytes without a copy, so the file must stay alive for as long as the pointer is
// in use.
inline const char* charsOf(ByteSpan file) { return reinterpret_cast<const char*>(file.data()); }
inline int sizeOf(ByteSpan file) { return static_cast<int>(file.size()); }

// The pattern goes both to `photograph`, which samples the scene through it, and into the file, so
// that the samples and the pattern it declares agree.
inline DngFile sampleDng(int width = 48, int height = 36, const CfaRows& cfa = kRggb) {
    return {.raw = photograph(samplePicture(width, height), cfa), .cfa = cfa};
}

// Rationals let a test place a crop at a fraction of a pixel, such as an origin of 2.5.
inline void setCrop(DngFile& file, double x, double y, double width, double height) {
    file.rawTags.set(tag::kDefaultCropOrigin, dng::kTypeRational, {x, y});
    file.rawTags.set(tag::kDefaultCropSize, dng::kTypeRational, {width, height});
}

// The result code of a whole decode, whose picture is dropped.
inline int decodeResult(ByteSpan file, KvDecodeParam params = {}) {
    const MallocPtr<uint8_t> pixels(KDngDecodeBuffer(charsOf(file), sizeOf(file), 1, &params));
    // A picture must come back exactly when the result is OK, so an error with a picture fails
    // here as much as a null without an error.
    EXPECT_EQ(pixels != nullptr, params.dngResult == KORVO_DNG_OK);
    EXPECT_EQ(params.activeHandle, nullptr);
    return params.dngResult;
}

// The whole RGBA picture of a file that must decode.
inline Picture develop(ByteSpan file, int noiseReductionRounds = 0) {
    KvDecodeParam params = {.noiseReductionRounds = noiseReductionRounds};
    const MallocPtr<uint8_t> pixels(KDngDecodeBuffer(charsOf(file), sizeOf(file), 1, &params));
    // A caller needs a picture to compare, so a failed decode ends the test by exception, with its
    // code in the message.
    if (!pixels) throw std::runtime_error("the decode answered " + std::to_string(params.dngResult));
    return {params.width,
            params.height,
            4,
            {pixels.get(), pixels.get() + size_t{4} * params.width * params.height}};
}

inline Picture develop(const DngFile& file) { return develop(file.write()); }

// An open region decoder over bytes or a path, which must outlive it.
struct Regions {
    explicit Regions(ByteSpan file) : result(DngNewInstanceBuffer(charsOf(file), sizeOf(file), &params)) {}
    explicit Regions(const std::string& path) : result(DngNewInstanceFile(path.c_str(), &params)) {}
    Regions(const Regions&) = delete;
    // Runs after a failed open too, and after a test that has already released the decoder itself.
    ~Regions() { DngRdDestroy(decoder(), params.dngInstance); }

    KorvoDngDecoder* decoder() const { return static_cast<KorvoDngDecoder*>(params.activeHandle); }

    // The exported call takes top, bottom, left, right, while a rectangle lists top, left, bottom,
    // right.
    int decode(const dng::KorvoDngRect& rect, const GuardedBuffer& out) const {
        return DngDecodeRegion2Buf(rect.top, rect.bottom, rect.left, rect.right, &params, decoder(),
                                   params.dngInstance, out.data());
    }

    Bytes pixels(const dng::KorvoDngRect& rect) const {
        const GuardedBuffer out(size_t{4} * rect.width() * rect.height());
        EXPECT_EQ(decode(rect, out), KORVO_DNG_OK);
        return out.bytes();
    }

    // Must stay declared before `result`: members are initialised in this order, and the open that
    // yields `result` fills `params`. The other way round, `{}` would wipe the handles after the
    // open.
    KvDecodeParam params{};
    int result;
};

}  // namespace korvo::test
