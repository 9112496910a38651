// One region on two threads. The work hangs on a child for the whole rectangle, so the caller's handle is
// left as it is and may serve other regions meanwhile.
#include "foundation/dec_info.h"
#include "foundation/input_source.h"
#include "foundation/live_handles.h"
#include "foundation/pixel_format.h"
#include "foundation/threads.h"
#include "jpeg/decoder/drivers/child_handles.h"
#include "jpeg/decoder/drivers/region.h"
#include "jpeg/decoder/parallel/jobs.h"
#include "jpeg/decoder/parallel/split_decode.h"

namespace korvo {
namespace {

// Also keeps both halves of decodeHalves from being empty: from 64 rows on, the lower one has at
// least 32.
constexpr int kFewestRowsToSplit = 64;
constexpr int kHalfRemainder = 16;

// Strips of the output are addressed as runs of packed, upright rows.
bool isWorthSplitting(const DecInfo& region, int width, int height) {
    // keptDecoder is tested before it is asked whether it is progressive. The threads read the
    // source at the same time, so it has to allow that.
    const Rect rect = storedRegion(region);
    return rect.height >= kFewestRowsToSplit && liesWithin(rect, width, height) &&
           isRegionSampleSize(region.sampleSize) && region.keptDecoder &&
           !region.keptDecoder->isProgressive() && canReadConcurrently(*region.source) &&
           bytesPerPixel(region.outputFormat) > 1 && (region.options & KORVO_OPTION_ROTATE_MASK) == 0;
}

// Nothing when the second thread cannot be had.
std::optional<bool> decodeHalves(DecInfo& region, void* output, int width, int height) {
    const Rect rect = storedRegion(region);
    // What half the height has beyond a multiple of 16 is added to the upper part again: 100 rows
    // give 50 + 2 = 52 above and 48 below. For an even height the lower part is thus a multiple of
    // 16.
    const int top = rect.height / 2 + rect.height / 2 % kHalfRemainder;
    const auto half = [&](int y, int rows) {
        return makePart(region, {rect.x, y, rect.width, rows}, static_cast<int>(region.sampleSize), width,
                        height);
    };
    const DecInfoPtr upper = half(rect.y, top);
    const DecInfoPtr lower = half(rect.y + top, rect.height - top);
    if (!upper || !lower) return {};

    // The thread works on this local block and on the child, so both have to live until the join.
    ThreadParam param = paramFor(*lower, output, 0);
    Thread thread;
    if (!thread.start(decode_jpeg2, &param)) return {};
    // The calling thread decodes the upper half itself. Both halves get the same output and canvas
    // size, and each child's band decides which rows it writes.
    const bool upperDecoded = ZIRUDEROR_DecodeJPEG(upper.get(), output, width, height);
    // Needed even when the upper half has failed, and lastResult may be read only after it.
    thread.join();
    return upperDecoded && lower->lastResult == 1;
}

bool decodeJobList(DecInfo& region, void* output, int width, int height) {
    // decode_jpeg_greedy refuses a handle without an output size and passes this one on for each
    // strip, so it is set before a worker starts.
    region.outputWidth = width;
    region.outputHeight = height;
    // Both blocks name the same handle, and so the workers share one job list.
    ThreadParam params[] = {paramFor(region, output, 0), paramFor(region, output, 1)};
    Thread workers[std::size(params)];
    if (!workers[0].start(decode_jpeg_greedy, &params[0]) ||
        !workers[1].start(decode_jpeg_greedy, &params[1])) {
        return false;
    }
    for (Thread& worker : workers) worker.join();
    // One failed strip fails the whole region, and so does one that was never taken, as its flag
    // is still false.
    return std::all_of(region.rdJobList, region.rdJobList + region.rdJobCount,
                       [](const RDJob& job) { return job.succeeded; });
}

}  // namespace
}  // namespace korvo

using namespace korvo;

int ZIRUDEROR_PDecodeRegion(DecInfo* info, void* output, int32_t width, int32_t height, int32_t x, int32_t y,
                            int32_t regionWidth, int32_t regionHeight, int32_t sampleSize) {
    // As in ZIRUDEROR_DecodeRegion, the parent stays whole while its index is read.
    const Pin parent(info, HandleKind::DecInfo);
    if (!parent) return 0;
    const DecInfoPtr region(DRAVJ_CreateTemporaryDecInfo(info, x, y, regionWidth, regionHeight, sampleSize));
    if (!region || !output) return 0;
    // The size that comes back, not the caller's width and height, is used from here on.
    const std::optional<Size> canvas = settleRegion(*region, {width, height});
    if (!canvas) return 0;
    if (isWorthSplitting(*region, canvas->width, canvas->height)) {
        // An empty answer means that no half was started, and the region is then decoded undivided
        // below. A false one is final, with no second attempt.
        if (const std::optional<bool> decoded = decodeHalves(*region, output, canvas->width, canvas->height))
            return *decoded;
    }
    return ZIRUDEROR_DecodeRegionBase(region.get(), output, canvas->width, canvas->height);
}

int ZIRUDEROR_PDecodeRegionBase(DecInfo* instance, void* output, int32_t width, int32_t height, int32_t x,
                                int32_t y, int32_t regionWidth, int32_t regionHeight, int32_t sampleSize) {
    const SharedIndexInUse use(instance);
    if (!use || !output) return 0;
    const int decoded =
        ZIRUDEROR_PDecodeRegion(instance, output, width, height, x, y, regionWidth, regionHeight, sampleSize);
    // Done whether or not the decode succeeded; a call refused above does not get here.
    forgetSharedIndex(*instance);
    return decoded;
}

int ZIRUDEROR_P2DecodeRegion(DecInfo* info, void* output, int32_t width, int32_t height, int32_t x, int32_t y,
                             int32_t regionWidth, int32_t regionHeight, int32_t sampleSize) {
    // As in ZIRUDEROR_DecodeRegion, the parent stays whole while its index is read.
    const Pin parent(info, HandleKind::DecInfo);
    if (!parent) return 0;
    const DecInfoPtr region(DRAVJ_CreateTemporaryDecInfo(info, x, y, regionWidth, regionHeight, sampleSize));
    if (!region || !output) return 0;
    const std::optional<Size> canvas = settleRegion(*region, {width, height});
    if (!canvas) return 0;
    // The list hangs on the temporary handle, so calls on the same parent do not share jobs. It
    // can still be refused: 100 rows from y = 0 at sample size 1 fit one strip of 128, and the
    // region is then decoded undivided.
    if (isWorthSplitting(*region, canvas->width, canvas->height) &&
        DRAVJ_MakeRDJobList(region.get(), output, x, y, regionWidth, regionHeight)) {
        return decodeJobList(*region, output, canvas->width, canvas->height);
    }
    return ZIRUDEROR_DecodeRegionBase(region.get(), output, canvas->width, canvas->height);
}
