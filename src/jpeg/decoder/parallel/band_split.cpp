// The strategies that cut the output into a few bands, each with its own thread and source.
#include <optional>

#include "foundation/dec_info.h"
#include "foundation/log.h"
#include "foundation/threads.h"
#include "jpeg/decoder/drivers/child_handles.h"
#include "jpeg/decoder/parallel/jobs.h"
#include "jpeg/decoder/parallel/split_decode.h"
#include "jpeg/decoder/parallel/split_plan.h"

namespace korvo {
namespace {

constexpr int kRestartStrips = 4;
constexpr int kMostBands = kRestartStrips + 1;  // the remainder may need its own
constexpr float kTopShare = 0.6f;
constexpr int kTopAlignment = 16;

struct Request {
    DecInfo& info;
    void* output;
    int width, height, sampleSize;

    Rect area() const { return info.regionFlag ? storedRegion(info) : Rect{0, 0, width, height}; }
    int decodeUnsplit() const { return ZIRUDEROR_DecodeJPEG(&info, output, width, height); }
};

// The thread is the last member, so it has ended before its child and its block go.
struct Band {
    DecInfoPtr child;
    ThreadParam param;
    Thread thread;
};

// Cuts the area into bands of `rows` rows, the last taking what is left. Answers whether all were decoded.
bool decodeBands(const Request& request, int count, int rows, bool callerTakesFirst, const char* operation,
                 int noChildPoint) {
    // As at the start of any decode, an old cancellation is forgotten.
    storeStatus(request.info, 0);
    const Rect area = request.area();
    Band storage[kMostBands];
    const std::span bands(storage, count);
    for (int i = 0; i < count; ++i) {
        const Rect rect{area.x, area.y + i * rows, area.width,
                        i == count - 1 ? area.height - i * rows : rows};
        bands[i].child = makePart(request.info, rect, request.sampleSize, request.width, request.height);
        if (!bands[i].child) return failAt(operation, noChildPoint, false, kTagJpegStat);
        bands[i].param = paramFor(*bands[i].child, request.output, i);
    }
    for (Band& band : bands.subspan(callerTakesFirst)) {
        if (band.thread.start(decode_jpeg, &band.param)) continue;
        cancelDecInfo(request.info);
        return false;
    }
    if (callerTakesFirst) decode_jpeg(&bands[0].param);
    for (Band& band : bands) band.thread.join();
    // The bands serve only a request that is the reduced picture itself, which a whole decode leaves as the
    // handle's output size.
    request.info.outputWidth = static_cast<uint32_t>(request.width);
    request.info.outputHeight = static_cast<uint32_t>(request.height);
    return std::all_of(bands.begin(), bands.end(),
                       [](const Band& band) { return band.child->lastResult == 1; });
}

// The bands are regions of the image reduced by a power of two up to 1/8, so they serve only a request for
// that image itself, of which a whole decode writes every row; the request's size decides the reduction, as
// it does there. Anything else is decoded on the calling thread.
std::optional<Request> cutRequest(const Request& request) {
    const DecInfo& info = request.info;
    const int reduction =
        exactReduction({static_cast<int>(info.imageWidth), static_cast<int>(info.imageHeight)},
                       {request.width, request.height});
    if (reduction == 0 || reduction > kBlockSide || !isSplitFormat(info.outputFormat) ||
        !liesWithin(request.area(), request.width, request.height) || !maySplit(request.info)) {
        return std::nullopt;
    }
    Request cut = request;
    cut.sampleSize = reduction;
    return cut;
}

int decodeRestartStrips(const Request& whole) {
    const std::optional<Request> request = cutRequest(whole);
    if (!request || request->area().height < kRestartStrips) return whole.decodeUnsplit();
    const DecInfo& info = request->info;
    const auto mcuSide = [](uint32_t sampling) {
        return kBlockSide * std::max(1, static_cast<int>(sampling));
    };
    const int alignment = restartAlignment(static_cast<int>(info.imageWidth),
                                           {mcuSide(info.maxHSampling), mcuSide(info.maxVSampling)},
                                           static_cast<int>(info.restartInterval));
    const int height = request->area().height;
    const int rows = roundUp(height / kRestartStrips, alignment);
    const int point = info.source->type == KORVO_SOURCE_PATH ? 2926 : 2971;
    return decodeBands(*request, ceilDiv(height, rows), rows, false, "ZIRUDEROR_PDecodeJPEG_RST", point);
}

int decodeSixtyForty(const Request& whole) {
    const std::optional<Request> request = cutRequest(whole);
    if (!request) return whole.decodeUnsplit();
    request->info.decodeStarted = KORVO_AUTOSAVE_ON;
    const int top =
        roundDown(static_cast<int>(kTopShare * static_cast<float>(request->area().height)), kTopAlignment);
    const int point = request->info.source->type == KORVO_SOURCE_PATH ? 3241 : 3293;
    return decodeBands(*request, 2, top, true, "ZIRUDEROR_PDecodeJPEG_No_RST", point);
}

bool isAcceptable(const DecInfoInUse& info, const void* output) { return info && info->source && output; }

}  // namespace
}  // namespace korvo

using namespace korvo;

int ZIRUDEROR_PDecodeJPEG_RST(DecInfo* info, void* output, int32_t width, int32_t height,
                              int32_t sampleSize) {
    const DecInfoInUse use(info);
    return isAcceptable(use, output) && decodeRestartStrips({*info, output, width, height, sampleSize});
}

int ZIRUDEROR_PDecodeJPEG_No_RST(DecInfo* info, void* output, int32_t width, int32_t height,
                                 int32_t sampleSize) {
    const DecInfoInUse use(info);
    return isAcceptable(use, output) && decodeSixtyForty({*info, output, width, height, sampleSize});
}
