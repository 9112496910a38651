// Regions and threads rely on every way through a sequential scan ending each MCU in the same state, whatever
// the data: decoding, skipping, and replaying a pre-scan that began anywhere.
#include <vector>

#include "fuzz_input.h"
#include "jpeg/decoder/drivers/mcu_walk.h"
#include "jpeg/decoder/entropy/mcu_decoders.h"
#include "jpeg/decoder/entropy/snapshot.h"
#include "jpeg/decoder/entropy/sync_list.h"
#include "jpeg/decoder/setup/setup.h"

using namespace korvo;

namespace {

constexpr int kMcus = 200;

// Keeps together what one decoder needs. Each member relies on those declared before it, so their
// order matters both for construction and for destruction, which runs in reverse.
class Reading {
public:
    // The parameter has been moved from, so the pass must be built from the member.
    explicit Reading(DecInfoPtr info) : info_(std::move(info)), pass_(*info_->source) {
        OutputInfo request = {.requestedWidth = 1, .requestedHeight = 1};
        decoder_.reset(DRAVJ_Initialize(info_.get(), &pass_.stream(), &request));
    }

    DecoderInfo* decoder() const { return decoder_.get(); }
    bool step(McuDecodeFunc decode) const { return decode(decoder(), blocks_.pointers()); }

    auto state() const {
        // A decoder that replays a list may lag behind in the stream. It has to catch up before
        // its position and bit buffer can be compared with those of plain decoding.
        fuzz::require(catchUpWithReplay(*decoder_));
        const EntropyState s = captureEntropy(*decoder_);
        // The DC values are copied into an array, so the tuple compares them by value and holds no
        // pointer into the local snapshot.
        return std::tuple(s.offset(), s.bitCount, s.bitBuffer, s.unreadMarker, s.flags,
                          std::to_array(s.lastDc));
    }

private:
    DecInfoPtr info_;
    Pass pass_;
    DecoderPtr decoder_;
    McuBlocks blocks_;
};

DecInfoPtr inMemory(ByteSpan file) {
    return DecInfoPtr(ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_MEMORY, file.data(),
                                              static_cast<int32_t>(file.size()), KORVO_PIXEL_RGBA8888,
                                              KORVO_OPTION_SKIP_TABLES));
}

// Uses a reader of its own, so the two being compared are not moved. The start may be any byte
// offset, even inside a code.
std::vector<McuSyncInfo> preScan(ByteSpan file, int32_t start) {
    // Half as many entries as the MCUs compared, so that the comparison can also run past the end
    // of the list.
    std::vector<McuSyncInfo> list(kMcus / 2);
    const Reading reading(inMemory(file));
    DecoderInfo& decoder = *reading.decoder();
    decoder.syncList = list.data();
    decoder.syncCapacity = static_cast<int>(list.size());
    seekEntropyData(decoder, start);
    while (DRAVJ_DecodeMcuDualDecodeDC(&decoder, nullptr, 1)) continue;
    // Trimmed to the entries actually recorded.
    list.resize(decoder.syncCount);
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::FuzzInput input(data, size);
    const Reading full(inMemory(input.file()));
    if (!full.decoder() || full.decoder()->isProgressive()) return 0;

    // This one may read through callbacks into the input, which therefore has to outlive it.
    const Reading other(input.open(KORVO_PIXEL_RGBA8888, KORVO_OPTION_SKIP_TABLES));
    McuDecodeFunc decode = input.oneOf({DRAVJ_SkipMcu, DRAVJ_DecodeMcu_2to1, DRAVJ_DecodeMcu_4to1});
    std::vector<McuSyncInfo> list;
    // Replay is tried only on scans without restart intervals, and it overrides the decode
    // function picked above.
    if (full.decoder()->restartInterval == 0 && input.flag()) {
        list = preScan(input.file(), input.between(0, static_cast<int32_t>(size)));
        other.decoder()->syncList = list.data();
        other.decoder()->syncCount = static_cast<int>(list.size());
        other.decoder()->syncMode = true;
        decode = DRAVJ_DecodeMcu_8to1_dual;
    }
    for (int mcu = 0; mcu < kMcus; ++mcu) {
        const bool read = full.step(DRAVJ_DecodeMcu);
        // Both must fail at the same MCU. States are compared only after a successful read.
        fuzz::require(other.step(decode) == read);
        if (!read) break;
        fuzz::require(other.state() == full.state());
    }
    return 0;
}
