#include "jpeg/decoder/parallel/segment_decoder.h"

#include <atomic>
#include <mutex>

#include "foundation/error.h"
#include "foundation/input_source.h"
#include "foundation/log.h"
#include "foundation/threads.h"
#include "jpeg/decoder/drivers/row_drivers.h"
#include "jpeg/decoder/entropy/entropy_state.h"
#include "jpeg/decoder/entropy/mcu_decoders.h"
#include "jpeg/decoder/entropy/snapshot.h"
#include "jpeg/decoder/parallel/segment_plan.h"

namespace korvo {
namespace {

constexpr int kSlots = 10;
constexpr int kWorkers = 3;
constexpr int kLargeSourceWorkers = 2;  // the other cores are decoding strips

// A copy of the decoder with a source, an entropy state and a list of its own, for one segment after another.
class PreScanner {
public:
    bool open(const DecoderInfo& original, int capacity) {
        source_ = reopenSource(*original.io);
        decoder_ = borrowDecoder(original);
        list_ = Buffer<McuSyncInfo>::uninitialized(capacity);
        if (!source_ || !decoder_ || !list_ || !pass_.emplace(*source_)) return false;
        entropy_ = *original.entropy;
        bindStream(*decoder_, pass_->stream());
        decoder_->entropy = &entropy_;
        decoder_->syncList = list_.data();
        decoder_->syncCapacity = capacity;
        return true;
    }

    // Goes on for a row of MCUs past the segment's end, which lets the next pre-scan fall into step.
    void scan(int32_t start, int32_t size, const std::atomic<bool>& unwanted) {
        decoder_->syncCount = 0;
        if (!restoreReader(*decoder_, {.position = static_cast<uint32_t>(start)})) return;
        for (int overlap = decoder_->mcusPerRow; overlap > 0 && !unwanted.load(std::memory_order_relaxed);) {
            if (!DRAVJ_DecodeMcuDualDecodeDC(decoder_.get(), nullptr, 1)) return;
            if (pass_->cursor().offset() - start >= size) --overlap;
        }
    }

    std::span<McuSyncInfo> list() const { return list_.span().first(decoder_->syncCount); }

private:
    InputPtr source_;
    std::optional<Pass> pass_;
    DecoderPtr decoder_;
    EntropyDecoder entropy_{};
    Buffer<McuSyncInfo> list_;
};

class SegmentDecode;

// Segment k is pre-scanned in slot k mod kSlots.
struct Slot {
    SegmentDecode* decode = nullptr;
    PreScanner scanner;
    int segment = 0;
    bool scanned = false;  // guarded by the decode's mutex
};

// The decoder belongs to the one thread that is merging: the caller during the head, and then whichever
// thread finishes a pre-scan while nobody is.
class SegmentDecode {
public:
    SegmentDecode(DecoderInfo& decoder, const SegmentPlan& plan, uint32_t rowLimit)
        : decoder_(decoder), plan_(plan), rowLimit_(rowLimit) {}

    bool openSlots() {
        return std::ranges::all_of(usedSlots(), [this](Slot& slot) {
            slot.decode = this;
            return slot.scanner.open(decoder_, plan_.listCapacity);
        });
    }

    // The workers have ended when it returns.
    RowResult run(PoolPtr pool) {
        pool_ = decoder_.owner->segmentPool = pool.get();
        for (int segment = 0; segment < std::ssize(usedSlots()); ++segment) post(segment);
        decodeWhile([this] { return decoder_.io->position < plan_.firstStart; });
        mergeScannedSegments();
        runPendingTasks(*pool);
        pool.reset();
        decoder_.owner->segmentPool = nullptr;

        decodeWhile([] { return true; });
        return result_;
    }

    void scanAndMerge(Slot& slot) {
        slot.scanner.scan(plan_.startOf(slot.segment), plan_.size, ended_);
        {
            const std::lock_guard lock(mutex_);
            slot.scanned = true;
            if (std::exchange(merging_, true)) return;
        }
        mergeScannedSegments();
    }

private:
    std::span<Slot> usedSlots() { return std::span(slots_).first(std::min(plan_.count, kSlots)); }

    // A segment that cannot be posted ends the merging there, and the decoder reads the rest itself.
    void post(int segment) {
        Slot& slot = slots_[segment % kSlots];
        slot.segment = segment;
        korvo_threadpool_add_task(pool_, scan_n_merge_jpeg, &slot, 0);
    }

    // The next slot in file order if it is ready; otherwise the thread stops being the one that merges.
    Slot* takeScannedSlot() {
        const std::lock_guard lock(mutex_);
        Slot& slot = slots_[nextToMerge_ % kSlots];
        merging_ = std::exchange(slot.scanned, false);
        if (!merging_) return nullptr;
        ++nextToMerge_;
        return &slot;
    }

    void mergeScannedSegments() {
        while (const Slot* slot = takeScannedSlot()) {
            follow(slot->scanner.list());
            if (!ended_ && slot->segment + kSlots < plan_.count) post(slot->segment + kSlots);
        }
    }

    void follow(std::span<McuSyncInfo> list) {
        decoder_.syncList = list.data();
        decoder_.syncCount = static_cast<int>(list.size());
        decoder_.syncCursor = 0;
        decoder_.syncMode = true;
        decodeWhile([this] { return decoder_.syncMode || decoder_.jumpMode; });
        decoder_.syncList = nullptr;
        decoder_.syncMode = decoder_.jumpMode = false;
    }

    void decodeWhile(auto condition) {
        while (!ended_ && condition()) {
            const bool stopped = loadStatus(*decoder_.owner) != 0;
            result_ = stopped ? kRowFailed : driveOnce(decoder_, DRAVJ_ProcessData_resize);
            if (result_ == kRowFailed || result_ == kLastRowDone || !hasRowsLeft(decoder_) ||
                std::cmp_greater_equal(decoder_.curOutputRow, rowLimit_)) {
                ended_ = true;
            }
        }
    }

    DecoderInfo& decoder_;
    const SegmentPlan plan_;
    const uint32_t rowLimit_;
    korvo_threadpool* pool_ = nullptr;
    Slot slots_[kSlots];
    RowResult result_ = kRowPending;
    std::atomic<bool> ended_ = false;

    std::mutex mutex_;
    bool merging_ = true;
    int nextToMerge_ = 0;
};

// A list holds only the DC values of one scan: enough for whole MCUs at 1/8, or for a pass without output.
bool canUseSegments(const DecoderInfo& decoder) {
    return (!decoder.isRagged() || decoder.owner->largeSource) && !decoder.onePass &&
           !decoder.secondDecoder && decoder.restartInterval == 0 &&
           decoder.imageWidth / decoder.outputWidth <= kBlockSide && canReadConcurrently(*decoder.io);
}

}  // namespace

void scan_n_merge_jpeg(void* segment) {
    auto& slot = *static_cast<Slot*>(segment);
    slot.decode->scanAndMerge(slot);
}

RowResult DRAVJ_Decode_Dualcore_8to1_NoWait(DecInfo* info, OutputInfo*, DecoderInfo* decoder,
                                            uint32_t rowLimit, uint32_t) {
    if (info->largeSource) decoder->outputSuppressed = true;
    const InputIO& io = *decoder->io;
    const uint32_t interval =
        chooseMultiscanInterval(int64_t{decoder->imageWidth} * decoder->imageHeight, io.size);
    kjpeg_set_multiscan_interval(info, interval);
    if (decoder->isProgressive()) return kRowPending;

    const SegmentPlan plan =
        planSegments(interval, io.position, io.size, decoder->mcusPerRow * decoder->mcuRows);
    if (plan.count > 0 && canUseSegments(*decoder)) {
        SegmentDecode decode(*decoder, plan, rowLimit);
        if (!decode.openSlots())
            return failWith(KORVO_ERROR_OUT_OF_MEMORY, failAt(__func__, __LINE__, kRowFailed));
        if (PoolPtr pool{korvo_threadpool_init(info->largeSource ? kLargeSourceWorkers : kWorkers)}) {
            info->segmentInfo = plan.count;
            return decode.run(std::move(pool));
        }
    }
    return driveRows(*decoder, DRAVJ_ProcessData_resize, rowLimit);
}

}  // namespace korvo
