/*
 * Offers the LZW string tables as plain calls. Each string is stored as a link to its prefix, its
 * last byte and its length, so adding one takes constant time and writing one runs from its end
 * back to its start.
 */
#include "formats/gif/string_table.h"

#include <algorithm>
#include <numeric>

using namespace korvo::formats::gif;

// A minimum size of 2 gives codes 0 to 5 a length of 1, the clear and end codes included, and
// leaves those from 6 on at 0.
int DRAVI_InitializeTransTBL(int minimumCodeSize, GIFTranslationTable* table) {
    if (minimumCodeSize < 0 || minimumCodeSize >= kMaxCodeWidth) return 0;
    const uint32_t singles = SpecialCodes(minimumCodeSize).firstFree;
    std::fill_n(table->prefix, kCodeCount, 0);
    std::iota(table->suffix, table->suffix + singles, uint8_t{0});
    std::fill(table->suffix + singles, table->suffix + kCodeCount, 0);
    std::fill_n(table->length, singles, 1);
    std::fill(table->length + singles, table->length + kCodeCount, 0);
    return 1;
}

// Unlike writeString, this trusts neither the links in a caller's tables nor the room after its line.
int DRAVI_TranslateCode(uint32_t code, GIFTranslationTable* table, int position, uint8_t* line, int* error,
                        int limit) {
    // Summed in 64 bits, so that a large position cannot wrap past the limit.
    int64_t end = code < kCodeCount ? int64_t{position} + table->length[code] : 0;
    if (position >= 0 && end >= 1 && end <= limit) {
        uint8_t byte = 0;
        for (; end > position && code < kCodeCount; code = table->prefix[code])
            line[--end] = byte = table->suffix[code];
        // The last byte stored is the first of the string, which is what callers get.
        if (end == position) return byte;
    }
    *error = -1;
    return 0;
}

int DRAVI_AddToTranslationTable(uint32_t prefix, uint8_t suffix, uint32_t code, GIFTranslationTable* table) {
    if (prefix >= kCodeCount || code >= kCodeCount) return 0;
    return static_cast<int>(addString(*table, prefix, suffix, code));
}

void DRAVI_WriteCharacter(uint8_t byte, int position, uint8_t* line) { line[position] = byte; }
