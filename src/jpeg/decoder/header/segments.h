// The segments that fill a decoder. Each reader starts after the marker, and logs why it fails.
#pragma once

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

bool readFrameHeader(DecoderInfo& decoder, Process process);
bool readHuffmanTables(DecoderInfo& decoder);
bool readQuantTables(DecoderInfo& decoder);
bool readRestartInterval(DecoderInfo& decoder);

// Passes over a segment of an application, a comment or DNL, noting the signs of JFIF and Adobe files.
bool readOtherSegment(DecoderInfo& decoder, uint8_t code);

enum class ScanHeader { Read, PassedOver, Malformed };
ScanHeader readScanHeader(DecoderInfo& decoder);

}  // namespace korvo
