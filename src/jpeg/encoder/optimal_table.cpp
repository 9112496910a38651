// Fits a Huffman table to symbol counts (T.81 K.2).

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>

#include "jpeg/encoder/huffman_tables.h"

namespace korvo::encoder {
namespace {

// One more symbol, rarer than any real one, takes the code of all 1 bits that JPEG forbids.
constexpr int kReservedSymbol = kSymbolCount;
constexpr int kLeafCount = kSymbolCount + 1;
constexpr int kMaxPrescanDepth = 32;

// The depth of each symbol in the Huffman tree; 0 for a symbol that does not occur.
using Depths = std::array<int, kLeafCount>;

// How many leaves lie at each depth.
using DepthCounts = std::array<int, kLeafCount + 1>;

struct Subtree {
    uint64_t weight;
    int name;  // one of its symbols

    // Among equal weights the higher symbol is merged first, and so ends up deeper.
    bool operator>(const Subtree& other) const {
        return weight != other.weight ? weight > other.weight : name < other.name;
    }
};

Depths treeDepths(const uint32_t* counts) {
    std::array<Subtree, kLeafCount> heap{};
    auto end = heap.begin();
    const auto push = [&](Subtree tree) {
        *end++ = tree;
        std::push_heap(heap.begin(), end, std::greater{});
    };
    const auto popLightest = [&] {
        std::pop_heap(heap.begin(), end, std::greater{});
        return *--end;
    };

    push({1, kReservedSymbol});
    for (int symbol = 0; symbol < kSymbolCount; ++symbol) {
        if (counts[symbol] != 0) push({counts[symbol], symbol});
    }

    Depths depths{};
    std::array<int, kLeafCount> subtreeOf{};
    std::iota(subtreeOf.begin(), subtreeOf.end(), 0);
    while (end - heap.begin() > 1) {
        const Subtree first = popLightest();
        const Subtree second = popLightest();
        std::replace(subtreeOf.begin(), subtreeOf.end(), second.name, first.name);
        for (int leaf = 0; leaf < kLeafCount; ++leaf) depths[leaf] += subtreeOf[leaf] == first.name;
        push({first.weight + second.weight, first.name});
    }
    return depths;
}

// Takes two sibling leaves at a time from below the limit: one replaces their parent, and the other
// joins the deepest leaf that has room beneath it.
void limitDepth(DepthCounts& leavesAt) {
    for (int depth = kLeafCount; depth > kMaxCodeLength; --depth) {
        while (leavesAt[depth] > 0) {
            int host = depth - 2;
            while (leavesAt[host] == 0) --host;
            leavesAt[depth] -= 2;
            leavesAt[depth - 1] += 1;
            leavesAt[host] -= 1;
            leavesAt[host + 1] += 2;
        }
    }
}

JEHuffSpec specFromDepths(const Depths& depths) {
    DepthCounts leavesAt{};
    for (const int depth : depths) ++leavesAt[depth];
    limitDepth(leavesAt);

    int longest = kMaxCodeLength;
    while (longest > 0 && leavesAt[longest] == 0) --longest;
    --leavesAt[longest];  // the reserved symbol

    JEHuffSpec spec{};
    for (int length = 1; length <= kMaxCodeLength; ++length) {
        spec.counts[length] = static_cast<uint8_t>(leavesAt[length]);
    }
    uint8_t* end = spec.values;
    for (int symbol = 0; symbol < kSymbolCount; ++symbol) {
        if (depths[symbol] > 0) *end++ = static_cast<uint8_t>(symbol);
    }
    std::sort(spec.values, end,
              [&](uint8_t a, uint8_t b) { return std::pair(depths[a], a) < std::pair(depths[b], b); });
    return spec;
}

}  // namespace
}  // namespace korvo::encoder

using namespace korvo::encoder;

void kjpeg_gen_optimal_table(const void* /*unused*/, JEHuffSpec* spec, const uint32_t* counts) {
    *spec = specFromDepths(treeDepths(counts));
}

int drav_jpeg_gen_optimal_table(const void* /*unused*/, JEHuffSpec* spec, const uint32_t* counts) {
    const Depths depths = treeDepths(counts);
    if (std::ranges::max(depths) > kMaxPrescanDepth) return 0;
    *spec = specFromDepths(depths);
    spec->sent = 1;
    return 1;
}
