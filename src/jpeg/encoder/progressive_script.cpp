/*
 * Lists the scans of a progressive encode in the encoder's progression state, then copies the one
 * at the master's scan number into the current scan. Each fill helper writes at the pointer it is
 * given and returns the next free entry, so calls chain, and the distance from the start is the
 * scan count. The first scan of a band leaves out some low bits and each later one restores a
 * single bit, so its previousShift must equal the shift of the scan before.
 */
#include "jpeg/encoder/progressive_script.h"

#include <algorithm>

namespace korvo::encoder {
namespace {

constexpr int kY = 0;
constexpr int kCb = 1;
constexpr int kCr = 2;

// The lowest luma frequencies go first, since they do most for an early picture.
constexpr int kLastLow = 5;

// Luma AC values arrive at shifts 2, 1 and 0: 45 is first sent as 45 >> 2 = 11, then gains a 0 bit
// and a 1 bit, (11 * 2 + 0) * 2 + 1 = 45.
constexpr ScanScriptEntry kColourScript[ProgressiveState::kMaxScans] = {
    {3, {kY, kCb, kCr}, 0, 0, 0, 1},
    {1, {kY}, 1, kLastLow, 0, 2},
    {1, {kCr}, 1, kLastCoefficient, 0, 1},
    {1, {kCb}, 1, kLastCoefficient, 0, 1},
    {1, {kY}, kLastLow + 1, kLastCoefficient, 0, 2},
    {1, {kY}, 1, kLastCoefficient, 2, 1},
    {3, {kY, kCb, kCr}, 0, 0, 1, 0},
    {1, {kCr}, 1, kLastCoefficient, 1, 0},
    {1, {kCb}, 1, kLastCoefficient, 1, 0},
    {1, {kY}, 1, kLastCoefficient, 1, 0},
};

// Treats every component as luma.
ScanScriptEntry* fillPlainScript(ScanScriptEntry* next, int componentCount) {
    // Takes 2 + 4 * componentCount entries: 6 for one component, and 10 for two, which just fills
    // the script.
    next = kjpeg_fill_dc_scans(next, componentCount, 0, 1);
    next = kjpeg_fill_scans(next, componentCount, 1, kLastLow, 0, 2);
    next = kjpeg_fill_scans(next, componentCount, kLastLow + 1, kLastCoefficient, 0, 2);
    next = kjpeg_fill_scans(next, componentCount, 1, kLastCoefficient, 2, 1);
    next = kjpeg_fill_dc_scans(next, componentCount, 1, 0);
    return kjpeg_fill_scans(next, componentCount, 1, kLastCoefficient, 1, 0);
}

}  // namespace
}  // namespace korvo::encoder

using namespace korvo::encoder;

void kjpeg_simple_progression(JEInfo* encoder) {
    ScanScriptEntry* script = encoder->progression.script.data();
    const ScanScriptEntry* end = encoder->componentCount == kMaxComponents
                                     ? std::ranges::copy(kColourScript, script).out
                                     : fillPlainScript(script, encoder->componentCount);
    encoder->progression.scanCount = static_cast<int>(end - script);
}

// A scan number at or past the count leaves the current scan as it was.
void kjpeg_select_scan_parameters(JEInfo* encoder) {
    const ProgressiveState& state = encoder->progression;
    if (state.master.scanNumber < state.scanCount) {
        encoder->scan.script = state.script[state.master.scanNumber];
    }
}

ScanScriptEntry* kjpeg_fill_a_scan(ScanScriptEntry* next, int component, int first, int last,
                                   int previousShift, int shift) {
    *next = {1, {component}, first, last, previousShift, shift};
    return next + 1;
}

ScanScriptEntry* kjpeg_fill_scans(ScanScriptEntry* next, int componentCount, int first, int last,
                                  int previousShift, int shift) {
    for (int component = 0; component < componentCount; ++component) {
        next = kjpeg_fill_a_scan(next, component, first, last, previousShift, shift);
    }
    return next;
}

// JPEG lets a progressive DC scan interleave components but an AC scan hold only one, so this
// needs no loop.
ScanScriptEntry* kjpeg_fill_dc_scans(ScanScriptEntry* next, int componentCount, int previousShift,
                                     int shift) {
    *next = {componentCount, {kY, kCb, kCr}, 0, 0, previousShift, shift};
    return next + 1;
}
