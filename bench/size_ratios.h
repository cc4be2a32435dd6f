#pragma once
// Prints, after the console's line of a benchmark whose first argument is a
// size (pupils), its CPU seconds and their ratio to the same benchmark at the
// next smaller size run before it: how the time grows with the roll (linear
// work: about 10 from one size to the next of ten times as many).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace zembrik::bench {

class SizeRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const std::string& args = run.run_name.args;
            if (args.empty()) continue;
            const std::size_t slash = args.find('/');
            const long size = std::strtol(args.c_str(), nullptr, 10);
            const std::string rest = slash == std::string::npos ? std::string() : args.substr(slash + 1);
            const std::string key = run.run_name.function_name + "/" + rest;
            const double seconds = run.GetAdjustedCPUTime() * Seconds(run.time_unit);
            std::map<long, double>& sizes = seen_[key];
            std::printf("  %s %ld pupils: %.3f s CPU", key.c_str(), size, seconds);
            const auto below = sizes.lower_bound(size);
            if (below != sizes.begin()) {
                const auto& [smaller, before] = *std::prev(below);
                if (before > 0) std::printf(", %.1fx the %ld pupils' %.3f s", seconds / before, smaller, before);
            }
            std::printf("\n");
            std::fflush(stdout);
            sizes[size] = seconds;
        }
    }

private:
    static double Seconds(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-9;
        case benchmark::kMicrosecond:
            return 1e-6;
        case benchmark::kMillisecond:
            return 1e-3;
        case benchmark::kSecond:
            return 1;
        }
        return 1;
    }
    std::map<std::string, std::map<long, double>> seen_;
};

} // namespace zembrik::bench
