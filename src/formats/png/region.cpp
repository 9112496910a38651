// Decoding rectangles of an indexed image.
#include <korvo/png.h>

#include <utility>

#include "formats/common/fit.h"
#include "formats/png/finish.h"
#include "formats/png/reader.h"
#include "formats/png/selection.h"

namespace korvo::formats::kpng {
namespace {

struct Rectangle {
    uint32_t left, top, width, height;
};

// The part of a request that lies in the whole picture at the sample size: every cell of it that starts
// inside the image and within the picture's reach.
struct RegionPlan {
    Range span;            // the image columns to decode
    ColumnChoice columns;  // within the span
    uint32_t top;
    RowChoice rows;  // from `top`, which lies on the grid of the sample size
    size_t outputRowSize;
};

RegionPlan planRegion(const ImageHeader& image, Rectangle area, uint32_t sampleSize) {
    const uint32_t outputWidth = area.width / sampleSize;
    const uint32_t left = std::min(area.left, image.width);
    const Range span{left, left + std::min(area.width, image.width - left)};
    // A cell that the image ends in takes the image's last column, as in a whole picture.
    const uint32_t reach = wholePictureReach(image.width, sampleSize);
    const uint32_t columnCount = left < reach ? std::min(outputWidth, ceilDiv(reach - left, sampleSize)) : 0;
    const auto columns =
        ColumnChoice::everyNth(std::min(sampleSize, image.width), image.width, span.size(), columnCount)
            .extendedTo(columnCount);

    const uint32_t rowStep = std::min(sampleSize, image.height), rowsBelowTop = image.height - area.top;
    const uint32_t rowReach = wholePictureReach(image.height, sampleSize);
    const uint32_t rowsInReach = rowReach > area.top ? rowReach - area.top : 0;
    const uint32_t rowCount =
        std::min(area.height / sampleSize, ceilDiv(std::min(rowsInReach, rowsBelowTop), rowStep));
    return {span, columns, area.top, RowChoice::onGrid(rowStep, rowsBelowTop, rowCount),
            outputWidth * kPixelSize};
}

class RegionDecoder {
public:
    RegionDecoder(Reader& reader, const RegionPlan& plan, uint8_t* out)
        : reader_(reader), plan_(plan), out_(out), finisher_(reader.header, reader.bgr) {}

    bool decode(png_structp png) {
        if (plan_.rows.count() == 0 || plan_.columns.count() == 0) return true;
        store_ =
            Buffer<uint8_t>::zeroed(interlaced() ? plan_.rows.count() : 1, plan_.span.size(), kPixelSize);
        return store_ && attempt(png, [this] {
                   for (int pass = 0; pass < reader_.header.passCount(); ++pass) readPass(pass);
               });
    }

private:
    bool interlaced() const { return reader_.header.interlaced; }

    // A row is complete, and delivered, once the last pass has gone over it.
    void readPass(int pass) {
        RowReader& rows = reader_.index->rows();
        uint32_t next = reader_.index->restore(pass, plan_.top);
        for (uint32_t y = 0; y < plan_.rows.count(); ++y, ++next) {
            uint8_t* stored = store_.data() + (interlaced() ? y * kPixelSize * plan_.span.size() : 0);
            for (; next < plan_.top + plan_.rows.sourceRow(y); ++next)
                rows.readRow(plan_.span, nullptr, false);
            rows.readRow(plan_.span, stored, reader_.bgr);
            if (pass + 1 < reader_.header.passCount()) continue;

            uint8_t* row = out_ + y * plan_.outputRowSize;
            plan_.columns.gather(stored, row);
            finisher_.finishDecoded(row, plan_.columns.count());
        }
    }

    Reader& reader_;
    RegionPlan plan_;
    uint8_t* out_;
    Finisher finisher_;
    Buffer<uint8_t> store_;  // the span of one row, or of every chosen row of an interlaced image
};

}  // namespace
}  // namespace korvo::formats::kpng

using namespace korvo::formats::kpng;

PngTileIndex* onBuildTileIndexKPNG(const char* pathOrBuffer, uint32_t size, png_rw_ptr read, int32_t format) {
    OpenImage image;
    if (!onDecodeKPNGInit(&image.png, &image.info, pathOrBuffer, read, size)) return nullptr;
    auto index = korvo::allocateRecord<PngTileIndex>();
    if (!index || !attempt(image.png, [&] { kpng_build_index(image.png); })) return nullptr;

    const ImageHeader& header = readerOf(image.png)->header;
    index->png = std::exchange(image.png, nullptr);
    index->info = std::exchange(image.info, nullptr);
    index->format = format;
    index->width = header.width;
    index->height = header.height;
    index->source = read ? const_cast<char*>(pathOrBuffer) : nullptr;
    return index.release();
}

int onDecodeKPNGSubset(PngTileIndex* index, uint8_t* out, uint32_t left, uint32_t top, uint32_t width,
                       uint32_t height, uint32_t sampleSize) {
    Reader* reader = index ? readerOf(index->png) : nullptr;
    if (!reader || !reader->index || !out || sampleSize == 0 || top >= reader->header.height) return 0;
    if (index->format != KORVO_PIXEL_RGBA8888 && index->format != KORVO_PIXEL_BGRA8888) return 0;
    // The index describes the bytes of the file as it was, which a write in place has changed.
    if (reader->fileVersion &&
        korvo::FileVersion::of(static_cast<FILE*>(png_get_io_ptr(index->png))) != reader->fileVersion)
        return 0;
    reader->bgr = index->format == KORVO_PIXEL_BGRA8888;
    const RegionPlan plan = planRegion(reader->header, {left, top, width, height}, sampleSize);
    return RegionDecoder(*reader, plan, out).decode(index->png);
}

int getSubImageBufferForKPNG() { return 1; }
