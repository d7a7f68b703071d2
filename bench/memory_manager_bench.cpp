// The sub-allocator against the C library's malloc and free on the same work, timed in turn
// in one process (see interleaved.h): the blocks a tree of customer records takes while it
// is built and released, for a small tree, a large one, one released in any order and one
// whose records were unloaded and loaded again many times before; and the 512-byte scratch
// buffer nearly every operation takes and gives back. "speed_vs_malloc" is malloc's median
// time over ours (above 1: ours is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/interleaved.h"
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

enum class Order { kInOrder, kShuffled, kChurn };

// A value text as records hold them: mostly short codes and names, now and then a sentence.
uint32_t valueBytes(std::mt19937& random) {
    uint32_t roll = random() % 100;
    if (roll < 60) return 4 + random() % 16;
    if (roll < 90) return 16 + random() % 32;
    return 48 + random() % 200;
}

// Customers as the reader makes them: a block Atom holding six to twelve item Atoms, most
// with a value, and a list of zero to four visits, each a block of three items under a
// Mole of its own.
std::vector<Op> makeTrace(int customers, Order order) {
    std::mt19937 random(1988);
    std::vector<Op> ops;
    std::vector<std::vector<uint32_t>> slotsOf(customers);
    uint32_t slot = 0;
    auto take = [&](int c, uint32_t bytes) {
        ops.push_back({slot, bytes});
        slotsOf[c].push_back(slot++);
    };
    auto item = [&](int c) {
        take(c, uint32_t(sizeof(taskora::Atom)));
        if (random() % 12) take(c, valueBytes(random));
    };
    auto build = [&](int c) {
        slotsOf[c].clear();
        take(c, uint32_t(sizeof(taskora::Atom)));
        for (int i = 6 + int(random() % 7); i > 0; --i) item(c);
        int visits = int(random() % 5);
        if (visits) take(c, uint32_t(sizeof(taskora::Atom)));
        for (int v = 0; v < visits; ++v) {
            take(c, uint32_t(sizeof(taskora::Atom)));
            for (int i = 0; i < 3; ++i) item(c);
        }
        if (visits) take(c, uint32_t(sizeof(taskora::Mole)));
    };
    auto release = [&](int c) {
        for (uint32_t s : slotsOf[c]) ops.push_back({s, 0});
    };
    for (int c = 0; c < customers; ++c) build(c);
    if (order == Order::kChurn) {
        // Records unloaded and loaded again in any order: many free blocks between live ones.
        for (int round = 0; round < customers * 2; ++round) {
            int c = int(random() % customers);
            release(c);
            build(c);
        }
    }
    std::vector<int> sequence(customers);
    for (int c = 0; c < customers; ++c) sequence[c] = c;
    if (order != Order::kInOrder) std::shuffle(sequence.begin(), sequence.end(), random);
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
    return bench::timed([&] {
        for (const Op& op : ops) {
            if (op.size) {
                slots[op.slot] = take(op.size);
                benchmark::DoNotOptimize(slots[op.slot]);
            } else {
                give(slots[op.slot]);
            }
        }
    });
}

// A thousand scratch buffers taken and given back in turn, beside malloc(512) and free, with
// the tree of the given number of customers live, as the program holds its definitions
// while it works. Registered first, so that no other benchmark's blocks are about.
void BM_ScratchBuffer(benchmark::State& state) {
    constexpr int kRounds = 1000;
    const std::vector<Op> trace = makeTrace(int(state.range(0)), Order::kInOrder);
    std::vector<void*> tree(slotCount(trace));
    for (const Op& op : trace) {
        if (!op.size) break;  // the tree is built; its release is not wanted here
        tree[op.slot] = Allocate(op.size, 1010);
    }
    void* keep = Allocate(100, 1);  // a live block, as there always is one
    auto ours = [] {
        return bench::timed([] {
            for (int i = 0; i < kRounds; ++i) {
                char* scratch = taskora::ScratchBuffer();
                benchmark::DoNotOptimize(scratch);
                taskora::Release(scratch);
            }
        });
    };
    auto malloc = [] {
        return bench::timed([] {
            for (int i = 0; i < kRounds; ++i) {
                void* scratch = std::malloc(taskora::kScratchSize);
                benchmark::DoNotOptimize(scratch);
                std::free(scratch);
            }
        });
    };
    bench::Pair pair;
    for (auto _ : state) {
        pair.run(ours, malloc);
        state.SetIterationTime(pair.ours.back());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRounds);
    bench::report(state, pair, "malloc", "speed_vs_malloc", bench::Ratio::kSpeed);
    taskora::Release(keep);
    for (void* block : tree) ReleaseBlock(block);
}
BENCHMARK(BM_ScratchBuffer)->ArgName("customers")->Arg(0)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Args: customers, order (0 in order, 1 shuffled, 2 churn then shuffled).
void BM_TreeTrace(benchmark::State& state) {
    const std::vector<Op> ops = makeTrace(int(state.range(0)), Order(state.range(1)));
    std::vector<void*> slots(slotCount(ops));
    auto ours = [&] {
        return replay(ops, slots, [](uint32_t n) { return Allocate(n, 1010); }, [](void* p) { ReleaseBlock(p); });
    };
    auto malloc = [&] {
        return replay(ops, slots, [](uint32_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
    };
    ours();
    malloc();
    bench::Pair pair;
    for (auto _ : state) {
        pair.run(ours, malloc);
        state.SetIterationTime(pair.ours.back());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ops.size()));
    bench::report(state, pair, "malloc", "speed_vs_malloc", bench::Ratio::kSpeed);
    state.counters["chunks"] = double(taskora::ChunkCount());
}
BENCHMARK(BM_TreeTrace)
    ->ArgNames({"customers", "order"})
    ->Args({150, 0})
    ->Args({25000, 0})
    ->Args({25000, 1})
    ->Args({1000, 2})
    ->Args({25000, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
