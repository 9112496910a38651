/*
 * Lets a test run one opcode on plain samples. The opcode is written out as a list, parsed back
 * and applied to an image made from the samples, and the result is turned into samples again.
 * Setting chooses the stage, the pixel type and the context.
 */
#pragma once

#include "dng/opcodes/opcode_list.h"
#include "support/dng_images.h"
#include "support/dng_opcodes.h"

namespace korvo::test {

inline dng::KorvoDngStream streamOver(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size())};
}

struct Setting {
    uint32_t stage = dng::kStageLinear;
    uint32_t pixelType = dng::kTypeShort;
    dng::StageContext context;
};

// Takes the opcode through its stored form.
inline RawSamples applied(const Opcode& opcode, const RawSamples& samples, const Setting& setting = {}) {
    constexpr size_t kLargestSeed = 1000;
    const Bytes stored = opcodeList({opcode});
    // Only short lists are kept as fuzzing seeds; long tables would make them bulky.
    if (stored.size() < kLargestSeed) saveFuzzSeed("dng_opcodes", stored);
    dng::KorvoDngStream stream = streamOver(stored);
    dng::KorvoDngOpcodeList list(setting.stage);
    list.parse(stream, stream.length(), 0);
    dng::KorvoDngImage image = toImage(samples, setting.pixelType);
    list.doApply(setting.context, image);
    return toSamples(image);
}

}  // namespace korvo::test
