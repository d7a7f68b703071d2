// What the record-lifetime rule costs the release walk: freeing a group of customer records
// with nothing held (the common case, which must cost as before), and with a few holds
// taken on records and groups elsewhere in the tree, as open windows take them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/definition_reader.h"
#include "core/node.h"
#include "core/record_holds.h"
#include "core/tree_queries.h"

using namespace taskora;

namespace {

std::string customersText(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "asiakas {\r\n nimi = \"Virtanen " + std::to_string(i) +
                "\"\r\n kaupunki = \"Helsinki\"\r\n kysely { vastaus = \"" + std::to_string(i % 7) +
                "\" }\r\n}\r\n";
    return text;
}

// range(0): customers in the released group; range(1): holds taken on other nodes.
void BM_ReleaseRecords(benchmark::State& state) {
    const int count = int(state.range(0));
    const int holdCount = int(state.range(1));
    const std::string text = customersText(count);
    const std::string other = customersText(holdCount);
    Node* kept = MergeIntoTree(ReadDefinitionTextList(other.data(), other.size(), 0), nullptr);
    std::vector<std::unique_ptr<HeldNode>> holders;
    for (Node* record = AtomsOf(kept); record; record = record->next) {
        holders.push_back(std::make_unique<HeldNode>(HoldKind::kKeep));
        holders.back()->set(record);
    }
    for (auto _ : state) {
        state.PauseTiming();
        Node* tree = MergeIntoTree(ReadDefinitionTextList(text.data(), text.size(), 0), nullptr);
        state.ResumeTiming();
        ReleaseChain(tree);
    }
    state.SetItemsProcessed(int64_t(count) * state.iterations());
    holders.clear();
    ReleaseChain(kept);
}
BENCHMARK(BM_ReleaseRecords)
    ->Args({10000, 0})
    ->Args({10000, 4})
    ->Args({100000, 0})
    ->Args({100000, 4})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
