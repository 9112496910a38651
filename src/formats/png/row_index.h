// Restart points spread over every pass of an image. Errors go through libpng.
#pragma once

#include <array>
#include <memory>

#include "formats/png/row_reader.h"

namespace korvo::formats::kpng {

class PngRowIndex {
public:
    PngRowIndex(png_structp png, const ImageHeader& header)
        : png_(png), header_(header), rows_(png, header) {}

    // Reads the whole image once.
    void build(uint32_t firstChunkPosition);

    // Restarts at the point of a pass at or above an image row, and returns the point's row.
    uint32_t restore(uint32_t pass, uint32_t row);

    RowReader& rows() { return rows_; }

private:
    struct PassPoints {
        std::unique_ptr<PngIndexPoint[]> points;
        uint32_t count = 0;
    };

    // In image rows.
    uint32_t spacing(uint32_t pass) const;

    png_structp png_;
    const ImageHeader& header_;
    RowReader rows_;
    std::array<PassPoints, PNG_INTERLACE_ADAM7_PASSES> passes_;
};

}  // namespace korvo::formats::kpng
