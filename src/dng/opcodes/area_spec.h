// Which samples of an image an opcode works on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dng/opcodes/opcode.h"

namespace korvo::dng {

// Every `rowPitch`-th row and `colPitch`-th column of an area, from its corner, in some consecutive planes.
struct KorvoDngAreaSpec {
    static constexpr uint32_t kStoredBytes = 32;

    // Afterwards the area is not empty, and no pitch exceeds it.
    void getData(KorvoDngStream& stream);
    // The part of `tile` from the first to the last selected row and column; all of it if the area is empty.
    KorvoDngRect getOverlap(const KorvoDngRect& tile) const;

    KorvoDngRect area;
    uint32_t plane = 0;
    uint32_t planes = 1;
    uint32_t rowPitch = 1;
    uint32_t colPitch = 1;
};

// An area spec cut down to what one quadrant of an image holds of it.
struct Selection {
    KorvoDngPixelBuffer view;  // of the image, in the coordinates of `spec`
    KorvoDngAreaSpec spec;     // inside the view
    uint32_t rows = 0;         // selected ones
    uint32_t cols = 0;

    // In samples, from one selected row or column to the next.
    ptrdiff_t rowAdvance() const { return static_cast<ptrdiff_t>(spec.rowPitch) * view.rowStep; }
    ptrdiff_t colAdvance() const { return static_cast<ptrdiff_t>(spec.colPitch) * view.colStep; }

    // Calls `makeMapper(row, plane)` for each selected row of each plane. What that returns is called as
    // `mapper(sample, index)` for the row's selected samples from left to right, and gives their new values.
    template <typename Sample, typename MakeMapper>
    void mapRows(MakeMapper makeMapper) const {
        const ptrdiff_t advance = colAdvance();
        for (uint32_t i = 0; i < rows; ++i) {
            const int32_t row = spec.area.top + static_cast<int32_t>(i * spec.rowPitch);
            for (uint32_t plane = spec.plane; plane < spec.plane + spec.planes; ++plane) {
                Sample* samples = view.at<Sample>(row, spec.area.left, plane);
                auto mapper = makeMapper(row, plane);
                for (uint32_t index = 0; index < cols; ++index) {
                    Sample& sample = samples[static_cast<ptrdiff_t>(index) * advance];
                    sample = mapper(sample, index);
                }
            }
        }
    }

    template <typename Sample, typename Mapper>
    void mapSamples(Mapper mapper) const {
        mapRows<Sample>(
            [&](int32_t, uint32_t) { return [&](Sample sample, uint32_t) { return mapper(sample); }; });
    }
};

// An in-place opcode whose parameters begin with an area spec.
class AreaOpcode : public KorvoDngInplaceOpcode {
public:
    void processArea(const StageContext& context, KorvoDngImage& image,
                     const KorvoDngRect& quadrant) const final;
    uint64_t workOn(const KorvoDngRect& bounds) const final;
    KorvoDngRect getModifiedBounds(const KorvoDngRect& imageBounds) const final {
        return mAreaSpec.getOverlap(imageBounds);
    }

    KorvoDngAreaSpec mAreaSpec;

protected:
    AreaOpcode(OpcodeId id, KorvoDngStream& stream);
    AreaOpcode(OpcodeId id, const KorvoDngAreaSpec& areaSpec)
        : KorvoDngInplaceOpcode(id), mAreaSpec(areaSpec) {}

    // Whether the record said that this many bytes follow the area spec.
    bool hasBytesAfterSpec(uint64_t bytes) const {
        return paramBytes_ == KorvoDngAreaSpec::kStoredBytes + bytes;
    }

private:
    // The selection is not empty.
    virtual void processSelection(const Selection& selection) const = 0;

    uint32_t paramBytes_ = 0;
};

}  // namespace korvo::dng
