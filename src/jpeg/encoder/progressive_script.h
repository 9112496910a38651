// The scans into which a progressive encode divides an image.
#pragma once

#include "jpeg/encoder/encoder.h"

// Builds the encoder's script, which depends on the component count alone.
KORVO_API void kjpeg_simple_progression(JEInfo* encoder);

// Makes the script's entry at the master's scan number the current scan.
KORVO_API void kjpeg_select_scan_parameters(JEInfo* encoder);

// Each fills entries from `next` on and returns the one after them: a scan of one component, one
// such scan for each component, or a DC scan of all components.
KORVO_API korvo::encoder::ScanScriptEntry* kjpeg_fill_a_scan(korvo::encoder::ScanScriptEntry* next,
                                                             int component, int first, int last,
                                                             int previousShift, int shift);
KORVO_API korvo::encoder::ScanScriptEntry* kjpeg_fill_scans(korvo::encoder::ScanScriptEntry* next,
                                                            int componentCount, int first, int last,
                                                            int previousShift, int shift);
KORVO_API korvo::encoder::ScanScriptEntry* kjpeg_fill_dc_scans(korvo::encoder::ScanScriptEntry* next,
                                                               int componentCount, int previousShift,
                                                               int shift);
