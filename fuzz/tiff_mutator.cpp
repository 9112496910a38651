// A TIFF file is mostly samples, and changing one finds nothing new. Most mutations are therefore aimed at
// the entries of its directories and at the values that they lead to.
#include <algorithm>
#include <random>
#include <span>
#include <vector>

#include "dng/container/directory.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

using korvo::dng::DirectoryReader;
using korvo::dng::TagTypeSize;

// Where an entry keeps its fields, after its tag.
constexpr size_t kTypeAt = 2, kCountAt = 4, kValueAt = 8;
constexpr size_t kFirstDirectoryAt = 4;
constexpr size_t kMostEntries = 256;

constexpr uint32_t kPointerTags[] = {330, 34665, 34853};
constexpr uint32_t kEdgeValues[] = {0,     1,     2,     3,       4,         7,        8,
                                    9,     16,    24,    32,      33,        255,      32803,
                                    34892, 65535, 65536, 1 << 30, INT32_MAX, 1U << 31, UINT32_MAX};

// The tags that matter most come in these runs.
struct TagRun {
    uint32_t first;
    uint32_t count;
};
constexpr TagRun kTagRuns[] = {{254, 31},   {317, 23},   {33421, 17}, {37377, 23}, {50706, 36},
                               {50778, 56}, {50931, 52}, {51008, 34}, {51089, 37}};

class TiffMutator {
public:
    TiffMutator(std::span<uint8_t> file, unsigned seed) : file_(file), random_(seed) {}

    // False when the bytes are better left to the general mutator.
    bool mutate() {
        listEntries(read(kFirstDirectoryAt, 4));
        if (entries_.empty() || below(4) == 0) return false;
        const size_t entry = pick(entries_);
        switch (below(10)) {
            case 0: write(entry + kTypeAt, 2, below(16)); break;
            case 1: changeNumber(entry + kCountAt, 4); break;
            case 2: changeNumber(entry + kValueAt, 4); break;
            case 3: retag(entry); break;
            default: changeValue(entry); break;
        }
        return true;
    }

private:
    void listEntries(size_t directory) {
        const uint32_t count = read(directory, DirectoryReader::kCountSize);
        for (uint32_t i = 0; i < count && entries_.size() < kMostEntries; ++i) {
            const size_t entry = directory + DirectoryReader::kCountSize + i * DirectoryReader::kEntrySize;
            if (entry + DirectoryReader::kEntrySize > file_.size()) return;
            entries_.push_back(entry);
            if (std::ranges::count(kPointerTags, read(entry, 2))) listEntries(read(valueOf(entry), 4));
        }
    }

    uint64_t byteCountOf(size_t entry) const {
        return uint64_t{TagTypeSize(read(entry + kTypeAt, 2))} * read(entry + kCountAt, 4);
    }

    size_t valueOf(size_t entry) const {
        return byteCountOf(entry) <= 4 ? entry + kValueAt : read(entry + kValueAt, 4);
    }

    void retag(size_t entry) {
        const TagRun run = pick(kTagRuns);
        write(entry, 2, run.first + below(run.count));
    }

    // Eight-byte values are changed half at a time, which suits rationals.
    void changeValue(size_t entry) {
        const size_t size = std::clamp(TagTypeSize(read(entry + kTypeAt, 2)), 1U, 4U);
        changeNumber(valueOf(entry) + size * below(std::max<uint64_t>(byteCountOf(entry) / size, 1)), size);
    }

    void changeNumber(size_t at, size_t size) {
        const uint32_t old = read(at, size);
        const uint32_t choices[] = {pick(kEdgeValues), pick(kEdgeValues), old + 1,   old - 1,
                                    old * 2,           old / 2,           below(100)};
        write(at, size, pick(choices));
    }

    size_t shiftOf(size_t byte, size_t size) const { return 8 * (file_[0] == 'M' ? size - 1 - byte : byte); }

    // What lies outside the file reads as 0 and is not written.
    uint32_t read(size_t at, size_t size) const {
        uint32_t value = 0;
        for (size_t i = 0; i < size && at + i < file_.size(); ++i)
            value |= uint32_t{file_[at + i]} << shiftOf(i, size);
        return value;
    }

    void write(size_t at, size_t size, uint32_t value) {
        for (size_t i = 0; i < size && at + i < file_.size(); ++i)
            file_[at + i] = static_cast<uint8_t>(value >> shiftOf(i, size));
    }

    uint32_t below(uint64_t limit) { return static_cast<uint32_t>(random_() % limit); }

    template <class Choices>
    std::ranges::range_value_t<Choices> pick(const Choices& choices) {
        return choices[below(std::size(choices))];
    }

    std::span<uint8_t> file_;
    std::mt19937 random_;
    std::vector<size_t> entries_;  // where each one starts
};

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return TiffMutator({data, size}, seed).mutate() ? size : LLVMFuzzerMutate(data, size, maxSize);
}
