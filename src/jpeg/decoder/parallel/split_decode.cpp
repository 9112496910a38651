// The dispatcher of parallel decoding, and the midpoint split.
#include "jpeg/decoder/parallel/split_decode.h"

#include <korvo/probe.h>

#include "foundation/dec_info.h"
#include "foundation/input_source.h"
#include "foundation/threads.h"
#include "jpeg/decoder/drivers/child_handles.h"
#include "jpeg/decoder/drivers/decode.h"
#include "jpeg/decoder/drivers/open_pass.h"
#include "jpeg/decoder/parallel/jobs.h"
#include "jpeg/decoder/parallel/split_plan.h"

namespace korvo {
namespace {

// A midpoint is at the first row of a strip, which is enough only if no strip needs the rows above it.
bool mapsRowToRow(const DecoderInfo& header, Size output, int sampleSize) {
    // The geometry depends on the handle's options, so maySplit() must have settled the
    // orientation before this.
    const OutputGeometry geometry = planOutput(header, {.canvas = output, .options = header.owner->options});
    return geometry.oneToOne && geometry.scaleFactor == sampleSize &&
           Size{geometry.outputWidth, geometry.outputHeight} == output;
}

// The probes' summary does not tell of the first scan, so the header is read once more.
SplitPlan planFor(DecInfo& info, Size output, int sampleSize) {
    // maySplit() stands last, so a handle refused by the earlier tests keeps its orientation
    // unsettled.
    if (info.progressive || info.outputFormat == KORVO_PIXEL_RGB565 || !isSplitFormat(info.outputFormat) ||
        !maySplit(info)) {
        return {};
    }
    // The decoder reads through the stream of the pass, so it is declared second and destroyed
    // first. When no pass opens, the null header leads to the single-threaded plan.
    const std::unique_ptr<Pass> pass = openPass(info, "ZIRUDEROR_PDecodeJPEG", __LINE__, __LINE__);
    const DecoderPtr header(pass ? DRAVJ_PreInitialize(&info, &pass->stream()) : nullptr);
    if (!header || header->isProgressive() || needsSecondDecoder(*header)) return {};

    // The strategies go by these, and a probe may have found another frame than the decoder does.
    info.imageWidth = header->imageWidth;
    info.imageHeight = header->imageHeight;
    info.maxHSampling = header->maxHSamp;
    info.maxVSampling = header->maxVSamp;
    info.restartInterval = header->restartInterval;
    const SplitPlan plan = planSplit({.image = {header->imageWidth, header->imageHeight},
                                      .output = output,
                                      .sampleSize = sampleSize,
                                      .components = header->numComponents,
                                      .mcu = {kBlockSide * header->maxHSamp, kBlockSide * header->maxVSamp},
                                      .restartInterval = header->restartInterval,
                                      .sourceSize = info.source->size,
                                      .hasRegion = info.regionFlag != 0});
    // Only the midpoint strategies have jobs. When their rows do not map one to one, the empty
    // plan sends the caller to the single-threaded decode.
    return plan.jobs == 0 || mapsRowToRow(*header, output, plan.sampleSize) ? plan : SplitPlan{};
}

// Hangs the split on the handle, where the caller's pass finds it, and restores the handle afterwards.
class MidpointSplit {
public:
    // The initialisers save the region and sample size before the body overwrites them. `jobs`
    // must not be empty, and it must outlive the caller's pass together with the pool, since the
    // handle holds bare pointers to both.
    MidpointSplit(DecInfo& info, const SplitPlan& plan, std::span<RDJob> jobs, korvo_threadpool& pool,
                  void* output, Size size)
        : info_(info), region_(storedRegion(info)), sampleSize_(info.sampleSize), size_(size) {
        info.splitActive = 1;
        info.splitOutput = static_cast<uint8_t*>(output);
        info.splitPool = &pool;
        info.splitThreads = plan.workers;
        info.splitJobTable = jobs.data();
        info.splitJobs = plan.jobs;
        info.splitNextJob = 0;
        info.requestWidth = size.width;
        info.requestHeight = size.height;
        info.sampleSize = plan.sampleSize;
        if (plan.strategy == Strategy::LargeMidpoints) {
            info.largeSource = info.segmentInfo = 1;
        } else {
            const int top = jobs.back().strip.bottom();
            // The caller's pass becomes a region decode of the rows that the jobs leave over. With
            // 4000 rows at full size and 31 jobs of 128, it starts at row 3968 and covers 32 rows.
            setRegion(info, {0, top, size.width, size.height - top}, plan.sampleSize);
            info.splitPart = 1;
        }
    }
    MidpointSplit(const MidpointSplit&) = delete;
    MidpointSplit& operator=(const MidpointSplit&) = delete;

    ~MidpointSplit() {
        setRegion(info_, region_, sampleSize_);
        // Midpoints are planned only for a handle without a region, so 0 is the earlier value of
        // regionFlag. It is cleared after setRegion(), so that it ends at 0 whatever that call
        // does to it.
        info_.regionFlag = info_.splitPart = info_.splitActive = info_.largeSource = 0;
        info_.splitJobs = info_.splitNextJob = 0;
        info_.splitOutput = nullptr;
        info_.splitPool = nullptr;
        info_.splitJobTable = nullptr;
        info_.outputWidth = size_.width;
        info_.outputHeight = size_.height;
    }

    // Posts each job as it reaches its first row. Over a large source that is all it does; otherwise it goes
    // on to decode the rows below the last job.
    bool runCallersPass() const {
        // A large source is passed over at 1/8, whatever size the jobs write: an image of 8000 by
        // 6000 asks for 1000 by 750 here.
        const Size size = info_.largeSource ? Size{static_cast<int>(info_.imageWidth / kBlockSide),
                                                   static_cast<int>(info_.imageHeight / kBlockSide)}
                                            : size_;
        return ZIRUDEROR_DecodeJPEG(&info_, info_.splitOutput, size.width, size.height);
    }

private:
    DecInfo& info_;
    Rect region_;
    uint32_t sampleSize_;
    Size size_;
};

bool decodeFromMidpoints(DecInfo& info, const SplitPlan& plan, void* output, Size size) {
    const auto jobs = Buffer<RDJob>::zeroed(plan.jobs);
    PoolPtr pool(jobs ? korvo_threadpool_init(plan.workers) : nullptr);
    // Without the job table or the pool, this thread decodes the whole image. The handle has not
    // been changed for a split yet.
    if (!pool) return ZIRUDEROR_DecodeJPEG(&info, output, size.width, size.height);
    for (int i = 0; i < plan.jobs; ++i) jobs[i].strip = {0, i * plan.rowsPerJob, size.width, plan.rowsPerJob};
    Rect& last = jobs.span().back().strip;
    // The number of jobs is rounded down, so the last strip also takes the remaining rows: the
    // caller's pass decodes none in this strategy.
    if (plan.strategy == Strategy::LargeMidpoints) last.height = size.height - last.y;

    const MidpointSplit split(info, plan, jobs.span(), *pool, output, size);
    const bool passed = split.runCallersPass();
    runPendingTasks(*pool);
    // The flags are read only once the pool is gone, because the jobs run on its threads. The
    // table starts zeroed, so a job that never ran counts as failed.
    pool.reset();
    return passed && std::all_of(jobs.begin(), jobs.end(), [](const RDJob& job) { return job.succeeded; });
}

bool identifyJpeg(DecInfo& info) {
    // When both sides are known, the stored type decides without reading the source again.
    if (info.imageWidth != 0 && info.imageHeight != 0) return info.imageType == KORVO_IMAGE_JPEG;
    ParseInfo header{};
    header.probeOffset = info.jpegOffset;
    return ZIRUDEROR_JpgParser(&info, &header);
}

}  // namespace

bool maySplit(DecInfo& info) {
    if (!canReadConcurrently(*info.source) || info.midpointCount != 0 ||
        (info.options & KORVO_OPTION_KEEP_DECODER)) {
        return false;
    }
    // The rotation bits are tested after this call, because the orientation may put them there.
    applyExifOrientation(info);
    return (info.options & KORVO_OPTION_ROTATE_MASK) == 0;
}

}  // namespace korvo

using namespace korvo;

int ZIRUDEROR_PDecodeJPEG(DecInfo* info, void* output, int32_t width, int32_t height, int32_t sampleSize) {
    // `use` lives until the return, so it covers the whole decode whichever strategy runs.
    const DecInfoInUse use(info);
    if (!use || !info->source || !output || width < 1 || height < 1 || !identifyJpeg(*info)) return 0;
    const SplitPlan plan = planFor(*info, {width, height}, sampleSize);
    switch (plan.strategy) {
        case Strategy::Midpoints:
        case Strategy::LargeMidpoints:
            // The midpoint result is stored in the handle here; the other branches return what
            // their driver gives.
            return info->lastResult = decodeFromMidpoints(*info, plan, output, {width, height});
        case Strategy::RestartStrips:
            return ZIRUDEROR_PDecodeJPEG_RST(info, output, width, height, plan.sampleSize);
        case Strategy::SixtyForty:
            return ZIRUDEROR_PDecodeJPEG_No_RST(info, output, width, height, plan.sampleSize);
        default: return ZIRUDEROR_DecodeJPEG(info, output, width, height);
    }
}
