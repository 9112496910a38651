// Decoding a whole image with libpng's row reader.
#include <korvo/imaging.h>
#include <korvo/png.h>

#include <cstring>

#include "formats/common/placement.h"
#include "formats/png/finish.h"
#include "formats/png/reader.h"
#include "formats/png/selection.h"
#include "foundation/pixel_format.h"

namespace korvo::formats::kpng {
namespace {

struct Output {
    uint8_t* pixels;
    uint32_t width;
    uint32_t height;
    PixelFormat format;

    size_t rowSize() const { return size_t{width} * bytesPerPixel(format); }
    uint8_t* row(uint32_t y) const { return pixels + y * rowSize(); }
};

struct Selection {
    RowChoice rows;  // at most the image's; an enlargement repeats them
    ColumnChoice columns;
};

// A side of the image over the sample size, rounded either way, lies on the grid of the sample size, and each
// cell takes the row and column that a region over it takes. Other sizes are spread over the image.
Selection select(const ImageHeader& image, const Output& output, uint32_t sampleSize) {
    const auto isSampled = [sampleSize](uint32_t side, uint32_t imageSide) {
        return sampleSize > 1 && (side == imageSide / sampleSize || side == ceilDiv(imageSide, sampleSize));
    };
    const auto rows = isSampled(output.height, image.height)
                          ? RowChoice::onGrid(sampleSize, image.height, output.height)
                          : RowChoice::spread(image.height, std::min(output.height, image.height));
    if (!isSampled(output.width, image.width)) return {rows, ColumnChoice::spread(image.width, output.width)};
    const auto columns = ColumnChoice::everyNth(sampleSize, image.width, image.width, output.width);
    return {rows, columns.extendedTo(output.width)};
}

// Lets a lack of memory be told from damaged data, which libpng reports alike.
png_voidp allocateAndNoteFailure(png_structp png, png_alloc_size_t size) {
    void* block = std::malloc(size);
    if (!block) *static_cast<bool*>(png_get_mem_ptr(png)) = true;
    return block;
}

class WholeImage {
public:
    WholeImage(png_structp png, Reader& reader, const Output& output, uint32_t sampleSize)
        : png_(png),
          reader_(reader),
          header_(reader.header),
          output_(output),
          selection_(select(reader.header, output, sampleSize)),
          finisher_(reader.header, output.format == KORVO_PIXEL_BGRA8888) {}

    bool decode() {
        if (!prepareBuffers()) return false;
        bool outOfMemory = false;
        png_set_mem_fn(png_, &outOfMemory, allocateAndNoteFailure, nullptr);
        reader_.stopsAfterRows = true;
        // zlib checks the sum only at the end of the stream, in the call that gives the last row, so that
        // libpng would drop a row that it decoded whole.
        png_set_option(png_, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
        const bool intact = attempt(png_, [this] { readRows(); }) || reader_.rowsComplete;
        png_set_mem_fn(png_, nullptr, nullptr, nullptr);

        const uint32_t rowsRead = reader_.rowsComplete ? header_.height : png_get_current_row_number(png_);
        if (!intact && (outOfMemory || static_cast<uint16_t>(rowsRead) == 0)) return false;
        deliverRest(header_.interlaced ? header_.height : rowsRead);
        return true;
    }

private:
    bool isRgb565() const { return output_.format == KORVO_PIXEL_RGB565; }

    bool decodesInPlace() const {
        return !isRgb565() && output_.width == header_.width && output_.height == header_.height;
    }

    // Interlaced rows start from zero, so that pixels of passes that never arrive are transparent.
    bool prepareBuffers() {
        if (decodesInPlace()) {
            if (header_.interlaced) std::memset(output_.pixels, 0, output_.height * output_.rowSize());
            return true;
        }
        store_ = Buffer<uint8_t>::zeroed(header_.interlaced ? selection_.rows.count() : 1, header_.width,
                                         kPixelSize);
        if (isRgb565()) unconverted_ = Buffer<uint8_t>::uninitialized(output_.width, kPixelSize);
        return store_ && (unconverted_ || !isRgb565());
    }

    // Where a chosen row is decoded to.
    uint8_t* decodedRow(uint32_t chosen) const {
        if (decodesInPlace()) return output_.row(chosen);
        return store_.data() + (header_.interlaced ? chosen * kPixelSize * header_.width : 0);
    }

    void readRows() {
        if (output_.format == KORVO_PIXEL_BGRA8888) png_set_bgr(png_);
        for (int passesLeft = png_set_interlace_handling(png_); passesLeft > 0; --passesLeft) {
            uint32_t next = 0;
            const auto discardUpTo = [&](uint64_t end) {
                for (; next < end; ++next) png_read_row(png_, nullptr, nullptr);
            };
            for (uint32_t chosen = 0; chosen < selection_.rows.count(); ++chosen, ++next) {
                discardUpTo(selection_.rows.sourceRow(chosen));
                png_read_row(png_, decodedRow(chosen), nullptr);
                if (!header_.interlaced) deliverNext();
            }
            if (passesLeft > 1) discardUpTo(header_.height);
        }
    }

    Range outputRowsOf(uint32_t chosen) const {
        return PointSampler(selection_.rows.count(), output_.height).outputsOf(chosen);
    }

    void deliverNext() {
        const Range rows = outputRowsOf(delivered_);
        uint8_t* row = output_.row(rows.begin);
        uint8_t* pixels = isRgb565() ? unconverted_.data() : row;
        selection_.columns.gather(decodedRow(delivered_), pixels);
        finisher_.finishDecoded(pixels, output_.width);
        if (isRgb565()) {
            rgba8888_to_rgb565(static_cast<int>(output_.width), 1, pixels, reinterpret_cast<uint16_t*>(row));
        }
        for (uint32_t y = rows.begin + 1; y < rows.end; ++y)
            std::memcpy(output_.row(y), row, output_.rowSize());
        ++delivered_;
    }

    // Delivers the rows of an interlaced image, or a last row that libpng gave just before it failed.
    // What damage leaves missing is transparent black, so that a buffer used before never shows through.
    void deliverRest(uint32_t rowsRead) {
        const RowChoice& rows = selection_.rows;
        while (delivered_ < rows.count() && rows.sourceRow(delivered_) < rowsRead) deliverNext();
        if (delivered_ < rows.count()) {
            std::fill(output_.row(outputRowsOf(delivered_).begin), output_.row(output_.height), 0);
        }
    }

    png_structp png_;
    Reader& reader_;
    const ImageHeader& header_;
    Output output_;
    Selection selection_;
    Finisher finisher_;
    Buffer<uint8_t> store_;        // one image row, or every chosen row of an interlaced image
    Buffer<uint8_t> unconverted_;  // an output row on its way to RGB565
    uint32_t delivered_ = 0;       // chosen rows
};

bool isSupported(const Output& output) {
    return output.pixels &&
           isOutputSize({static_cast<int32_t>(output.width), static_cast<int32_t>(output.height)}) &&
           (output.format == KORVO_PIXEL_RGBA8888 || output.format == KORVO_PIXEL_BGRA8888 ||
            output.format == KORVO_PIXEL_RGB565);
}

}  // namespace
}  // namespace korvo::formats::kpng

using namespace korvo::formats::kpng;

int decodeKPNG(const char* pathOrBuffer, uint32_t size, png_rw_ptr read, uint8_t* out, uint32_t width,
               uint32_t height, uint32_t sampleSize, int32_t format) {
    const Output output{out, width, height, static_cast<PixelFormat>(format)};
    OpenImage image;
    if (!isSupported(output) || !onDecodeKPNGInit(&image.png, &image.info, pathOrBuffer, read, size))
        return 0;
    return WholeImage(image.png, *readerOf(image.png), output, sampleSize).decode();
}
