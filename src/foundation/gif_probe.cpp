// Counts the frames of a GIF, and adds up their delays, without decoding them.
#include <algorithm>

#include "foundation/gif_blocks.h"
#include "foundation/header_probes.h"

using namespace korvo;
using namespace korvo::gif;

namespace {

bool skipColorTable(Cursor cursor, uint8_t packed) { return cursor.skip(3 * colorTableEntries(packed)); }

bool skipImage(Cursor cursor) {
    const uint8_t* descriptor = cursor.take(kImageDescriptorSize);
    return descriptor && skipColorTable(cursor, descriptor[kImageDescriptorSize - 1]) &&
           cursor.skip(1) /* the LZW code size */ && skipSubBlocks(cursor);
}

// An extension that is not understood is left for the walk to cross byte by byte.
bool readExtension(Cursor cursor, int32_t minimumDelay, uint32_t& duration) {
    if (!cursor.need(2)) return true;
    const uint8_t label = *cursor.take(1);
    if (label == kCommentLabel || label == kApplicationLabel || label == kPlainTextLabel)
        return skipSubBlocks(cursor);
    if (label != kGraphicControlLabel || cursor.u8() != kGraphicControlSize) return true;

    const uint8_t* control = cursor.take(kGraphicControlSize + 1);
    if (!control) return false;
    duration += std::max(loadLe16(control + 1) * kMillisecondsPerDelayUnit, minimumDelay);
    return true;
}

// False when the file breaks off where no frame before it can be trusted.
bool walkBlocks(StreamContext& stream, int32_t minimumDelay, uint32_t& frames, uint32_t& duration) {
    Cursor cursor(stream);
    while (const auto block = cursor.u8()) {
        if (block == kTrailer) return true;
        if (block == kExtensionIntroducer && !readExtension(cursor, minimumDelay, duration)) return false;
        if (block == kImageSeparator) {
            ++frames;
            if (!skipImage(cursor)) return true;
        }
    }
    return stream.fetched >= stream.totalSize;
}

}  // namespace

ImageTypeCode __DRAV_ParserGIF(DecInfo* info, StreamContext* stream, ParseInfo* result,
                               int32_t minimumDelay) {
    Cursor cursor(*stream);
    const uint8_t* header = cursor.take(kHeaderSize);
    if (!header) return KORVO_IMAGE_UNKNOWN;
    info->imageWidth = loadLe16(header + 6);
    info->imageHeight = loadLe16(header + 8);
    if (!isValidSide(info->imageWidth) || !isValidSide(info->imageHeight) ||
        !skipColorTable(cursor, header[10])) {
        return KORVO_IMAGE_UNKNOWN;
    }

    uint32_t frames = 0;
    info->gifDuration = 0;
    const bool usable = walkBlocks(*stream, minimumDelay, frames, info->gifDuration);
    if (result) result->frames = frames;
    if (!usable || frames == 0) return KORVO_IMAGE_UNKNOWN;
    return frames == 1 ? KORVO_IMAGE_GIF : KORVO_IMAGE_ANIMATED_GIF;
}
