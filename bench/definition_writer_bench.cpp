// Throughput of the definition writer on a tree of customer blocks.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/definition_writer.h"
#include "core/file_layer.h"
#include "core/node.h"

using namespace taskora;

namespace {

// Blocks are added until the text reaches the size asked for, so it ends up to one block over it,
// and a size of 0 gives no blocks. The tree belongs to the caller, who frees it with ReleaseChain.
Node* customerTree(size_t bytes) {
    std::string text;
    char block[256];
    for (unsigned i = 0; text.size() < bytes; ++i) {
        // The remainder keeps the number within the seven digits of %07u: i = 3 gives 09-0000021.
        std::snprintf(block, sizeof block,
                      "asiakas {\r\n nimi=\"Virtanen Matti %u\"\r\n kaupunki=\"Helsinki\"\r\n"
                      " puhelin=\"09-%07u\"\r\n tila=\"aktiivinen\"\r\n}\r\n", i, i * 7 % 10000000);
        text += block;
    }
    return MergeIntoTree(ReadDefinitionTextList(text.data(), text.size(), 0), nullptr);
}

// Into memory: the writer's own cost.
void BM_WriteDefinitions(benchmark::State& state) {
    Node* tree = customerTree(size_t(state.range(0)));
    size_t written = 0;
    for (auto _ : state) {
        std::string output = DefinitionsText(tree, 0, 0);
        // Summed over all the rounds, so SetBytesProcessed takes the total without multiplying by
        // the iterations.
        written += output.size();
        benchmark::DoNotOptimize(output.data());
    }
    ReleaseChain(tree);
    state.SetBytesProcessed(int64_t(written));
}
BENCHMARK(BM_WriteDefinitions)->Arg(60 * 1000)->Arg(10 * 1000 * 1000)->Unit(benchmark::kMillisecond);

// Through the file layer's buffered writes into a file.
void BM_WriteDefinitionsToFile(benchmark::State& state) {
    Node* tree = customerTree(10 * 1000 * 1000);
    std::string path = "/tmp/taskora_writer_bench_" + std::to_string(::getpid()) + ".txt";
    int64_t written = 0;
    for (auto _ : state) {
        FileHandle* file = OpenNativeFile(path, kModeWrite, 4096);
        WriteDefinitions(file, tree, 0, 0);
        CloseFile(file);
        // The size is asked for after CloseFile, since bytes still in the buffer would be missing
        // from it. Opening, closing and this query all count in the measured time.
        written += int64_t(FileSize(path.c_str()));
    }
    std::remove(path.c_str());
    ReleaseChain(tree);
    state.SetBytesProcessed(written);
}
BENCHMARK(BM_WriteDefinitionsToFile)->Unit(benchmark::kMillisecond);

}  // namespace
