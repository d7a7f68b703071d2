// Throughput of the scrambling and of a scrambled temporary-then-rename write (mode 13),
// beside a plain memcpy of the same bytes as the reference.
#include "core/file_layer.h"
#include "core/scrambler.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs at the same two sizes as BM_Scrambler, 4,096 bytes and 1 MiB, so their byte rates compare
// size by size.
void BM_CopyReference(benchmark::State& state) {
    std::vector<char> from(size_t(state.range(0)), 'x'), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CopyReference)->Arg(4096)->Arg(1 << 20);

void BM_Scrambler(benchmark::State& state) {
    std::vector<char> buffer(size_t(state.range(0)), 'x');
    uint32_t position = 0;
    for (auto _ : state) {
        // Nothing refills the buffer between passes, so whatever one pass leaves there is the next
        // one's input.
        taskora::Scrambler(buffer.data(), uint32_t(buffer.size()), position, "viron");
        // Carries on as if the buffers were consecutive pieces of one stream; being unsigned, it
        // wraps to 0 after 4,096 passes of 1 MiB.
        position += uint32_t(buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Scrambler)->Arg(4096)->Arg(1 << 20);

// One file of range(0) bytes written through 4,096-byte buffers and put in place.
void BM_ScrambledReplaceWrite(benchmark::State& state) {
    char pattern[] = "/tmp/taskora-bench-XXXXXX";
    // Overwrites the X's in pattern itself, which must therefore be a writable array and
    // afterwards names the directory.
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    std::string name = std::string(pattern) + "/environ";
    std::vector<char> data(size_t(state.range(0)), 'x');
    for (auto _ : state) {
        // Opening and closing are timed too, and each pass after the first finds the previous
        // pass's file under this name.
        taskora::FileHandle* file = taskora::OpenFile(name.c_str(), taskora::kModeScrambledReplace, 4096);
        taskora::WriteFile(file, data.data(), uint32_t(data.size()));
        if (!taskora::CloseFileChecked(file)) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    unlink(name.c_str());
    // rmdir takes only an empty directory, so the file has to go first.
    rmdir(pattern);
}
BENCHMARK(BM_ScrambledReplaceWrite)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
