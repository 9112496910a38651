/*
 * Runs the registered comparisons under Google Benchmark and reports our best time against the
 * peer's. A comparison is set up when its benchmark runs; its results travel to the reporter as
 * the counters "ours", "peer", "goal" and "heap", with the peer's name as the label. A failed
 * comparison sets no counters, which is how the reporter recognises it and how the exit status
 * becomes 1.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include "comparison.h"
#include "heap_meter.h"
#include "speed_table.h"

namespace korvo::bench {
namespace {

constexpr double kBytesPerMiB = 1 << 20;

double milliseconds(const Work& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void measure(benchmark::State& state, const Comparison& comparison) {
    // Set-up stays outside both the heap meter and the timed loop.
    const Contest contest = comparison.setUp();
    // The first run of each also touches the output, so that page faults are in neither's time.
    startHeapMeter();
    const bool weSucceed = contest.ours();
    const size_t peakHeap = stopHeapMeter();
    if (!weSucceed || !contest.peer())
        return state.SkipWithError(weSucceed ? "the peer failed" : "we failed");

    // Each iteration times both sides back to back, so a slow spell of the machine tends to touch
    // both. The minimum is kept, since interference only adds time; infinity lets the first round
    // replace it.
    double ours = INFINITY, peer = INFINITY;
    for ([[maybe_unused]] auto round : state) {
        ours = std::min(ours, milliseconds(contest.ours));
        peer = std::min(peer, milliseconds(contest.peer));
    }
    state.SetLabel(comparison.peer);
    state.counters = {
        {"ours", ours}, {"peer", peer}, {"goal", comparison.goal}, {"heap", double(peakHeap) / kBytesPerMiB}};
}

class RatioTable : public benchmark::BenchmarkReporter {
public:
    bool failed = false;

    bool ReportContext(const Context& context) override {
        std::printf("%d cores; best of %d; heap is our peak beyond input and output\n\n",
                    context.cpu_info.num_cpus, kRounds);
        std::printf("%-44s %9s %9s %7s %6s %9s  %s\n", "benchmark", "ours ms", "peer ms", "ratio", "goal",
                    "heap MiB", "peer");
        return true;
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) print(run);
        std::fflush(stdout);
    }

private:
    void print(const Run& run) {
        std::printf("%-44s ", run.run_name.function_name.c_str());
        if (run.counters.empty()) {
            std::puts("FAILED");
            failed = true;
            return;
        }
        const double ours = run.counters.at("ours"), peer = run.counters.at("peer"),
                     goal = run.counters.at("goal");
        std::printf("%9.3f %9.3f %7.3f ", ours, peer, ours / peer);
        // Six blanks stand in for an absent goal, so that the heap column stays aligned.
        goal == kNoGoal ? std::printf("%6s", "") : std::printf("%6.2f", goal);
        std::printf(" %9.2f  %s%s\n", run.counters.at("heap").value, run.report_label.c_str(),
                    goal != kNoGoal && ours / peer > goal ? "  (goal missed)" : "");
    }
};

}  // namespace

// Returns true so that a namespace-scope constant can call it and register before main starts. The
// name is copied first because the comparison is moved away in the same call that uses it.
bool add(Comparison comparison) {
    const std::string name = comparison.name;
    benchmark::RegisterBenchmark(name.c_str(), measure, std::move(comparison))->Iterations(kRounds);
    return true;
}

}  // namespace korvo::bench

// With --table alone, prints the README's section on speed; otherwise every benchmark that the flags select.
int main(int argc, char** argv) {
    using namespace korvo::bench;
    // Removes the flags it recognises from argv and lowers argc, so it has to precede the test for
    // --table. That argument beside another unrecognised one ends in status 2.
    benchmark::Initialize(&argc, argv);
    if (argc == 2 && std::string_view(argv[1]) == "--table") {
        SpeedTable table;
        benchmark::RunSpecifiedBenchmarks(&table, speedTableFilter());
        return table.failed() ? 1 : 0;
    }
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    RatioTable table;
    benchmark::RunSpecifiedBenchmarks(&table);
    return table.failed ? 1 : 0;
}
