// The opcodes of one stage, in the order of the file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dng/opcodes/opcode.h"

namespace korvo::dng {

// Reads the opcode whose id has just been read from the stream.
std::unique_ptr<KorvoDngOpcode> makeDngOpcode(uint32_t id, KorvoDngStream& stream);

class KorvoDngOpcodeList {
public:
    explicit KorvoDngOpcodeList(uint32_t stage) : mStage(stage) {}

    // Replaces the opcodes with those stored at `offset`, which must take exactly `byteCount` bytes.
    void parse(KorvoDngStream& stream, uint32_t byteCount, uint64_t offset);
    void doAppend(std::unique_ptr<KorvoDngOpcode> opcode);
    void clear() { opcodes_.clear(); }

    // A cancel stops it between two opcodes. A list that asks for work out of all proportion to the image is
    // the bad-format error, and nothing of it is applied. The opcodes share one set of quadrant workers.
    void doApply(const StageContext& context, KorvoDngImage& image);

    // Whether the list stored at `offset` holds a warp. The opcodes before it are checked as by parse().
    static bool haveWarpOpcode(KorvoDngStream& stream, uint32_t byteCount, uint64_t offset);
    // Without a stored list there is nothing to search.
    static bool haveWarpOpcode() { return false; }

    uint32_t mStage;

private:
    // `bounds` are those of the image in the parameters' coordinates.
    void requireProportion(const KorvoDngRect& bounds) const;

    std::vector<std::unique_ptr<KorvoDngOpcode>> opcodes_;
};

}  // namespace korvo::dng
