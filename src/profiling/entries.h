// Reading a statistics table. Callers write its fields, so neither the count nor a terminator is trusted.
#pragma once

#include <korvo/profiling.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

namespace korvo {

inline auto entriesInUse(auto& table) {
    return std::span(table.entries, std::clamp<int32_t>(table.entryCount, 0, KORVO_STAT_ENTRIES));
}

inline std::string_view nameOf(const JpegStatEntry& entry) {
    return {entry.name, strnlen(entry.name, sizeof entry.name)};
}

inline int reportedTime(const JpegStatEntry& entry) { return entry.time / 1000; }

inline const JpegStatEntry* findEntry(const JpegStatInfo& table, std::string_view name) {
    const auto entries = entriesInUse(table);
    const auto found = std::ranges::find(entries, name, nameOf);
    return found == entries.end() ? nullptr : &*found;
}

}  // namespace korvo
