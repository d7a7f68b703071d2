// Throughput of the definition reader on customer-like files, beside RapidJSON's DOM parse
// of the same records written as JSON, and the cost of filing blocks into a Mole as the
// Mole grows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/node.h"

#ifdef TASKORA_HAVE_RAPIDJSON
#include <rapidjson/document.h>
#endif

using namespace taskora;

namespace {

struct Records {
    std::string definitions;
    std::string json;
};

// Customer blocks as an office installation keeps them, and the same fields as JSON.
Records makeRecords(size_t targetBytes) {
    Records records;
    records.json = "[";
    char line[512];
    for (unsigned i = 0; records.definitions.size() < targetBytes; ++i) {
        std::snprintf(line, sizeof line,
                      "asiakas {\r\n nimi=\"Virtanen Matti %u\"\r\n osoite=\"Kotikatu %u A %u\"\r\n"
                      " postinumero=\"%05u\"\r\n kaupunki=\"Helsinki\"\r\n puhelin=\"09-%07u\"\r\n"
                      " henkil\xf6tunnus=\"%06u-%03uA\"\r\n tila=\"aktiivinen\"\r\n}\r\n",
                      i, i % 97, i % 13, i % 99999, i * 7 % 10000000, i % 311299, i % 1000);
        records.definitions += line;
        std::snprintf(line, sizeof line,
                      "%s{\"nimi\":\"Virtanen Matti %u\",\"osoite\":\"Kotikatu %u A %u\","
                      "\"postinumero\":\"%05u\",\"kaupunki\":\"Helsinki\",\"puhelin\":\"09-%07u\","
                      "\"henkil\xc3\xb6tunnus\":\"%06u-%03uA\",\"tila\":\"aktiivinen\"}",
                      i ? "," : "", i, i % 97, i % 13, i % 99999, i * 7 % 10000000, i % 311299, i % 1000);
        records.json += line;
    }
    records.json += "]";
    return records;
}

const Records& recordsOf(size_t bytes) {
    static Records small = makeRecords(60 * 1000);
    static Records large = makeRecords(10 * 1000 * 1000);
    return bytes <= 60 * 1000 ? small : large;
}

void releaseTree() {
    App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
}

double secondsOf(std::chrono::steady_clock::duration span) {
    return std::chrono::duration<double>(span).count();
}

// The reader and RapidJSON on the same records in each iteration; the reported time is
// the reader's, and the counters give both rates and their ratio.
void BM_ReaderAgainstRapidJson(benchmark::State& state) {
    const Records& records = recordsOf(size_t(state.range(0)));
    double readerSeconds = 0, jsonSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const int whole = ReadDefinitionText(records.definitions.data(), records.definitions.size(), 0);
        auto read = std::chrono::steady_clock::now();
        releaseTree();
        if (whole != 1) return state.SkipWithError("the records did not read whole");
        readerSeconds += secondsOf(read - start);
        state.SetIterationTime(secondsOf(read - start));
#ifdef TASKORA_HAVE_RAPIDJSON
        auto jsonStart = std::chrono::steady_clock::now();
        rapidjson::Document document;
        document.Parse(records.json.data(), records.json.size());
        benchmark::DoNotOptimize(document.IsArray());
        jsonSeconds += secondsOf(std::chrono::steady_clock::now() - jsonStart);
#endif
    }
    double iterations = double(state.iterations());
    double readerRate = double(records.definitions.size()) * iterations / readerSeconds / 1e6;
    state.SetBytesProcessed(int64_t(records.definitions.size()) * state.iterations());
    state.counters["reader_MBps"] = readerRate;
    if (jsonSeconds > 0) {
        double jsonRate = double(records.json.size()) * iterations / jsonSeconds / 1e6;
        state.counters["rapidjson_MBps"] = jsonRate;
        state.counters["ratio"] = readerRate / jsonRate;
    }
}
BENCHMARK(BM_ReaderAgainstRapidJson)->Arg(60 * 1000)->Arg(10 * 1000 * 1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A 10 MB file read from disk in 64,000-byte pieces.
void BM_LoadDefinitionFile(benchmark::State& state) {
    const Records& records = recordsOf(10 * 1000 * 1000);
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
