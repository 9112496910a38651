// A destination together with the coder state that runs through it.
#pragma once

#include <array>
#include <cstdint>

#include "jpeg/encoder/destination.h"
#include "jpeg/encoder/symbols.h"

namespace korvo::encoder {

inline constexpr int kMaxComponents = 3;

// A block of 16-bit codes and 11-bit values, with every byte stuffed, takes 432 bytes.
inline constexpr size_t kRoomPerBlock = 448;

// For what may precede or follow the blocks of an MCU: an end-of-band run with its correction bits,
// padding and a marker.
inline constexpr size_t kRoomAroundBlocks = 512;

constexpr size_t roomForBlocks(int count) {
    return static_cast<size_t>(count) * kRoomPerBlock + kRoomAroundBlocks;
}

constexpr uint8_t restartMarker(int number) { return marker::kRst0 + (number & 7); }

// Decides which MCUs follow a restart marker.
class RestartSchedule {
public:
    RestartSchedule() = default;

    // `mcusBefore` counts the MCUs that earlier strips hold, a multiple of the interval.
    explicit RestartSchedule(int interval, int mcusBefore = 0)
        : interval_(interval),
          mcusToGo_(mcusBefore == 0 ? interval : 0),
          nextNumber_(mcusBefore == 0 ? 0 : mcusBefore / interval - 1) {}

    // MCUs from one marker to the next; 0 for no markers.
    int interval() const { return interval_; }
    bool markerDue() const { return interval_ > 0 && mcusToGo_ == 0; }

    uint8_t takeMarker() {
        mcusToGo_ = interval_;
        return restartMarker(nextNumber_++);
    }

    void countMcu() {
        if (interval_ > 0) --mcusToGo_;
    }

private:
    int interval_ = 0;
    int mcusToGo_ = 0;
    int nextNumber_ = 0;
};

struct JEBitState {
    PendingBits pending;
    std::array<int32_t, kMaxComponents> lastDc{};  // by scan component
};

struct EntropyStream {
    JEDest dest;
    JEBitState state;
    RestartSchedule restarts;
};

// Runs `code(SymbolWriter&)` with `room` bytes reserved for it. Fails if they cannot be had.
template <class Code>
[[gnu::always_inline]] inline bool writeSymbols(JEDest& dest, PendingBits& pending, size_t room,
                                                Code&& code) {
    if (!dest.reserve(room)) return false;
    SymbolWriter writer(pending, dest.cursor());
    code(writer);
    pending = writer.pending();
    dest.advanceTo(writer.position());
    return true;
}

// The same, or while `gathering` runs `code(SymbolCounter&)` and writes nothing.
template <class Code>
[[gnu::always_inline]] inline bool countOrWriteSymbols(bool gathering, JEDest& dest, PendingBits& pending,
                                                       size_t room, Code&& code) {
    if (!gathering) return writeSymbols(dest, pending, room, code);
    SymbolCounter counter;
    code(counter);
    return true;
}

inline bool padToByte(EntropyStream& stream) {
    return writeSymbols(stream.dest, stream.state.pending, kRoomAroundBlocks,
                        [](SymbolWriter& writer) { writer.padToByte(); });
}

inline bool writeMarker(EntropyStream& stream, uint8_t code) {
    return writeSymbols(stream.dest, stream.state.pending, kRoomAroundBlocks,
                        [code](SymbolWriter& writer) { writer.putMarker(code); });
}

}  // namespace korvo::encoder
