/*
 * Chooses the inverse DCT for each component and answers what that choice implies. installIdcts
 * fills the decoder's slots and block sizes, either per component by size or from one table for
 * the whole scale; componentIdct later reads the slot by the same test, sizesPerComponent, so the
 * two must stay in step. The functions multipliersFor and lastPositionRead derive the multiplier
 * table and the coefficient range from the member chosen.
 */
#include "jpeg/decoder/idct/selection.h"

#include <algorithm>
#include <bit>
#include <span>

#include "jpeg/decoder/idct/idct.h"

namespace korvo {
namespace {

struct SizedMember {
    int width, height;
    IdctFunc member;
    IdctFunc ragged;  // takes its place when the image is not a whole number of MCUs; may be null
};

// Holds sides of 1, 2, 4 and 8 where neither is more than twice the other; installBySize limits
// its shapes to that ratio.
constexpr SizedMember kMembersBySize[] = {
    {1, 1, DRAVJ_DoIdct_1x1, nullptr},
    {1, 2, DRAVJ_DoIdct_1x2, nullptr},
    {2, 1, DRAVJ_DoIdct_2x1, nullptr},
    {2, 2, DRAVJ_DoIdct_2x2, DRAVJ_DoIdct_2x2_t},
    {2, 4, DRAVJ_DoIdct_2x4, nullptr},
    {4, 2, DRAVJ_DoIdct_4x2, nullptr},
    {4, 4, DRAVJ_DoIdct_4x4, DRAVJ_DoIdct_4x4_t},
    {4, 8, DRAVJ_DoIdct_4x8, nullptr},
    {8, 4, DRAVJ_DoIdct_8x4, nullptr},
    {8, 8, DRAVJ_DoIdct_islow, nullptr},
};

// Members take their multipliers as a void pointer, so a mismatch would not show at compile time.
// One that reads 32-bit multipliers must be listed here.
constexpr IdctFunc kWideMembers[] = {DRAVJ_DoIdct_4x4_t, DRAVJ_DoIdct_2x2_t, DRAVJ_DoIdct_4x4,
                                     DRAVJ_DoIdct_2x2,   DRAVJ_DoIdct_1x1,   DRAVJ_DoIdct_8to3};

bool sizesPerComponent(const DecoderInfo& decoder) {
    return decoder.onePass && decoder.scaleIndex <= kEighthScale;
}

// Doubles a block's side for as long as that does the work of upsampling.
int enlargedSide(int side, int sampling, int maxSampling) {
    // Side 4 with sampling 1 of 2 becomes 8, and the component needs no upsampling. Sampling 2 of
    // 3 stays as it is, because 3 is no multiple of 4.
    for (; side < kBlockSide && maxSampling % (2 * sampling) == 0; sampling *= 2) side *= 2;
    return side;
}

void installBySize(DecoderInfo& decoder, int c) {
    ComponentInfo& component = decoder.components[c];
    const int width = enlargedSide(scaledBlockSide(decoder), component.hSamp, decoder.maxHSamp);
    const int height = enlargedSide(scaledBlockSide(decoder), component.vSamp, decoder.maxVSamp);
    // A 2 x 8 block becomes 2 x 4, the closest shape with a member, and upsampling has to do the
    // rest. Both limits use the sizes from before either was cut.
    component.dctHScaledSize = std::min(width, 2 * height);
    component.dctVScaledSize = std::min(height, 2 * width);

    const bool ragged = decoder.isRagged();
    for (const SizedMember& entry : kMembersBySize) {
        if (entry.width != component.dctHScaledSize || entry.height != component.dctVScaledSize) continue;
        decoder.edgeIdctSlots[c] = ragged ? entry.ragged : nullptr;
        decoder.idctSlots[c] = ragged && entry.ragged ? entry.ragged : entry.member;
    }
}

std::span<const IdctFunc> tableForScale(const DecoderInfo& decoder) {
    const bool alternative =
        (decoder.owner->options & KORVO_OPTION_ALTERNATIVE_IDCT) && !decoder.isProgressive();
    switch (decoder.scaleIndex) {
        case kFullScale: return alternative ? pIDctFuncIslow : pIDctFunc;
        case kHalfScale: return alternative ? pIDctResizeFunc : pIDctResizeFunc2to1;
        case kQuarterScale: return pIDctResizeFunc4to1;
        case kEighthScale:
            return decoder.scaleNumerator == kThreeEighths ? pIDctResizeFunc8to3 : pIDctResizeFunc8to1;
        // An empty span copies nothing into the slots; componentIdct does not read them at these
        // scales.
        default: return {};
    }
}

}  // namespace

int scaledBlockSide(const DecoderInfo& decoder) {
    // Numerator 3 with a shift of 3 gives 24 >> 3 = 3. Where the shift would leave 0, a block
    // still yields one sample.
    return std::max((kBlockSide * decoder.scaleNumerator) >> decoder.scaleIndex, 1);
}

void installIdcts(DecoderInfo& decoder) {
    std::ranges::fill(decoder.edgeIdctSlots, nullptr);
    if (sizesPerComponent(decoder)) {
        for (int c = 0; c < decoder.numComponents; ++c) installBySize(decoder, c);
        return;
    }
    for (ComponentInfo& component : decoder.components)
        component.dctHScaledSize = component.dctVScaledSize = scaledBlockSide(decoder);
    std::ranges::copy(tableForScale(decoder), decoder.idctSlots);
}

IdctFunc componentIdct(const DecoderInfo& decoder, int component) {
    // Regions use the members of the whole picture, so that they tile it without seams.
    if (decoder.scaleIndex > kEighthScale) return DRAVJ_DoIdct_1x1;
    if (sizesPerComponent(decoder)) return decoder.idctSlots[component];
    // The last slot of each table serves blocks of any shape.
    return decoder.idctSlots[(decoder.scaleIndex == kFullScale ? kIdctSlots : kResizeIdctSlots) - 1];
}

int cornerEnd(int side) {
    // The corners of 1, 2, 4 and 8 samples a side end at these zig-zag positions: (0, 0), (1, 1), (3, 3) and
    // (7, 7).
    constexpr int kCornerEnds[] = {0, 4, 24, kBlockCoefs - 1};
    // Sides between powers of two round up: 3 becomes 4, whose index is 2, and the answer is 24.
    // No coefficient of that corner comes later in zig-zag order.
    return kCornerEnds[std::countr_zero(std::bit_ceil(unsigned(std::clamp(side, 1, kBlockSide))))];
}

int lastPositionRead(const DecoderInfo& decoder, int c, int enlarged) {
    const ComponentInfo& component = decoder.components[c];
    const IdctFunc member = componentIdct(decoder, c);
    // These two average the full-size block, so their small output says nothing about how far they
    // read.
    const bool readsWholeBlock = member == DRAVJ_DoIdct_4x4_t || member == DRAVJ_DoIdct_2x2_t;
    const int side = readsWholeBlock
                         ? kBlockSide
                         : enlarged * std::max(component.dctHScaledSize, component.dctVScaledSize);
    return cornerEnd(side);
}

const void* multipliersFor(IdctFunc member, const DequantTable& table) {
    if (std::ranges::find(kWideMembers, member) != std::end(kWideMembers)) return table.wide;
    return table.narrow;
}

}  // namespace korvo
