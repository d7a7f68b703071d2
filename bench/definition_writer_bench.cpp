// Throughput of the definition writer on a tree of customer blocks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/definition_writer.h"
#include "core/node.h"

using namespace taskora;

namespace {

void BM_WriteDefinitions(benchmark::State& state) {
    std::string text;
    char block[256];
    for (unsigned i = 0; text.size() < size_t(state.range(0)); ++i) {
        std::snprintf(block, sizeof block,
                      "asiakas {\r\n nimi=\"Virtanen Matti %u\"\r\n kaupunki=\"Helsinki\"\r\n"
                      " puhelin=\"09-%07u\"\r\n tila=\"aktiivinen\"\r\n}\r\n", i, i * 7 % 10000000);
        text += block;
    }
    Node* tree = MergeIntoTree(ReadDefinitionTextList(text.data(), text.size(), 0), nullptr);
    size_t written = 0;
    for (auto _ : state) {
        std::string output = DefinitionsText(tree, 0, 0);
        written += output.size();
        benchmark::DoNotOptimize(output.data());
    }
    ReleaseChain(tree);
    state.SetBytesProcessed(int64_t(written));
}
BENCHMARK(BM_WriteDefinitions)->Arg(60 * 1000)->Arg(10 * 1000 * 1000)->Unit(benchmark::kMillisecond);

}  // namespace
