/*
 * Posts the strips of an output to pool threads while the caller's pass reads on through the
 * image. The record saved at a strip's first row moves from the parent's splitJobStart through the
 * job table into a child handle, with one owner at a time, and processMidPoint loads it when the
 * child's own pass gets there.
 */
#include "jpeg/decoder/parallel/midpoint_split.h"

#include <tuple>

#include "jpeg/decoder/parallel/jobs.h"
#include "jpeg/decoder/parallel/midpoint.h"

namespace korvo {

int processMidPoint(DecoderInfo* decoder) {
    DecInfo& owner = *decoder->owner;
    // The child's side: a waiting record is loaded once, and splitActive is cleared first.
    if (owner.splitJobStart) {
        owner.splitActive = 0;
        return LOAD_MID_POINT(decoder);
    }
    if (!owner.splitJobTable || owner.splitNextJob >= owner.splitJobs) return 1;
    const auto job = static_cast<int32_t>(owner.splitNextJob);
    // Strip rows are output rows: 64 at sample size 2 is image row 128, reached at iMCU row 8 when
    // mcuHeight is 16.
    const int firstImageRow = owner.splitJobTable[job].strip.y * static_cast<int>(owner.sampleSize);
    if (decoder->iMcuRowCounter * decoder->mcuHeight < firstImageRow) return 1;

    // A job that is left without a midpoint skips to its strip from the top.
    if (job != 0) SAVE_MID_POINT(decoder);
    partialDecodeOnThread(&owner, static_cast<int32_t>(owner.requestWidth), job);
    if (++owner.splitNextJob == owner.splitJobs) owner.splitActive = 0;
    return 1;
}

void partialDecodeOnThread(DecInfo* info, int32_t width, int32_t job) {
    // Emptied at once, or the parent's next processMidPoint would load the record itself.
    MallocPtr<MidPoint> start(std::exchange(info->splitJobStart, nullptr));
    auto param = allocateRecord<ThreadParam>();
    if (!param) return;
    *param = {.info = info,
              .output = info->splitOutput,
              .part = {0, 0, width, static_cast<int>(info->requestHeight)},
              .number = job};
    // Set before posting, because the task may run before korvo_threadpool_add_task returns.
    info->splitJobTable[job].start = start.get();
    if (korvo_threadpool_add_task(info->splitPool, decodeSubTP, param.get(), 0) != KORVO_POOL_POSTED) return;
    // Both are the task's now.
    std::ignore = start.release();
    std::ignore = param.release();
}

void decodeSubTP(void* param) {
    const MallocPtr<ThreadParam> task(static_cast<ThreadParam*>(param));
    DecInfo& parent = *task->info;
    RDJob& job = parent.splitJobTable[task->number];
    MallocPtr<MidPoint> start(std::exchange(job.start, nullptr));
    const int width = task->part.width, height = task->part.height;

    job.taken = true;
    const DecInfoPtr part = makePart(parent, job.strip, static_cast<int>(parent.sampleSize), width, height);
    if (!part || isCancelled(*part)) return;
    // Tested before release() empties the pointer. Without a record the child reads from the top
    // of the image.
    part->splitActive = start != nullptr;
    part->splitJobStart = start.release();
    job.succeeded = ZIRUDEROR_DecodeJPEG(part.get(), task->output, width, height);
}

DecodeResult DRAVJ_LookUpOtherThread(DecoderInfo*) { return kDecodeFailed; }

}  // namespace korvo
