// One small file of each type that the front ends read.
#pragma once

#include <korvo/korvo.h>

#include "foundation/owning.h"
#include "support/dng_writer.h"
#include "support/guarded_buffer.h"
#include "support/picture.h"

namespace korvo::test {

inline constexpr int kWidth = 101;
inline constexpr int kHeight = 75;

struct Sample {
    const char* name;
    ImageTypeCode type;
    const char* encoder;  // commands from and to PNM; none for DNG
    const char* decoder;

    Bytes file() const { return fileOf(samplePicture(kWidth, kHeight)); }
    Bytes fileOf(const Picture& scene) const {
        return encoder ? run(encoder, toPnm(scene)) : DngFile{.raw = photograph(scene)}.write();
    }
};

inline constexpr Sample kJpeg = {"Jpeg", KORVO_IMAGE_JPEG, "cjpeg", "djpeg -dct int -nosmooth"};
inline constexpr Sample kPng = {"Png", KORVO_IMAGE_PNG, "pnmtopng", "pngtopam"};
inline constexpr Sample kBmp = {"Bmp", KORVO_IMAGE_BMP, "ppmtobmp", "bmptopnm"};
inline constexpr Sample kGif = {"Gif", KORVO_IMAGE_GIF, "pnmquant 64 | pamtogif", "giftopnm"};
inline constexpr Sample kWbmp = {"Wbmp", KORVO_IMAGE_WBMP, "ppmtopgm | pgmtopbm -threshold | pbmtowbmp",
                                 "wbmptopbm | pamdepth 255"};
inline constexpr Sample kDng = {"Dng", KORVO_IMAGE_DNG, nullptr, nullptr};

// Names the cases of a test that runs on several samples.
struct SampleName {
    std::string operator()(const testing::TestParamInfo<Sample>& info) const { return info.param.name; }
};

inline void PrintTo(const Sample& sample, std::ostream* out) { *out << sample.name; }

// Takes over a picture that the library allocated; empty for null.
inline Bytes adopt(void* picture, size_t size) {
    const MallocPtr<uint8_t> owned(static_cast<uint8_t*>(picture));
    return owned ? Bytes(owned.get(), owned.get() + size) : Bytes();
}

inline Picture wholeRgba(ByteSpan file) {
    KvDecodeParam param = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
    void* picture = decodeByteArray(file.data(), int(file.size()), &param);
    return {param.width, param.height, 4, adopt(picture, size_t(param.width) * param.height * 4)};
}

}  // namespace korvo::test
