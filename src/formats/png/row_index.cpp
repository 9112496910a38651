/*
 * One full read of the image lays down restart points, so that a later read can begin near a
 * wanted row instead of at the top. kpng_build_index creates the index and runs that read; the
 * other entry points then find the index through the Reader and move its one RowReader. Its pass,
 * row and stream position are shared by them all, so each move shapes the reads that follow.
 */
#include "formats/png/row_index.h"

#include "formats/png/reader.h"

namespace korvo::formats::kpng {
namespace {

constexpr uint32_t kStoredRowsPerPoint = 254;

// Null for a null structure; one without an index raises an error.
PngRowIndex* requireIndex(png_structp png) {
    const Reader* reader = readerOf(png);
    if (png && !(reader && reader->index)) png_error(png, "No row index");
    return reader ? reader->index.get() : nullptr;
}

}  // namespace

uint32_t PngRowIndex::spacing(uint32_t pass) const {
    return kStoredRowsPerPoint * passGrid(header_, pass).rowStep;
}

void PngRowIndex::build(uint32_t firstChunkPosition) {
    rows_.start(firstChunkPosition);
    for (int number = 0; number < header_.passCount(); ++number) {
        PassPoints& pass = passes_[number];
        const uint32_t step = spacing(number);
        // One point for each multiple of the step below the height: 600 rows with a step of 254
        // give ceilDiv 3, for rows 0, 254 and 508.
        pass.points.reset(new (std::nothrow) PngIndexPoint[ceilDiv(header_.height, step)]);
        if (!pass.points) outOfMemory(png_);
        for (uint32_t row = 0; row < header_.height; ++row) {
            if (row % step == 0) {
                // Saved before the row is read, while the reader still holds the row above it,
                // which unfiltering will need.
                rows_.save(pass.points[pass.count]);
                ++pass.count;
            }
            rows_.readRow({0, header_.width}, nullptr, false);
        }
    }
    rows_.stream().finishChunk();
}

uint32_t PngRowIndex::restore(uint32_t pass, uint32_t row) {
    // A pass that the image lacks has a count of zero, so it fails here too.
    if (pass >= passes_.size() || row / spacing(pass) >= passes_[pass].count)
        png_error(png_, "No such index point");
    const uint32_t pointRow = roundDown(row, spacing(pass));
    rows_.restore(passes_[pass].points[row / spacing(pass)], pass, pointRow);
    return pointRow;
}

}  // namespace korvo::formats::kpng

using namespace korvo::formats::kpng;

void kpng_build_index(png_structp png) {
    Reader* reader = readerOf(png);
    if (!reader || reader->index) return;
    if (reader->header.width == 0) png_error(png, "Missing IHDR before IDAT");
    png_set_interlace_handling(png);
    reader->index = korvo::tryMake<PngRowIndex>(png, reader->header);
    if (!reader->index) outOfMemory(png);
    // libpng stopped just after the header of the first IDAT chunk.
    reader->index->build(reader->totalRead - kChunkHeaderSize);
}

void kpng_configure_decoder(png_structp png, uint32_t* row, uint32_t pass) {
    // The caller's row becomes the point's: 600 with a spacing of 254 comes back as 508, and the
    // 92 rows between are still to be read.
    if (PngRowIndex* index = requireIndex(png)) *row = index->restore(pass, *row);
}

void kpng_set_read_offset(png_structp png, uint32_t chunkPos, uint32_t remaining) {
    if (PngRowIndex* index = requireIndex(png)) index->rows().stream().reposition(chunkPos, remaining);
}

int32_t png_opt_crc_finish(png_structp png, uint32_t skip) {
    PngRowIndex* index = requireIndex(png);
    return index && !index->rows().stream().finishChunk(skip);
}

uint32_t png_set_interlaced_pass(png_structp png, uint32_t pass) {
    const Reader* reader = readerOf(png);
    if (!reader || pass >= PNG_INTERLACE_ADAM7_PASSES) return 0;
    if (reader->index) reader->index->rows().setPass(pass);
    return adam7Grid(pass).pixelsBefore(reader->header.width);
}
