// Restoring a tree of 10,000 customer records from the binary store against reading the
// same records from definition text, in the same run.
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

#include <chrono>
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

// One restore of the tree and a walk over every customer (which reads the store files);
// the release afterwards is not part of it. Yields the seconds it took, or -1 when the tree
// did not load whole (a time for part of it would mislead).
double timedRestore(int (*load)()) {
    auto start = std::chrono::steady_clock::now();
    const int whole = load();
    benchmark::DoNotOptimize(countCustomers());
    auto end = std::chrono::steady_clock::now();
    releaseTree();
    return whole == 1 ? std::chrono::duration<double>(end - start).count() : -1;
}

void restoreCustomers(benchmark::State& state, int (*load)(), size_t bytes) {
    const Fixture& f = fixture();
    if (!f.ready) return state.SkipWithError("the store could not be made");
    for (auto _ : state) {
        const double seconds = timedRestore(load);
        if (seconds < 0) return state.SkipWithError("the tree did not load whole");
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.SetItemsProcessed(int64_t(state.iterations()) * kCustomers);
}

void BM_CustomersFromStore(benchmark::State& state) { restoreCustomers(state, &loadFromStore, fixture().storeBytes); }
BENCHMARK(BM_CustomersFromStore)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CustomersFromText(benchmark::State& state) { restoreCustomers(state, &loadFromText, fixture().textBytes); }
BENCHMARK(BM_CustomersFromText)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor under the store: only opening and reading every store file of the tree, as
// the store does, with no node built.
void BM_StoreFilesReadOnly(benchmark::State& state) {
    const Fixture& f = fixture();
    if (!f.ready) return state.SkipWithError("the store could not be made");
    std::vector<std::string> files{"database"};
    for (const auto& entry : std::filesystem::directory_iterator("data")) files.push_back(entry.path().string());
    std::vector<char> buffer(64000);
    for (auto _ : state)
        for (const std::string& file : files) {
            int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat info;
            if (fd < 0) continue;
            if (::fstat(fd, &info) == 0) benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
            ::close(fd);
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.storeBytes));
    state.counters["files"] = double(files.size());
}
BENCHMARK(BM_StoreFilesReadOnly)->Unit(benchmark::kMillisecond);

// Both ways in turn within one benchmark: "speedup" is text time over store time (the
// store is meant to be at least ten times faster).
void BM_StoreSpeedupOverText(benchmark::State& state) {
    const Fixture& f = fixture();
    if (!f.ready) return state.SkipWithError("the store could not be made");
    double store = 0, text = 0;
    for (auto _ : state) {
        const double fromStore = timedRestore(&loadFromStore), fromText = timedRestore(&loadFromText);
        if (fromStore < 0 || fromText < 0) return state.SkipWithError("the tree did not load whole");
        store += fromStore;
        text += fromText;
    }
    state.counters["store_ms"] = 1000 * store / double(state.iterations());
    state.counters["text_ms"] = 1000 * text / double(state.iterations());
    state.counters["speedup"] = store > 0 ? text / store : 0;
}
BENCHMARK(BM_StoreSpeedupOverText)->Unit(benchmark::kMillisecond);

}  // namespace
