// Restoring a tree of 10,000 customer records from the binary store, beside only opening
// and reading its files, and beside reading the same records from definition text; each
// pair timed in turn in one process (see interleaved.h), the release of the tree counted.
#include "bench/interleaved.h"
#include "core/app_context.h"
#include "core/binary_store.h"
#include "core/definition_reader.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace taskora;

namespace {

const int kCustomers = 10000;

struct Fixture {
    bool ready = false;
    size_t textBytes = 0;
    size_t storeBytes = 0;
};

void releaseTree() {
    AppContext& app = App();
    app.DefinitionRoot = ReleaseChain(app.DefinitionRoot);
    app.StoreImage = ReleaseImageBuffer(static_cast<ImageBuffer*>(app.StoreImage));
}

// Customer records as a clinic keeps them: a handful of items each.
std::string customerText() {
    std::string text;
    for (int i = 0; i < kCustomers; ++i) {
        std::string n = std::to_string(i);
        text += "asiakas {\r\n nimi = \"Asiakas " + n + "\"\r\n henkilotunnus = \"0101" + n +
                "-123A\"\r\n osoite = \"Kuja " + n + "\"\r\n puhelin = \"040" + n + "\"\r\n ryhma = \"" +
                std::to_string(i % 7) + "\"\r\n}\r\n";
    }
    return text;
}

const Fixture& fixture() {
    static Fixture made = [] {
        Fixture f;
        char pattern[] = "/tmp/taskora-store-bench-XXXXXX";
        if (!::mkdtemp(pattern)) return f;
        // The store files stay for every run of the benchmarks and go when the program ends.
        static std::string directory = pattern;
        std::atexit([] {
            std::error_code error;
            std::filesystem::current_path("/tmp", error);
            std::filesystem::remove_all(directory, error);
        });
        std::filesystem::current_path(pattern);
        std::filesystem::create_directory("data");
        std::string text = customerText();
        std::ofstream("customers.txt", std::ios::binary) << text;
        f.textBytes = text.size();
        if (!LoadDefinitionFile("customers.txt", 0, 0)) return f;
        if (!SaveTreeAndDatabase(nullptr, App().DefinitionRoot)) return f;
        for (const auto& entry : std::filesystem::directory_iterator("data")) f.storeBytes += entry.file_size();
        f.ready = true;
        releaseTree();
        return f;
    }();
    return made;
}

int countCustomers() {
    Mole* mole = FindMole(Intern("asiakas"), App().DefinitionRoot);
    int count = 0;
    for (Node* node = mole ? AtomsOf(mole) : nullptr; node; node = node->next) ++count;
    return count;
}

int loadFromStore() { return LoadDatabase(); }
int loadFromText() { return LoadDefinitionFile("customers.txt", 0, 0); }

// One restore of the tree, a walk over every customer (which reads the store files) and
// the release of it all. Yields the seconds it took, or -1 when the tree did not load
// whole (a time for part of it would mislead).
double timedRestore(int (*load)()) {
    int whole = 0;
    double seconds = bench::timed([&] {
        whole = load();
        if (countCustomers() != kCustomers) whole = 0;
        releaseTree();
    });
    return whole == 1 ? seconds : -1;
}

std::vector<std::string> storeFiles() {
    std::vector<std::string> files{"database"};
    for (const auto& entry : std::filesystem::directory_iterator("data")) files.push_back(entry.path().string());
    return files;
}

// The floor under the store: only opening, sizing and reading every store file of the
// tree, as the store must, with no node built.
double timedFilesOnly(const std::vector<std::string>& files, std::vector<char>& buffer) {
    return bench::timed([&] {
        for (const std::string& file : files) {
            int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            struct stat info;
            if (::fstat(fd, &info) == 0) benchmark::DoNotOptimize(::read(fd, buffer.data(), size_t(info.st_size)));
            ::close(fd);
        }
    });
}

// The store beside its floor in turn: "time_vs_files" is the store's median over the
// floor's (the store is meant to stay within half as much again).
void BM_StoreAgainstReadingItsFiles(benchmark::State& state) {
    const Fixture& f = fixture();
    if (!f.ready) return state.SkipWithError("the store could not be made");
    const std::vector<std::string> files = storeFiles();
    std::vector<char> buffer(64000);
    if (timedRestore(&loadFromStore) < 0) return state.SkipWithError("the tree did not load whole");
    bench::Pair pair;
    for (auto _ : state) {
        pair.run([] { return timedRestore(&loadFromStore); }, [&] { return timedFilesOnly(files, buffer); });
        if (pair.ours.back() < 0) return state.SkipWithError("the tree did not load whole");
        state.SetIterationTime(pair.ours.back());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.storeBytes));
    state.counters["files"] = double(files.size());
    bench::report(state, pair, "files", "time_vs_files", bench::Ratio::kTime);
}
BENCHMARK(BM_StoreAgainstReadingItsFiles)->UseManualTime()->Unit(benchmark::kMillisecond);

// The store beside reading the same tree from its definition text, in turn:
// "speed_vs_text" is the text's median over the store's.
void BM_StoreAgainstText(benchmark::State& state) {
    const Fixture& f = fixture();
    if (!f.ready) return state.SkipWithError("the store could not be made");
    bench::Pair pair;
    for (auto _ : state) {
        pair.run([] { return timedRestore(&loadFromStore); }, [] { return timedRestore(&loadFromText); });
        if (pair.ours.back() < 0 || pair.reference.back() < 0) return state.SkipWithError("the tree did not load whole");
        state.SetIterationTime(pair.ours.back());
    }
    bench::report(state, pair, "text", "speed_vs_text", bench::Ratio::kSpeed);
}
BENCHMARK(BM_StoreAgainstText)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
