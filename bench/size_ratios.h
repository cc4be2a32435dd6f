#pragma once
// The benchmarks of the roll at 1,000, 10,000 and 100,000 pupils: the
// generator's data of each size, and a console reporter that prints, after
// the line of a benchmark whose first argument is the size, its CPU seconds
// and their ratio to the same benchmark at the next smaller size run before
// it (linear work: about 10 from one size to the next), and the same of its
// CPU seconds from a cold cache where it counts them (kColdSeconds). Run
// with --benchmark_repetitions=N, each figure is the fastest of the N.

#include "common/c_locale.h"
#include "datagen/datagen.h"
#include "model/number_text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zembrik::bench {

inline datagen::Preset PresetOfSize(std::int64_t pupils)
{
    if (pupils <= 1000) return datagen::Preset::BenchSmall;
    return pupils <= 10000 ? datagen::Preset::Bench : datagen::Preset::BenchLarge;
}

// The sizes a benchmark of the roll runs at: 100,000 only in the long
// targets built with ZEMBRIK_BENCH_LARGE.
inline std::vector<std::int64_t> RollSizes()
{
    std::vector<std::int64_t> sizes = {1000, 10000};
#ifdef ZEMBRIK_BENCH_LARGE
    sizes.push_back(100000);
#endif
    return sizes;
}

// A benchmark's counter of its CPU seconds from a cold cache, printed and
// compared from size to size beside the warm figure.
inline constexpr const char* kColdSeconds = "cold_s";

class SizeRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The library's own columns with a point on a Turkish desktop too.
        const CLocaleScope numbers;
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the fastest: a loaded machine only ever adds
        // time to a run, so the fastest is the nearest to the work's own.
        struct Measured {
            std::string key;
            long size = 0;
            double seconds = 0;
            int runs = 0;
            double cold = -1; // none
        };
        std::vector<Measured> measured;
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const std::string& args = run.run_name.args;
            if (args.empty()) continue;
            const std::size_t slash = args.find('/');
            const long size = std::strtol(args.c_str(), nullptr, 10);
            const std::string rest = slash == std::string::npos ? std::string() : args.substr(slash + 1);
            const std::string key = run.run_name.function_name + "/" + rest;
            const double seconds = run.GetAdjustedCPUTime() * Seconds(run.time_unit);
            const auto counter = run.counters.find(kColdSeconds);
            const double cold = counter != run.counters.end() ? counter->second.value : -1;
            auto same = std::find_if(measured.begin(), measured.end(),
                                     [&](const Measured& m) { return m.key == key && m.size == size; });
            if (same == measured.end()) {
                measured.push_back({key, size, seconds, 1, cold});
            } else {
                same->seconds = std::min(same->seconds, seconds);
                if (cold >= 0) same->cold = same->cold < 0 ? cold : std::min(same->cold, cold);
                ++same->runs;
            }
        }
        for (const Measured& m : measured) {
            std::string line = "  " + m.key + " " + FormatInt(m.size) + " pupils: " + Time(m.seconds) + " CPU";
            if (m.runs > 1) line += " (fastest of " + FormatInt(m.runs) + ")";
            line += Ratio(seen_[m.key], m.size, m.seconds);
            if (m.cold >= 0) {
                line += "; from a cold cache " + Time(m.cold);
                line += Ratio(seenCold_[m.key], m.size, m.cold);
            }
            line += '\n';
            std::fputs(line.c_str(), stdout);
            std::fflush(stdout);
        }
    }

private:
    // ", N.Nx the S pupils' T s" against the next smaller size seen before,
    // and `seconds` kept for the sizes after.
    static std::string Ratio(std::map<long, double>& sizes, long size, double seconds)
    {
        std::string text;
        const auto below = sizes.lower_bound(size);
        if (below != sizes.begin()) {
            const auto& [smaller, before] = *std::prev(below);
            if (before > 0)
                text = ", " + FormatFixed(seconds / before, 1) + "x the " + FormatInt(smaller) + " pupils' " +
                       Time(before);
        }
        sizes[size] = seconds;
        return text;
    }

    // Three figures or more: a page of a millisecond reads as one, not as
    // "0.001 s". Our figures are written locale-free, as the program's files are.
    static std::string Time(double seconds)
    {
        if (seconds >= 1) return FormatFixed(seconds, 3) + " s";
        const double ms = seconds * 1e3;
        return FormatFixed(ms, ms >= 100 ? 1 : ms >= 10 ? 2 : 3) + " ms";
    }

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
    std::map<std::string, std::map<long, double>> seenCold_;
};

} // namespace zembrik::bench
