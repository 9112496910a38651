// An opcode list on a small image, which reaches far more of the parameters than a whole file around them
// does.
#include "dng/base/error.h"
#include "dng/opcodes/opcode_list.h"
#include "fuzz_input.h"

using namespace korvo;
using namespace korvo::dng;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t length) {
    fuzz::FuzzInput input(data, length);
    const KorvoDngRect bounds = {0, 0, 24 - input.between(0, 23), 24 - input.between(0, 23)};
    const uint32_t pixelType = input.oneOf({kTypeShort, kTypeFloat, kTypeLong, kTypeByte});
    KorvoDngImage image(bounds, input.between(1, 4), pixelType);
    for (uint32_t i = 0; i < image.view.dataSize; ++i) image.view.data[i] = length > 0 ? data[i % length] : 0;

    StageContext context;
    if (input.flag()) {
        context.mRegionArea = bounds.movedBy({input.between(0, 9), input.between(0, 9)});
        context.mActiveBounds = {0, 0, context.mRegionArea.bottom, context.mRegionArea.right};
        context.mActiveArea = context.mActiveBounds.movedBy({input.between(0, 3), input.between(0, 3)});
    }
    const uint32_t stage = input.between(kStageRaw, kStageDemosaiced);

    KorvoDngStream stream(reinterpret_cast<const char*>(data), length);
    stream.setBigEndian();
    resultOrErrorCode([&] {
        // Read one by one, the opcodes need not end where the input does.
        KorvoDngOpcodeList list(stage);
        for (uint32_t count = stream.get_UINT32(); count > 0; --count) {
            list.doAppend(makeDngOpcode(stream.get_UINT32(), stream));
        }
        list.doApply(context, image);
        return KORVO_DNG_OK;
    });
    return 0;
}
