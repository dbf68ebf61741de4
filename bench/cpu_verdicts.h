#pragma once

// The verdict lines of the benchmarks that compare two Google Benchmark runs of one program:
// a reporter that keeps each run's CPU time per iteration, and Verdict, which prints the ratio
// of two of them against a target ("met" or "MISSED", as bench/run_all.sh reads it).
// CPU time rather than wall time: the machine is shared, and waiting for a core is not work of
// the code measured.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace lomtrak::bench {

// Nanoseconds of CPU per iteration, by benchmark name.
inline std::map<std::string, double>& CpuNs() {
    static std::map<std::string, double> ns;
    return ns;
}

class CpuTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            double perUnit = 1.0;
            if (run.time_unit == benchmark::kMicrosecond) perUnit = 1e3;
            if (run.time_unit == benchmark::kMillisecond) perUnit = 1e6;
            CpuNs()[run.benchmark_name()] = run.GetAdjustedCPUTime() * perUnit;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Prints `measured` against `reference`; a target of 0 prints the ratio for comparison only.
// Nothing is printed when either did not run (a filter left it out), which run_all.sh counts
// as a benchmark without a verdict.
inline void Verdict(const char* what, const std::string& measured, const std::string& reference,
                    double target) {
    const auto& ns = CpuNs();
    const auto m = ns.find(measured);
    const auto r = ns.find(reference);
    if (m == ns.end() || r == ns.end()) return;
    const double ratio = m->second / r->second;
    if (target > 0) {
        std::printf("%s: %.3g ns against %.3g ns, ratio %.2f (target <= %.1f): %s\n", what,
                    m->second, r->second, ratio, target, ratio <= target ? "met" : "MISSED");
    } else {
        std::printf("%s: %.3g ns against %.3g ns, ratio %.2f (for comparison)\n", what, m->second,
                    r->second, ratio);
    }
}

}  // namespace lomtrak::bench
