/*
 * Counts the Huffman symbols of a baseline image by running the encoder with its output switched
 * to counting, then fits tables to the totals. A tall image is cut into four strips, each counted
 * on its own thread into counts of its own, so that the threads share nothing they write; the
 * counts are added up after the joins. A failure returns 0 and leaves the caller's tables
 * untouched.
 */
#include "jpeg/encoder/prescan.h"

#include <algorithm>
#include <functional>

#include "foundation/threads.h"
#include "jpeg/encoder/compress.h"
#include "jpeg/encoder/setup.h"
#include "jpeg/encoder/strips.h"

namespace korvo::encoder {
namespace {

constexpr int kThreadCount = 4;

using StripTasks = std::array<HuffScanThreadInfo, kThreadCount>;

bool countSymbols(RawInfo& raw, int quality, ImageCounts& counts) {
    uint32_t* const dc[] = {counts.dc[0].data(), counts.dc[1].data()};
    uint32_t* const ac[] = {counts.ac[0].data(), counts.ac[1].data()};
    return rav_get_scanning_huffman_with_ptr(&raw, quality, dc, ac);
}

bool countOnThreads(const RawInfo& image, int quality, StripTasks& tasks) {
    const int rows = stripHeightFor(image.height, kThreadCount);
    Thread threads[kThreadCount];
    for (int i = 0; i < kThreadCount; ++i) {
        tasks[i].raw = stripOf(image, i * rows, rows);
        tasks[i].quality = quality;
        // There is no fallback here: the threads already started are joined as the array goes,
        // while the caller still holds their tasks.
        if (!threads[i].start(_rav_thread_scan_huffman, &tasks[i])) return false;
    }
    for (Thread& thread : threads) thread.join();
    return std::ranges::all_of(tasks, &HuffScanThreadInfo::result);
}

// The order of the strips does not matter, since a table depends on the totals alone.
void addCounts(ImageCounts& total, const ImageCounts& part) {
    for (int table = 0; table < kHuffmanTableCount; ++table) {
        std::ranges::transform(total.dc[table], part.dc[table], total.dc[table].begin(), std::plus{});
        std::ranges::transform(total.ac[table], part.ac[table], total.ac[table].begin(), std::plus{});
    }
}

bool fitTables(const RawInfo& image, const ImageCounts& counts, EncTableInfo& tables) {
    // Fitted on a copy, because a later table can fail after an earlier one has succeeded.
    EncTableInfo fitted = tables;
    // An image of one component needs table 0 alone. The format must be one that findInputFormat
    // knows.
    const int usedTables = std::min(findInputFormat(image.format)->componentCount, kHuffmanTableCount);
    for (int table = 0; table < usedTables; ++table) {
        if (!drav_jpeg_gen_optimal_table(nullptr, &fitted.dc[table], counts.dc[table].data()) ||
            !drav_jpeg_gen_optimal_table(nullptr, &fitted.ac[table], counts.ac[table].data())) {
            return false;
        }
    }
    tables = fitted;
    return true;
}

}  // namespace
}  // namespace korvo::encoder

using namespace korvo;
using namespace korvo::encoder;

int rav_get_scanning_huffman_with_ptr(RawInfo* raw, int quality, uint32_t* const* dcCounts,
                                      uint32_t* const* acCounts) {
    // Progressive passes gather their own counts, scan by scan.
    if (!raw || raw->progressive) return 0;
    // No buffer is given, as counting writes nothing.
    const EncDestRequest nowhere = {.kind = KORVO_DEST_MEMORY};
    const EncTableInfo tables = {.quality = quality};
    const EncoderPtr encoder(__rav_jpeg_enc_initiaize(raw, &nowhere, &tables, nullptr));
    if (!encoder) {
        logMessage("rav_encode_jpeg : rav_EJpgInitiaize Fail!!\n");
        return 0;
    }
    encoder->prescanning = true;
    for (int table = 0; table < kHuffmanTableCount; ++table) {
        // The encoder counts straight into the caller's arrays, which must outlive it and are not
        // cleared here.
        encoder->dc[table].counts = dcCounts[table];
        encoder->ac[table].counts = acCounts[table];
    }
    if (processAllRows(*encoder)) return 1;
    logMessage("rav_encode_jpeg : __rav_jpeg_enc_process_image_data Fail!!\n");
    return 0;
}

void* _rav_thread_scan_huffman(void* task) {
    auto& strip = *static_cast<HuffScanThreadInfo*>(task);
    strip.result = countSymbols(strip.raw, strip.quality, strip.counts);
    strip.done = 1;
    return nullptr;
}

int rav_get_scanning_huffman(RawInfo* raw, int quality, EncTableInfo* tables) {
    ImageCounts counts;
    return raw && tables && countSymbols(*raw, quality, counts) && fitTables(*raw, counts, *tables);
}

int rav_multi_scanning_huffman(RawInfo* raw, int quality, EncTableInfo* tables) {
    if (!raw || !tables || raw->progressive) return 0;
    if (raw->height < kMinRowsForThreads) return rav_get_scanning_huffman(raw, quality, tables);
    const InputFormat* format = findInputFormat(raw->format);
    // Semi-planar images are not counted in strips; a short one has already gone the
    // single-threaded way above.
    if (!format || format->layout == Layout::SemiPlanar || !isEncodableSide(raw->height)) return 0;

    const auto tasks = tryMake<StripTasks>();
    if (!tasks || !countOnThreads(*raw, quality, *tasks)) return 0;
    ImageCounts total;
    for (const HuffScanThreadInfo& task : *tasks) addCounts(total, task.counts);
    return fitTables(*raw, total, *tables);
}
