// Side-by-side timing for the benchmarks that compare the program with a reference: both
// sides run in every iteration, in turn, the order swapped from one iteration to the next so
// that neither always runs on the caches (or the freed memory) the other left, and every
// time is kept so that medians are reported rather than sums that one slow run can spoil.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <typename Work>
double timed(Work&& work) {
    auto start = Clock::now();
    work();
    return secondsSince(start);
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The times of one comparison: ours and the reference's, one of each per iteration.
struct Pair {
    std::vector<double> ours;
    std::vector<double> reference;

    // Runs both sides once, ours first on even rounds; each side yields its own seconds.
    template <typename Ours, typename Reference>
    void run(Ours&& oursSide, Reference&& referenceSide) {
        if (ours.size() % 2 == 0) {
            ours.push_back(oursSide());
            reference.push_back(referenceSide());
        } else {
            reference.push_back(referenceSide());
            ours.push_back(oursSide());
        }
    }

    double oursMedian() const { return median(ours); }
    double referenceMedian() const { return median(reference); }
    // Above 1: ours is faster.
    double speedup() const { return oursMedian() > 0 ? referenceMedian() / oursMedian() : 0; }
    // Above 1: ours takes longer.
    double timeRatio() const { return referenceMedian() > 0 ? oursMedian() / referenceMedian() : 0; }
};

// Counters every comparison reports: both medians in milliseconds and the ratio under
// ratioName (speed: reference time over ours; time: ours over the reference's).
enum class Ratio { kSpeed, kTime };
inline void report(benchmark::State& state, const Pair& pair, const std::string& referenceName,
                   const std::string& ratioName, Ratio kind) {
    state.counters["ours_ms"] = 1000 * pair.oursMedian();
    state.counters[referenceName + "_ms"] = 1000 * pair.referenceMedian();
    state.counters[ratioName] = kind == Ratio::kSpeed ? pair.speedup() : pair.timeRatio();
}

}  // namespace bench
