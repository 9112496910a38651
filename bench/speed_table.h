// The README's table of speeds: the benchmarks it shows, and the machine and peers they ran with.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace korvo::bench {

// The filter that runs exactly the table's benchmarks.
std::string speedTableFilter();

// Keeps the runs as they come and prints the section, in the table's own order, at the end.
class SpeedTable : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    // Whether a row of the table failed or never ran.
    bool failed() const { return failed_; }

private:
    std::map<std::string, Run> runs_;
    bool failed_ = false;
};

}  // namespace korvo::bench
