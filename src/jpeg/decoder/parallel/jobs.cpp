/*
 * Builds the units of work of a split decode and runs them on threads. A block filled by
 * set_parameter has decode_jpeg or decode_jpeg2 decode one child handle, whose lastResult carries
 * the answer. For a job list, DRAVJ_MakeRDJobList cuts a rectangle into strips on one handle, and
 * threads running decode_jpeg_greedy draw from it until it is empty. The list has to be in place
 * before the first worker starts, since the mutex covers the drawing of jobs but not the making of
 * the list.
 */
#include "jpeg/decoder/parallel/jobs.h"

#include "foundation/log.h"
#include "foundation/pixel_format.h"
#include "foundation/threads.h"
#include "jpeg/decoder/drivers/child_handles.h"

namespace korvo {
namespace {

bool refuse(const char* operation, int point) {
    KORVO_LOG_INFO(kTagJpegStat, "[%s:%d]\n", operation, point);
    return false;
}

// What a thread body logs for each thing that its block lacks.
struct BlockChecks {
    const char* operation;
    int block, handle, sampleSize, output, outputSize;
};

// The order matters: the block is tested before its handle is read, and the handle before its
// output size. The first thing lacking ends the checks.
bool isComplete(const ThreadParam* param, const BlockChecks& checks) {
    if (!param) return refuse(checks.operation, checks.block);
    if (!param->info) return refuse(checks.operation, checks.handle);
    if (param->sampleSize == 0) return refuse(checks.operation, checks.sampleSize);
    if (!param->output) return refuse(checks.operation, checks.output);
    if (param->info->outputWidth == 0 || param->info->outputHeight == 0) {
        return refuse(checks.operation, checks.outputSize);
    }
    return true;
}

// Thread bodies return null either way, so the answer goes into the handle. A block that
// isComplete refuses leaves lastResult untouched.
bool decodePart(const ThreadParam& param) {
    DecInfo& part = *param.info;
    part.lastResult = ZIRUDEROR_DecodeJPEG(&part, param.output, static_cast<int32_t>(part.outputWidth),
                                           static_cast<int32_t>(part.outputHeight));
    return part.lastResult == 1;
}

// Counted in output rows: 128 at sample size 1, 64 at 2 and 16 at 8 each cover 128 image rows,
// while 16 at 4 cover 64.
int regionStripHeight(uint32_t sampleSize) { return sampleSize == 1 ? 128 : sampleSize == 2 ? 64 : 16; }

}  // namespace

int set_parameter(ThreadParam* param, DecInfo* info, void* output, int32_t x, int32_t y, int32_t width,
                  int32_t height, int32_t sampleSize, int32_t number) {
    if (!param) return refuse(__func__, 1812);
    if (!info) return refuse(__func__, 1818);
    if (!output) return refuse(__func__, 1824);
    *param = {info, static_cast<uint8_t*>(output), {x, y, width, height}, sampleSize, number};
    return 1;
}

void* decode_jpeg(void* param) {
    const auto* block = static_cast<ThreadParam*>(param);
    if (isComplete(block, {__func__, 1861, 1867, 1873, 1879, 1890})) decodePart(*block);
    return nullptr;
}

void* decode_jpeg2(void* param) {
    const auto* block = static_cast<ThreadParam*>(param);
    if (isComplete(block, {__func__, 1920, 1926, 1932, 1938, 1967}) && !decodePart(*block))
        refuse(__func__, 1973);
    return nullptr;
}

int DRAVJ_MakeRDJobList(DecInfo* info, void* output, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!info || !output || !isSplitFormat(info->outputFormat)) return 0;
    const int pixelBytes = bytesPerPixel(info->outputFormat);
    if (pixelBytes == 0 || y < 0 || y > KORVO_MAX_SIDE || height > KORVO_MAX_SIDE ||
        !checkedProduct(width, height, pixelBytes)) {
        return 0;
    }

    // Strips end on multiples of their height, so that no iMCU row is decoded twice.
    const int stripHeight = regionStripHeight(info->sampleSize);
    // With y = 100, height = 300 and strips of 128, top is 0 and count is 4: rows 100-127,
    // 128-255, 256-383 and 384-399.
    const int top = roundDown(y, stripHeight);
    const int count = ceilDiv(y + height - top, stripHeight);
    if (count < 2) return 0;
    // Zeroed, so a strip that no worker gets to still reads as not succeeded.
    auto jobs = Buffer<RDJob>::zeroed(count);
    if (!jobs) return 0;
    for (int i = 0; i < count; ++i) {
        const int first = std::max(y, top + i * stripHeight);
        const int end = std::min(y + height, top + (i + 1) * stripHeight);
        jobs[i].strip = {x, first, width, end - first};
        // Rows are packed at the rectangle's width, so x plays no part. In the example above the
        // second strip starts 28 rows into the output.
        jobs[i].output = static_cast<uint8_t*>(output) + ptrdiff_t{first - y} * width * pixelBytes;
    }

    // The old list goes only once the new one is complete. Pointers from DRAVJ_GetOneJob into the
    // old list die here, so no worker may still be running.
    std::free(std::exchange(info->rdJobList, jobs.release()));
    info->rdJobCount = count;
    info->rdNextJob = info->rdJobsDone = 0;
    return 1;
}

RDJob* DRAVJ_GetOneJob(DecInfo* info) {
    if (!info || !info->rdJobList) return nullptr;
    const MutexLock lock(info->jobMutex);
    if (info->rdNextJob >= info->rdJobCount) {
        // Says that the list is used up, not that the strips are finished: other threads may still
        // be decoding theirs.
        info->rdJobsDone = 1;
        return nullptr;
    }
    RDJob& job = info->rdJobList[info->rdNextJob++];
    job.taken = true;
    return &job;
}

void* decode_jpeg_greedy(void* param) {
    const auto* block = static_cast<ThreadParam*>(param);
    if (!isComplete(block, {__func__, 2405, 2411, 2419, 2428, 2428})) return nullptr;
    DecInfo& info = *block->info;
    // A failed strip does not stop the loop. Each job has been handed to one thread, so its result
    // is written without the lock.
    while (RDJob* job = DRAVJ_GetOneJob(&info)) {
        const Rect& strip = job->strip;
        job->succeeded = ZIRUDEROR_DecodeRegion(&info, job->output, static_cast<int32_t>(info.outputWidth),
                                                static_cast<int32_t>(info.outputHeight), strip.x, strip.y,
                                                strip.width, strip.height, block->sampleSize);
    }
    return nullptr;
}

int DRAVJ_GetMcuHeight(DecInfo* info) {
    return info && info->keptDecoder ? info->keptDecoder->mcuHeight : -1;
}

DecInfoPtr makePart(DecInfo& parent, const Rect& band, int sampleSize, int width, int height) {
    DecInfoPtr part = makeChild(parent, band, sampleSize);
    if (!part) return nullptr;
    // Keeps autoSaveMidPoint from saving records during the child's pass.
    part->splitPart = 1;
    part->options &= ~KORVO_OPTION_EXIF_ORIENTATION;  // the parent has settled it
    // The size of the parent's whole request, not of the band.
    part->outputWidth = width;
    part->outputHeight = height;
    return part;
}

ThreadParam paramFor(DecInfo& part, void* output, int number) {
    ThreadParam param{};
    const Rect band = storedRegion(part);
    // A null output leaves the block zeroed, and isComplete then refuses it for its null handle.
    set_parameter(&param, &part, output, band.x, band.y, band.width, band.height,
                  static_cast<int32_t>(part.sampleSize), number);
    return param;
}

// A format with zero bytes per pixel can pass through its chroma subsampling; DRAVJ_MakeRDJobList
// still turns it away, as it needs byte offsets.
bool isSplitFormat(PixelFormat format) { return bytesPerPixel(format) > 1 || chromaSubsampling(format); }

}  // namespace korvo
