// Where the strips or tiles of a directory lie in the source.
#pragma once

#include <cstdint>
#include <vector>

#include "dng/container/ifd.h"
#include "dng/container/stream.h"

namespace korvo::dng {

// A rectangle of some consecutive planes: a tile, or some rows of one.
struct ImagePiece {
    KorvoDngRect area;
    uint32_t plane = 0;
    uint32_t planes = 1;
};

struct StoredTile {
    ImagePiece piece;  // may reach beyond the image
    uint32_t offset = 0;
    uint32_t byteCount = 0;
};

// No supported compression makes this many samples of one byte: Deflate stops at 1032, and JPEG spends at
// least a bit on every block. A directory that promises more is refused before it costs memory or time.
inline constexpr uint64_t kMaxSamplesPerSourceByte = 2048;

// The tiles of the first `planes` planes in the order of the file. Raises the bad-format error unless the
// picture is within KORVO_MAX_PIXELS, all of its tiles lie inside the source, and the bytes that they cover
// could hold their samples.
std::vector<StoredTile> locateTiles(const KorvoDngIFD& ifd, KorvoDngStream& stream, uint32_t planes);

}  // namespace korvo::dng
