// The definition reader beside RapidJSON's DOM parse of the same records written as JSON,
// timed in turn in one process (see interleaved.h), with and without the release of what
// each built; on uniform records and on records of a realistic shape. Then the reader on a
// file read in pieces, and the cost of filing blocks into a Mole as the Mole grows.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/interleaved.h"
#include "bench/record_texts.h"
#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/node.h"

#ifdef TASKORA_HAVE_RAPIDJSON
#include <rapidjson/document.h>
#endif

using namespace taskora;

namespace {

const bench::RecordTexts& recordsOf(bench::Shape shape, size_t bytes) {
    static const bench::RecordTexts small[2] = {bench::makeRecordTexts(bench::Shape::kUniform, 60 * 1000),
                                                bench::makeRecordTexts(bench::Shape::kRealistic, 60 * 1000)};
    static const bench::RecordTexts large[2] = {bench::makeRecordTexts(bench::Shape::kUniform, 10 * 1000 * 1000),
                                                bench::makeRecordTexts(bench::Shape::kRealistic, 10 * 1000 * 1000)};
    return bytes <= 60 * 1000 ? small[int(shape)] : large[int(shape)];
}

void releaseTree() { App().DefinitionRoot = ReleaseChain(App().DefinitionRoot); }

// Args: text size, shape (0 uniform, 1 realistic), 1 when the release is counted. The
// reported time is the reader's median; "speed_vs_rapidjson" is RapidJSON's median time
// over the reader's on the same records (above 1: the reader is faster).
void BM_ReaderAgainstRapidJson(benchmark::State& state) {
#ifndef TASKORA_HAVE_RAPIDJSON
    state.SkipWithError("RapidJSON is not installed");
    return;
#else
    const bench::RecordTexts& records = recordsOf(bench::Shape(state.range(1)), size_t(state.range(0)));
    const bool withRelease = state.range(2) != 0;
    bench::Pair pair;
    bool whole = true;
    auto reader = [&] {
        auto start = bench::Clock::now();
        whole = ReadDefinitionText(records.definitions.data(), records.definitions.size(), 0) == 1 && whole;
        double parsed = bench::secondsSince(start);
        releaseTree();
        return withRelease ? bench::secondsSince(start) : parsed;
    };
    auto json = [&] {
        auto start = bench::Clock::now();
        double parsed;
        {
            rapidjson::Document document;
            document.Parse(records.json.data(), records.json.size());
            benchmark::DoNotOptimize(document.IsArray());
            parsed = bench::secondsSince(start);
        }
        return withRelease ? bench::secondsSince(start) : parsed;
    };
    // One untimed round of each, so that neither side pays for the first touch of memory.
    reader();
    json();
    for (auto _ : state) {
        pair.run(reader, json);
        state.SetIterationTime(pair.ours.back());
    }
    if (!whole) return state.SkipWithError("the records did not read whole");
    state.SetBytesProcessed(int64_t(records.definitions.size()) * state.iterations());
    state.counters["records"] = double(records.records);
    bench::report(state, pair, "rapidjson", "speed_vs_rapidjson", bench::Ratio::kSpeed);
#endif
}
BENCHMARK(BM_ReaderAgainstRapidJson)
    ->ArgNames({"bytes", "realistic", "release"})
    ->ArgsProduct({{60 * 1000, 10 * 1000 * 1000}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A 10 MB file read from disk in 64,000-byte pieces.
void BM_LoadDefinitionFile(benchmark::State& state) {
    const bench::RecordTexts& records = recordsOf(bench::Shape::kRealistic, 10 * 1000 * 1000);
    std::string path = "/tmp/taskora_reader_bench_" + std::to_string(::getpid()) + ".txt";
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(records.definitions.data(), 1, records.definitions.size(), out);
        std::fclose(out);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadDefinitionFileNative(path, 0, 0));
        state.PauseTiming();
        releaseTree();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(records.definitions.size()) * state.iterations());
}
BENCHMARK(BM_LoadDefinitionFile)->Unit(benchmark::kMillisecond);

// Filing n blocks of one name into one Mole: the time per block stays flat as n grows.
void BM_MergeBlocks(benchmark::State& state) {
    size_t count = size_t(state.range(0));
    std::string text;
    for (size_t i = 0; i < count; ++i) text += "asiakas { nimi = \"" + std::to_string(i) + "\" }\r\n";
    for (auto _ : state) {
        state.PauseTiming();
        Node* list = ReadDefinitionTextList(text.data(), text.size(), 0);
        state.ResumeTiming();
        Node* tree = MergeIntoTree(list, nullptr);
        state.PauseTiming();
        ReleaseChain(tree);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(count) * state.iterations());
}
BENCHMARK(BM_MergeBlocks)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
