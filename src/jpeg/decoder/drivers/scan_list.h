// Listing the scans of a progressive image, so that all of them can advance together, one iMCU row at a time.
#pragma once

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

// Whether the first scan holds all that the scale shows: it is 1/8, with one sample for each block.
bool firstScanSuffices(const DecoderInfo& decoder);

// False for a sequential image, and for a progressive one that is decoded like one from its first scan.
bool needsScanList(const DecoderInfo& decoder);

// The failure points that an entry logs under its own name.
struct ScanListPoints {
    const char* operation;
    int noMemory, badHeader, badSetUp;
    // An entry without these makes do with the scans that it can read.
    std::optional<int> noTables = {}, secondFrame = {};
};

// Makes room for one iMCU row of coefficients.
bool allocateCoefficients(DecoderInfo& decoder, const ScanListPoints& points);

enum class ScanList { Growing, Complete, Failed };

// Registers the scan that is set up, and sets up the next unless the image has no more that this scale needs.
ScanList listScan(DecoderInfo& decoder, const ScanListPoints& points);

// Allocates the coefficients and lists the scans that the scale needs; a decoder that reads an index has
// its list already, and keeps of it what the scale needs.
bool listAllScans(DecoderInfo& decoder, const ScanListPoints& points);

}  // namespace korvo
