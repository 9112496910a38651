/*
 * Cuts an image into horizontal strips, encodes each into a buffer of its own, and joins the bytes
 * from top to bottom. Both entry points check the image, then settle the Huffman tables before a
 * strip starts, because the tasks share them. The file route posts strips of 64 rows to a pool and
 * writes them out once all are coded. The memory route gives up to six strips a thread each and
 * appends the results in order as it joins the threads. A strip that gets no worker is encoded on
 * the calling thread.
 */
#include "jpeg/encoder/parallel.h"

#include <algorithm>

#include "foundation/output_file.h"
#include "foundation/threads.h"
#include "jpeg/encoder/markers.h"
#include "jpeg/encoder/setup.h"
#include "jpeg/encoder/strips.h"

namespace korvo::encoder {
namespace {

constexpr const char* kToFile = "ZIRUDEROR_PEncodeJpegToFile";
constexpr const char* kToMemory = "ZIRUDEROR_PEncodeJpegToBuffer";

constexpr int kThreadCount = 6;
// A multiple of 8 and of 16, so no strip but the last can end inside a row of MCUs of either
// height. An image of 1000 rows makes 16 strips, the last starting at row 960.
constexpr int kFileStripRows = 64;

void runStrip(void* strip) { _rav_tencode_jpeg_to_file(static_cast<EncStripInfo*>(strip)); }

void* runStripThread(void* strip) {
    runStrip(strip);
    return nullptr;
}

// Each strip checks only its own height, and the header states that of the image.
bool checkImage(RawInfo& image, const char* operation, int formatPoint) {
    if (!findInputFormat(image.format)) {
        logPoint(operation, formatPoint);
        return false;
    }
    if (isEncodableSide(image.height)) return true;
    image.error = KORVO_ENCODE_BAD_SIZE;
    return false;
}

// The pre-scan is optional: if it is off or fails, tablesPresent stays false and the encode still
// goes ahead. The tables are filled in all together or not at all.
EncTableInfo sharedTables(RawInfo& image, int quality) {
    EncTableInfo tables = {.quality = quality};
    tables.tablesPresent = image.optimise && rav_multi_scanning_huffman(&image, quality, &tables);
    return tables;
}

// A byte for each pixel is seldom outgrown, and costs nothing until it is touched.
bool prepareStrip(EncStripInfo& strip, const RawInfo& rows, EncTableInfo& tables) {
    strip.raw = rows;
    strip.tables = &tables;
    strip.quality = tables.quality;
    // The width is checked before the product, which a bad one could make negative or overflow.
    // 1920 by 64 pixels ask for 122880 bytes, and a tiny strip still gets room for the headers.
    strip.outputSize = std::max(isEncodableSide(rows.width) ? rows.width * rows.height : 0, kMaxHeaderSize);
    strip.output = static_cast<uint8_t*>(ZIRUDEROR_OsMalloc(strip.outputSize));
    return strip.output != nullptr;
}

std::span<const uint8_t> outputOf(const EncStripInfo& strip) {
    return {strip.output, static_cast<size_t>(strip.outputSize)};
}

bool encodeOnPool(const RawInfo& image, std::span<EncStripInfo> strips, EncTableInfo& tables) {
    const PoolPtr pool(korvo_threadpool_init(kThreadCount));
    int firstRow = 0;
    for (EncStripInfo& strip : strips) {
        if (!prepareStrip(strip, stripOf(image, firstRow, kFileStripRows), tables)) return false;
        // With wait at 0, a strip that is not posted is encoded here at once, so a refused task
        // costs time but loses no strip.
        if (korvo_threadpool_add_task(pool.get(), runStrip, &strip, /*wait=*/0) != KORVO_POOL_POSTED) {
            runStrip(&strip);
        }
        firstRow += kFileStripRows;
    }
    if (pool) runPendingTasks(*pool);
    return true;
}

// Every strip is coded before the file is touched, so a strip that failed leaves it as it was.
bool writeStrips(RawInfo& image, std::span<const EncStripInfo> strips, const char* path) {
    if (std::ranges::find(strips, 0, &EncStripInfo::result) != strips.end()) return false;
    OutputFile file(path);
    const auto write = [&file](const EncStripInfo& strip) {
        return writeAll(file.stream(), outputOf(strip));
    };
    // The order matters: commit() is reached only after every strip has been written.
    if (file && std::ranges::all_of(strips, write) && file.commit()) return true;
    image.error = KORVO_ENCODE_FILE_ERROR;
    return false;
}

bool collectStrip(RawInfo& image, const EncStripInfo& strip, JEDest& output) {
    if (!strip.result) return failAt(kToMemory, 1560, false, kTagJpegStat);
    if (output.write(outputOf(strip))) return true;
    image.error = KORVO_ENCODE_OUT_OF_MEMORY;
    return failAt(kToMemory, 1572, false, kTagJpegStat);
}

}  // namespace

EncStripInfo::~EncStripInfo() { ZIRUDEROR_OsFree(output); }

bool encodeStripsToFile(RawInfo& image, const char* path, int quality) {
    if (!checkImage(image, kToFile, 802)) return false;
    EncTableInfo tables = sharedTables(image, quality);
    const size_t count = ceilDiv(image.height, kFileStripRows);
    const std::unique_ptr<EncStripInfo[]> strips(new (std::nothrow) EncStripInfo[count]);
    if (!strips) return false;
    if (!encodeOnPool(image, {strips.get(), count}, tables)) {
        image.error = KORVO_ENCODE_OUT_OF_MEMORY;
        return failAt(kToFile, 845, false, kTagJpegStat);
    }
    return writeStrips(image, {strips.get(), count}, path);
}

bool encodeStripsToMemory(RawInfo& image, uint8_t*& buffer, int& size, int quality) {
    if (!checkImage(image, kToMemory, 1414)) return false;
    EncTableInfo tables = sharedTables(image, quality);
    const int rows = stripHeightFor(image.height, kThreadCount);
    // Must not exceed kThreadCount, the size of both arrays below.
    const int count = ceilDiv(image.height, rows);

    EncStripInfo strips[kThreadCount];
    Thread threads[kThreadCount];  // declared last, so joined before the strips are freed
    for (int i = 0; i < count; ++i) {
        if (!prepareStrip(strips[i], stripOf(image, i * rows, rows), tables)) {
            image.error = KORVO_ENCODE_OUT_OF_MEMORY;
            size = 0;
            return failAt(kToMemory, 1456, false, kTagJpegStat);
        }
        if (!threads[i].start(runStripThread, &strips[i])) runStrip(&strips[i]);
    }

    JEDest output;
    bool complete = output.open({.kind = KORVO_DEST_MEMORY, .buffer = buffer, .capacity = std::max(size, 0)});
    for (int i = 0; i < count && complete; ++i) {
        threads[i].join();
        complete = collectStrip(image, strips[i], output);
    }
    // Handed back on failure too, so that the caller holds whatever buffer the output ended with.
    buffer = output.buffer();
    size = output.total();
    return complete;
}

}  // namespace korvo::encoder

int _rav_tencode_jpeg_to_file(korvo::encoder::EncStripInfo* strip) {
    // Buffer and size go by address: the encode replaces the capacity with the length, and
    // whatever pointer it leaves is the one the strip frees.
    strip->result = rav_enc_jpeg_to_buffer_ex(&strip->raw, &strip->output, &strip->outputSize, strip->tables);
    strip->done = 1;
    return 0;
}
