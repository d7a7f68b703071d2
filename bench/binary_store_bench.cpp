// Restoring a tree of 10,000 customer records from the binary store against reading the
// same records from definition text, in the same run.
#include "core/app_context.h"
#include "core/binary_store.h"
#include "core/definition_reader.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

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

double loadFromStore() {
    auto start = std::chrono::steady_clock::now();
    LoadDatabase();
    int count = countCustomers();
    auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(count);
    releaseTree();
    return std::chrono::duration<double>(end - start).count();
}

double loadFromText() {
    auto start = std::chrono::steady_clock::now();
    LoadDefinitionFile("customers.txt", 0, 0);
    int count = countCustomers();
    auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(count);
    releaseTree();
    return std::chrono::duration<double>(end - start).count();
}

void BM_CustomersFromStore(benchmark::State& state) {
    const Fixture& f = fixture();
    if (!f.ready) return state.SkipWithError("the store could not be made");
    for (auto _ : state) {
        LoadDatabase();
        benchmark::DoNotOptimize(countCustomers());
        state.PauseTiming();
        releaseTree();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.storeBytes));
    state.SetItemsProcessed(int64_t(state.iterations()) * kCustomers);
}
BENCHMARK(BM_CustomersFromStore)->Unit(benchmark::kMillisecond);

void BM_CustomersFromText(benchmark::State& state) {
    const Fixture& f = fixture();
    if (!f.ready) return state.SkipWithError("the store could not be made");
    for (auto _ : state) {
        LoadDefinitionFile("customers.txt", 0, 0);
        benchmark::DoNotOptimize(countCustomers());
        state.PauseTiming();
        releaseTree();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.textBytes));
    state.SetItemsProcessed(int64_t(state.iterations()) * kCustomers);
}
BENCHMARK(BM_CustomersFromText)->Unit(benchmark::kMillisecond);

// Both ways in turn within one benchmark: "speedup" is text time over store time (the
// store is meant to be at least ten times faster).
void BM_StoreSpeedupOverText(benchmark::State& state) {
    const Fixture& f = fixture();
    if (!f.ready) return state.SkipWithError("the store could not be made");
    double store = 0, text = 0;
    for (auto _ : state) {
        store += loadFromStore();
        text += loadFromText();
    }
    state.counters["store_ms"] = 1000 * store / double(state.iterations());
    state.counters["text_ms"] = 1000 * text / double(state.iterations());
    state.counters["speedup"] = store > 0 ? text / store : 0;
}
BENCHMARK(BM_StoreSpeedupOverText)->Unit(benchmark::kMillisecond);

}  // namespace
