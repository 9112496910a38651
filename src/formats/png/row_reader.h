// A row reader that can be saved and restarted, which libpng's cannot. It gives the same rows, and like
// libpng's it steps through every image row in every pass. Errors go through libpng.
#pragma once

#include "formats/common/sampling.h"
#include "formats/png/idat_stream.h"
#include "formats/png/image_header.h"
#include "foundation/owning.h"

namespace korvo::formats::kpng {

// All that it takes to resume at a row.
struct PngIndexPoint {
    IdatStream::Bookmark bookmark;
    Buffer<uint8_t> previousRow;  // unfiltered
};

class RowReader {
public:
    RowReader(png_structp png, const ImageHeader& header) : png_(png), header_(header), stream_(png) {}

    void start(uint32_t firstChunkPosition);

    // Reads the next row. Those of its pixels that lie in `columns` go to their places in `out`, which
    // starts at the first of these columns; a null `out` discards them. Nothing right of `columns` is
    // reconstructed, so they may widen only after a restore.
    void readRow(Range columns, uint8_t* out, bool bgr);

    void save(PngIndexPoint& point);
    void restore(PngIndexPoint& point, uint32_t pass, uint32_t row);

    void setPass(uint32_t pass) { pass_ = pass; }
    uint32_t rowNumber() const { return rowNumber_; }
    IdatStream& stream() { return stream_; }

private:
    PassGrid grid() const { return passGrid(header_, pass_); }
    size_t storedRowSize() const { return header_.storedSize(grid().pixelsBefore(header_.width)); }
    void reconstructRow(uint32_t pixels);
    void stepRow();

    png_structp png_;
    const ImageHeader& header_;
    IdatStream stream_;
    uint32_t pass_ = 0;
    uint32_t rowNumber_ = 0;

    Buffer<uint8_t> filtered_;  // the filter's number, then the row
    Buffer<uint8_t> row_;       // the last one reconstructed
    Buffer<uint8_t> spare_;
};

}  // namespace korvo::formats::kpng
