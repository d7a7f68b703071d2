// Listing a shared message directory and dropping its locked files: the cost per file
// should stay flat from 100 to 10,000 files.
#include "core/file_list.h"
#include "core/node.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

using namespace taskora;

namespace {

// A directory of count message files, every tenth locked and every twentieth a temporary
// still being written. Made once per size.
const std::string& directoryOf(int count) {
    static std::map<int, std::string> made;
    static std::string root = [] {
        char pattern[] = "/tmp/taskora-msg-bench-XXXXXX";
        std::string dir = ::mkdtemp(pattern) ? pattern : "/tmp/taskora-msg-bench";
        std::filesystem::current_path(dir);
        return dir;
    }();
    auto found = made.find(count);
    if (found != made.end()) return found->second;
    std::string name = "d" + std::to_string(count);
    std::filesystem::create_directory(name);
    for (int i = 0; i < count; ++i) {
        std::string file = name + "/m" + std::to_string(100000 + i);
        std::ofstream(i % 20 == 3 ? file + ".ERR" : file) << "viesti {\r\n}\r\n";
        if (i % 10 == 0) std::ofstream(file + ".lck") << "vastaanottaja";
    }
    return made[count] = name;
}

void BM_ListReadableFiles(benchmark::State& state) {
    int count = int(state.range(0));
    const std::string& directory = directoryOf(count);
    size_t readable = 0;
    for (auto _ : state) {
        Node* list = DropLockedFiles(ListDirectory(nullptr, directory.c_str()));
        readable = 0;
        for (Node* node = list; node; node = node->next) ++readable;
        ReleaseFileList(list);
    }
    state.counters["readable"] = double(readable);
    // Per listed name (locks and temporaries included), so flat means linear.
    int64_t names = count + (count + 9) / 10;
    state.SetItemsProcessed(int64_t(state.iterations()) * names);
    state.counters["ns_per_file"] =
        benchmark::Counter(double(names), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListReadableFiles)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
