// A benchmark times us and a peer on the same input, turn by turn, and reports the ratio of the best times.
#pragma once

#include <functional>
#include <string>

namespace korvo::bench {

// The work to time. It answers false when it fails, which fails the benchmark.
using Work = std::function<bool()>;

struct Contest {
    Work ours;
    Work peer;
};

struct Comparison {
    std::string name;  // "jpeg/decode/full"
    std::string peer;  // "TurboJPEG"
    double goal;       // our time over the peer's at most, or kNoGoal
    std::function<Contest()>
        setUp;  // not timed; makes the inputs and outputs, which the two Works keep alive
};

inline constexpr double kNoGoal = 0;

// Each benchmark reports the best of this many runs of each side.
inline constexpr int kRounds = 11;

// Call it from the initialiser of a static: `const bool registered = add({...}) && add({...});`
bool add(Comparison comparison);

}  // namespace korvo::bench
