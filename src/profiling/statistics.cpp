/*
 * Keeps call counts and times under function names in fixed-size tables, and looks them up by
 * whole name, prefix or suffix. The stat_ functions work with the shared table jsInfo, the others
 * with a table from the caller. A table is cleared first, then jpeg_get_index finds or adds the
 * entry for a name, and accumulate_stat_info can sum several tables of the same layout. Nothing
 * here takes a lock, so threads that share a table must take turns.
 */
#include <korvo/profiling.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "profiling/entries.h"

using namespace korvo;

JpegStatInfo jsInfo;

namespace {

// Stands in for an index, a time or a call count alike, so a stored call count of -1 could not be
// told from a missing entry.
constexpr int kNotFound = -1;

template <size_t Size>
void copyText(char (&destination)[Size], std::string_view text) {
    // copy returns how many characters it wrote, at most Size - 1, and that is where the
    // terminator belongs: "abcdef" into four bytes becomes "abc".
    destination[text.copy(destination, Size - 1)] = '\0';
}

auto beginsWith(std::string_view prefix) {
    return [prefix](const JpegStatEntry& entry) { return nameOf(entry).starts_with(prefix); };
}

auto endsWith(std::string_view suffix) {
    return [suffix](const JpegStatEntry& entry) { return nameOf(entry).ends_with(suffix); };
}

// Counts matches from 0 in table order. With n = 1 the first match only lowers n to 0, and the
// second is returned. A negative n gives null.
const JpegStatEntry* nthMatch(const JpegStatInfo* table, auto matches, int n) {
    for (const JpegStatEntry& entry : entriesInUse(*table)) {
        if (n >= 0 && matches(entry) && n-- == 0) return &entry;
    }
    return nullptr;
}

int countMatches(const JpegStatInfo* table, auto matches) {
    return static_cast<int>(std::ranges::count_if(entriesInUse(*table), matches));
}

int timeOrNotFound(const JpegStatEntry* entry) { return entry ? reportedTime(*entry) : kNotFound; }
// The name points into the table, so clearing, sorting or overwriting the table changes what the
// caller sees through it.
const char* nameOrNull(const JpegStatEntry* entry) { return entry ? entry->name : nullptr; }

// Adding in 64 bits avoids signed overflow; the cast then wraps, so 2147483647 + 1 becomes
// -2147483648.
void addWrapping(int32_t& total, int32_t amount) { total = static_cast<int32_t>(int64_t{total} + amount); }

}  // namespace

void jpeg_set_stat_info(JpegStatInfo* table) { std::memset(table, 0, sizeof *table); }
void stat_set_info() { jpeg_set_stat_info(&jsInfo); }

void jpeg_set_argument(JpegStatInfo* table, const char* fileName, int32_t width, int32_t height,
                       int32_t sampleSize, int32_t decodedWidth, int32_t decodedHeight) {
    copyText(table->fileName, fileName);
    table->width = width;
    table->height = height;
    table->sampleSize = sampleSize;
    table->decodedWidth = decodedWidth;
    table->decodedHeight = decodedHeight;
}

void stat_set_argument(const char* fileName, int32_t width, int32_t height, int32_t sampleSize,
                       int32_t decodedWidth, int32_t decodedHeight) {
    jpeg_set_argument(&jsInfo, fileName, width, height, sampleSize, decodedWidth, decodedHeight);
}

// Returns 0 if the empty destination became a copy of the source, 1 if the entries were added, and
// -1 if the tables differ in count, names or their order. Names are compared before the first
// addition, so -1 leaves the destination untouched. Sorting just one of two matching tables can
// make them differ.
int accumulate_stat_info(JpegStatInfo* destination, const JpegStatInfo* source) {
    if (destination->entryCount == 0) {
        std::memmove(destination, source, sizeof *source);
        return 0;
    }
    const auto totals = entriesInUse(*destination);
    const auto additions = entriesInUse(*source);
    if (destination->entryCount != source->entryCount ||
        !std::ranges::equal(totals, additions, {}, nameOf, nameOf)) {
        return -1;
    }
    for (size_t i = 0; i < totals.size(); ++i) {
        addWrapping(totals[i].calls, additions[i].calls);
        addWrapping(totals[i].time, additions[i].time);
    }
    return 1;
}

int stat_accumulate(JpegStatInfo* destination) { return accumulate_stat_info(destination, &jsInfo); }

// A new entry gets only its name: calls and time keep what the slot held, which is zero after
// jpeg_set_stat_info. The index goes stale once the table is sorted.
int jpeg_get_index(JpegStatInfo* table, const char* name) {
    if (const JpegStatEntry* entry = findEntry(*table, name)) return static_cast<int>(entry - table->entries);
    const int index = static_cast<int>(entriesInUse(*table).size());
    // A name that does not fit is refused rather than cut, because findEntry would not match the
    // cut name to the full one, and each further call would add another entry.
    if (index == KORVO_STAT_ENTRIES || std::strlen(name) >= KORVO_STAT_NAME_SIZE) return kNotFound;
    copyText(table->entries[index].name, name);
    table->entryCount = index + 1;
    return index;
}

// Puts the longest time first: for 5 and 9 the result is 1, so 9 goes ahead. Comparing instead of
// subtracting cannot overflow.
int sort_func(const void* first, const void* second) {
    const int32_t a = static_cast<const JpegStatEntry*>(first)->time;
    const int32_t b = static_cast<const JpegStatEntry*>(second)->time;
    return (a < b) - (a > b);
}

void jpeg_stat_sort(JpegStatInfo* table) {
    std::qsort(table->entries, entriesInUse(*table).size(), sizeof(JpegStatEntry), sort_func);
}

int get_method_time(const JpegStatInfo* table, const char* name) {
    return timeOrNotFound(findEntry(*table, name));
}

int get_method_call_times(const JpegStatInfo* table, const char* name) {
    const JpegStatEntry* entry = findEntry(*table, name);
    return entry ? entry->calls : kNotFound;
}

// After jpeg_stat_sort, n = 0 gives the longest time among the matches, since they are counted in
// table order.
int get_method_time_prefix(const JpegStatInfo* table, const char* prefix, int n) {
    return timeOrNotFound(nthMatch(table, beginsWith(prefix), n));
}

const char* get_method_name_prefix(const JpegStatInfo* table, const char* prefix, int n) {
    return nameOrNull(nthMatch(table, beginsWith(prefix), n));
}

int get_method_num_of_prefix(const JpegStatInfo* table, const char* prefix) {
    return countMatches(table, beginsWith(prefix));
}

int get_method_time_postfix(const JpegStatInfo* table, const char* suffix, int n) {
    return timeOrNotFound(nthMatch(table, endsWith(suffix), n));
}

const char* get_method_name_postfix(const JpegStatInfo* table, const char* suffix, int n) {
    return nameOrNull(nthMatch(table, endsWith(suffix), n));
}

int get_method_num_of_postfix(const JpegStatInfo* table, const char* suffix) {
    return countMatches(table, endsWith(suffix));
}

// Reverses bytes in place and returns the same pointer, so the text must be writable and
// terminated.
char* reverse_string(char* text) {
    std::reverse(text, text + std::strlen(text));
    return text;
}
