/*
 * Creates, copies, compares and clears the record of a JPEG decode. The record is malloc memory
 * with an object constructed in it, so destroying and freeing are separate steps, in that order.
 */
#include "jpeg/decoder/decoder_info.h"

#include <algorithm>

using namespace korvo;

// A cleared decoder owns nothing, so its record can be freed without running the destructor again.
void DRAVJ_DeleteDecoderInfo(DecoderInfo* decoder) {
    if (!decoder) return;
    std::destroy_at(decoder);
    std::construct_at(decoder);
}

namespace korvo {

bool FrameState::hasShapeOf(const FrameState& other) const {
    const auto sampling = [](const ComponentInfo& component) {
        return std::pair(component.hSamp, component.vSamp);
    };
    // Spans of different lengths are unequal, so this compares numComponents too.
    return frameInfo.process == other.frameInfo.process && imageWidth == other.imageWidth &&
           imageHeight == other.imageHeight &&
           std::ranges::equal(std::span(components, numComponents),
                              std::span(other.components, other.numComponents), {}, sampling, sampling);
}

void destroyDecoder(DecoderInfo* decoder) {
    std::destroy_at(decoder);
    std::free(decoder);
}

DecoderPtr newDecoder() {
    auto* record = static_cast<DecoderInfo*>(std::malloc(sizeof(DecoderInfo)));
    return DecoderPtr(record ? std::construct_at(record) : nullptr);
}

DecoderPtr borrowDecoder(const DecoderInfo& original) {
    DecoderPtr copy = newDecoder();
    if (!copy) return nullptr;
    // Only the DecoderState part is copied; the owning members stay empty, so the copy releases
    // nothing of the original's.
    static_cast<DecoderState&>(*copy) = original;
    for (ComponentInfo*& component : copy->scanComponents) {
        // The copied pointers still lead into the original's components, so each is moved to the
        // same index in the copy.
        if (component) component = &copy->components[component->index];
    }
    return copy;
}

void bindStream(DecoderInfo& decoder, StreamContext& stream) {
    decoder.stream = &stream;
    decoder.io = stream.io;
}

}  // namespace korvo
