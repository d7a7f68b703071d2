// The sub-allocator against the C library's malloc/free on the same trace: the blocks a
// tree of customer records takes while it is built and released. Each benchmark replays
// the trace with both allocators in the same run and reports taskora's time over malloc's
// as the counter "vs_malloc" (below 1 is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/memory_manager.h"
#include "core/node.h"

namespace {

using taskora::Allocate;
using taskora::ReleaseBlock;

// size > 0: allocate size bytes into slot; size 0: release slot.
struct Op {
    uint32_t slot;
    uint32_t size;
};

enum class Release { kInOrder, kShuffled, kChurn };

// Customers as the reader makes them: a block Atom with a dozen item Atoms, most with a
// value text of a few to some tens of characters.
std::vector<Op> makeTrace(int customers, Release order) {
    std::mt19937 random(1988);
    std::vector<Op> ops;
    std::vector<std::vector<uint32_t>> slotsOf(customers);
    uint32_t slot = 0;
    auto build = [&](int c) {
        slotsOf[c].clear();
        ops.push_back({slot, uint32_t(sizeof(taskora::Atom))});
        slotsOf[c].push_back(slot++);
        for (int item = 0; item < 12; ++item) {
            ops.push_back({slot, uint32_t(sizeof(taskora::Atom))});
            slotsOf[c].push_back(slot++);
            if (random() % 8 == 0) continue;
            ops.push_back({slot, 4 + uint32_t(random() % 40)});
            slotsOf[c].push_back(slot++);
        }
    };
    auto release = [&](int c) {
        for (uint32_t s : slotsOf[c]) ops.push_back({s, 0});
    };
    for (int c = 0; c < customers; ++c) build(c);
    if (order == Release::kChurn) {
        // Records unloaded and loaded again in any order: many free blocks between live ones.
        for (int round = 0; round < customers * 2; ++round) {
            int c = int(random() % customers);
            release(c);
            build(c);
        }
    }
    std::vector<int> sequence(customers);
    for (int c = 0; c < customers; ++c) sequence[c] = c;
    if (order != Release::kInOrder) std::shuffle(sequence.begin(), sequence.end(), random);
    for (int c : sequence) release(c);
    return ops;
}

uint32_t slotCount(const std::vector<Op>& ops) {
    uint32_t n = 0;
    for (const Op& op : ops) n = std::max(n, op.slot + 1);
    return n;
}

template <typename Take, typename Give>
double replay(const std::vector<Op>& ops, std::vector<void*>& slots, Take take, Give give) {
    auto start = std::chrono::steady_clock::now();
    for (const Op& op : ops) {
        if (op.size) {
            slots[op.slot] = take(op.size);
            benchmark::DoNotOptimize(slots[op.slot]);
        } else {
            give(slots[op.slot]);
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_TreeTrace(benchmark::State& state) {
    const auto order = static_cast<Release>(state.range(1));
    const std::vector<Op> ops = makeTrace(int(state.range(0)), order);
    std::vector<void*> slots(slotCount(ops));
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        double t = replay(ops, slots, [](uint32_t n) { return Allocate(n, 1010); },
                          [](void* p) { ReleaseBlock(p); });
        state.SetIterationTime(t);
        ours += t;
        theirs += replay(ops, slots, [](uint32_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ops.size()));
    state.counters["vs_malloc"] = ours / theirs;
    state.counters["chunks"] = double(taskora::ChunkCount());
}

// Args: customers, release order (0 in order, 1 shuffled, 2 churn then shuffled).
BENCHMARK(BM_TreeTrace)
    ->ArgsProduct({{1000, 20000}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ScratchBuffer(benchmark::State& state) {
    void* keep = Allocate(100, 1);  // a live block, as there always is one
    for (auto _ : state) {
        char* scratch = taskora::ScratchBuffer();
        benchmark::DoNotOptimize(scratch);
        taskora::Release(scratch);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    taskora::Release(keep);
}
BENCHMARK(BM_ScratchBuffer);

void BM_MallocScratch(benchmark::State& state) {
    for (auto _ : state) {
        void* scratch = std::malloc(512);
        benchmark::DoNotOptimize(scratch);
        std::free(scratch);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_MallocScratch);

}  // namespace
