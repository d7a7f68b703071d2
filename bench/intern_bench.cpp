// Name lookups with tables of 100, 10,000 and 100,000 distinct names: the cost of one
// Intern or NameOf should not grow with the table.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/name_table.h"

namespace {

// Empties the shared name table first, so that it holds just these count names, and returns them
// in the order they were entered. The factor 7919 spreads the digits but keeps the names distinct;
// the largest product, 99999 * 7919 = 791,892,081, still fits an int.
std::vector<std::string> fillTable(int count) {
    taskora::ResetNameTableForTests();
    std::vector<std::string> names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        names.push_back("nimi" + std::to_string(i * 7919));
        taskora::Intern(names.back().c_str());
    }
    return names;
}

void BM_InternKnownName(benchmark::State& state) {
    const std::vector<std::string> names = fillTable(int(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(taskora::Intern(names[i].c_str()));
        // Goes round the names in the order of their entry; comparing and resetting avoids a
        // division in the timed loop.
        if (++i == names.size()) i = 0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_InternKnownName)->Arg(100)->Arg(10000)->Arg(100000);

void BM_NameOf(benchmark::State& state) {
    // Only the count is kept from the filled table. The loop asks for ids 1 to count, which relies
    // on Intern numbering names upwards from 1 after a reset.
    const uint32_t count = uint32_t(fillTable(int(state.range(0))).size());
    uint32_t id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(taskora::NameOf(id));
        if (++id > count) id = 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_NameOf)->Arg(100)->Arg(10000)->Arg(100000);

// Entering names one after another into a table that grows to the given size.
void BM_InternNewNames(benchmark::State& state) {
    std::vector<std::string> names;
    // The names are built before the loop, so the timed part holds only the Intern calls and the
    // growth of the table.
    for (int i = 0; i < state.range(0); ++i) names.push_back("uusi" + std::to_string(i));
    for (auto _ : state) {
        state.PauseTiming();
        taskora::ResetNameTableForTests();
        state.ResumeTiming();
        for (const std::string& n : names) benchmark::DoNotOptimize(taskora::Intern(n.c_str()));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_InternNewNames)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
