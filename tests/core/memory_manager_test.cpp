#include "core/memory_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TASKORA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TASKORA_TEST_ASAN 1
#endif
#endif

namespace taskora {

void PrintTo(const FreeBlockInfo& b, std::ostream* os) {
    *os << "{chunk " << b.chunk << ", offset " << b.offset << ", " << b.units << " units}";
}

namespace {

class MemoryManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ResetMemoryManagerForTests(); }
    void TearDown() override { ResetMemoryManagerForTests(); }

    static uint32_t freeUnits() {
        uint32_t units = 0;
        for (const FreeBlockInfo& b : FreeBlocks()) units += b.units;
        return units;
    }
};

TEST_F(MemoryManagerTest, ZeroSizeAndNullReleaseChangeNothing) {
    EXPECT_EQ(Allocate(0, 7), nullptr);
    EXPECT_EQ(Release(nullptr), nullptr);
    char* none = nullptr;
    EXPECT_EQ(Release(none), nullptr);
    EXPECT_EQ(TotalObtained(), 0u);
    EXPECT_TRUE(FreeBlocks().empty());
}

TEST_F(MemoryManagerTest, RequestsTakeWholeUnitsPlusHeaderAndTrailer) {
    struct Case {
        uint32_t bytes;
        uint32_t units;
    };
    const Case cases[] = {{1, 3}, {15, 3}, {16, 3}, {17, 4}, {32, 4}, {33, 5}, {512, 34}, {65504, 4096}};
    for (const Case& c : cases) {
        ResetMemoryManagerForTests();
        void* block = Allocate(c.bytes, 42);
        ASSERT_NE(block, nullptr) << c.bytes;
        EXPECT_EQ(BlockUnits(block), c.units) << c.bytes;
        EXPECT_EQ(BlockTag(block), 42) << c.bytes;
        EXPECT_EQ(freeUnits(), kChunkUnits - c.units) << c.bytes;
        // Header guard before the payload, trailer guard in the last unit.
        uint32_t guard;
        std::memcpy(&guard, static_cast<char*>(block) - 4, 4);
        EXPECT_EQ(guard, kBlockGuard);
#ifndef TASKORA_TEST_ASAN  // the trailer is poisoned for the sanitizer
        std::memcpy(&guard, static_cast<char*>(block) + (c.units - 2) * kUnitSize, 4);
        EXPECT_EQ(guard, kBlockGuard);
#endif
    }
}

TEST_F(MemoryManagerTest, FirstAllocationTakesOneChunkFromItsEnd) {
    void* a = Allocate(10, 1001);
    EXPECT_EQ(TotalObtained(), 65536u);
    void* b = Allocate(10, 1001);
    EXPECT_EQ(TotalObtained(), 65536u);
    EXPECT_EQ(ChunkCount(), 1u);
    // Blocks are cut from the end of the free block, which keeps its header and place.
    EXPECT_EQ(BlockInfo(a).offset, kChunkSize - 3 * kUnitSize);
    EXPECT_EQ(BlockInfo(b).offset, kChunkSize - 6 * kUnitSize);
    EXPECT_EQ(FreeBlocks(), (std::vector<FreeBlockInfo>{{1, 0, kChunkUnits - 6}}));
}

TEST_F(MemoryManagerTest, ReleasingMergesWithFreeNeighboursInEitherOrder) {
    for (bool higherFirst : {true, false}) {
        ResetMemoryManagerForTests();
        void* a = Allocate(100, 1);  // highest
        void* b = Allocate(200, 1);
        void* c = Allocate(300, 1);
        void* d = Allocate(400, 1);  // lowest, just after the big free block
        const uint32_t bUnits = BlockUnits(b), cUnits = BlockUnits(c);
        const uint32_t cOffset = BlockInfo(c).offset;
        if (higherFirst) {
            Release(b);
            Release(c);
        } else {
            Release(c);
            Release(b);
        }
        auto blocks = FreeBlocks();
        ASSERT_EQ(blocks.size(), 2u) << higherFirst;
        EXPECT_EQ(blocks[1], (FreeBlockInfo{1, cOffset, bUnits + cUnits})) << higherFirst;
        Release(a);
        Release(d);
        EXPECT_EQ(FreeBlocks(), (std::vector<FreeBlockInfo>{{1, 0, kChunkUnits}})) << higherFirst;
    }
}

TEST_F(MemoryManagerTest, ReleasingTheBlockBetweenTwoFreeBlocksJoinsAllThree) {
    void* a = Allocate(100, 1);
    void* b = Allocate(200, 1);
    void* c = Allocate(300, 1);
    void* d = Allocate(400, 1);
    Release(b);
    Release(d);  // joins the big block below it
    ASSERT_EQ(FreeBlocks().size(), 2u);
    Release(c);
    EXPECT_EQ(FreeBlocks(), (std::vector<FreeBlockInfo>{{1, 0, kChunkUnits - BlockUnits(a)}}));
    EXPECT_EQ(BlockInfo(a).offset, kChunkSize - 9 * kUnitSize);
}

TEST_F(MemoryManagerTest, ReleasingEveryBlockOfAChunkGivesItBackWhole) {
    std::mt19937 random(7);
    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i) blocks.push_back(Allocate(1 + random() % 150, 9));
    ASSERT_EQ(ChunkCount(), 1u);
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (void* b : blocks) Release(b);
    EXPECT_EQ(FreeBlocks(), (std::vector<FreeBlockInfo>{{1, 0, kChunkUnits}}));
}

TEST_F(MemoryManagerTest, LargestRequestTakesAWholeChunkAndOneMoreIsRefused) {
    void* small = Allocate(1, 1);
    void* whole = Allocate(kMaxAllocation, 2);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(BlockUnits(whole), kChunkUnits);
    EXPECT_EQ(BlockInfo(whole).chunk, 2u);  // the first chunk is not entirely free
    EXPECT_EQ(TotalObtained(), 2 * 65536u);

    EXPECT_EQ(Allocate(kMaxAllocation + 1, 3), nullptr);
    EXPECT_EQ(Allocate(0xFFFFFFFFu, 3), nullptr);  // must not wrap round to a tiny block
    EXPECT_EQ(Allocate(0xFFFFFFF0u, 3), nullptr);
    EXPECT_EQ(TotalObtained(), 2 * 65536u);

    // A whole free chunk serves the next whole-chunk request without a new one.
    Release(whole);
    void* again = Allocate(kMaxAllocation, 4);
    EXPECT_EQ(BlockInfo(again).chunk, 2u);
    EXPECT_EQ(TotalObtained(), 2 * 65536u);
    Release(small);
}

TEST_F(MemoryManagerTest, BlocksNeverMergeAcrossChunks) {
    void* first = Allocate(kMaxAllocation, 1);
    void* second = Allocate(kMaxAllocation, 1);
    ASSERT_EQ(ChunkCount(), 2u);
    Release(second);
    Release(first);
    EXPECT_EQ(FreeBlocks(), (std::vector<FreeBlockInfo>{{1, 0, kChunkUnits}, {2, 0, kChunkUnits}}));
}

TEST_F(MemoryManagerTest, ForeignDamagedAndRepeatedReleasesAreIgnored) {
    void* keep = Allocate(100, 1);
    void* a = Allocate(100, 1);
    void* b = Allocate(100, 1);
    Release(a);  // b lies between it and the big free block: a stays a block of its own
    const auto before = FreeBlocks();

    Release(a);  // already on the list
    EXPECT_EQ(FreeBlocks(), before);

    int onStack = 0;
    Release(&onStack);
    char* inside = static_cast<char*>(b) + 16;
    Release(inside);
    EXPECT_EQ(FreeBlocks(), before);

    uint32_t broken = 0x12345678;
    std::memcpy(static_cast<char*>(b) - 4, &broken, 4);
    Release(b);
    EXPECT_EQ(FreeBlocks(), before);

    // A block merged into its lower neighbour keeps an intact-looking header; releasing it
    // again must not put it back a second time.
    void* c = Allocate(50, 1);
    void* d = Allocate(50, 1);
    const uint32_t dOffset = BlockInfo(d).offset;
    Release(c);
    Release(d);  // d adjoins the big block, and c adjoins d: both merge into it
    const auto merged = FreeBlocks();
    Release(c);
    Release(d);
    EXPECT_EQ(FreeBlocks(), merged);
    // Nor once that memory is given out again with the old headers inside the new block.
    void* e = Allocate(200, 1);
    ASSERT_LE(BlockInfo(e).offset, dOffset);  // c and d lie inside e
    const auto reused = FreeBlocks();
    Release(c);
    Release(d);
    EXPECT_EQ(FreeBlocks(), reused);
    EXPECT_EQ(BlockUnits(c), 0u);
    Release(e);
    Release(keep);
}

TEST_F(MemoryManagerTest, HelpersDuplicateCopyAndScratch) {
    char* scratch = ScratchBuffer();
    EXPECT_EQ(BlockTag(scratch), kTagScratch);
    EXPECT_EQ(BlockUnits(scratch), 34u);
    EXPECT_EQ(Release(scratch), nullptr);

    EXPECT_EQ(DuplicateString(nullptr, 5), nullptr);
    char* copy = DuplicateString("abc", 5);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "abc");
    EXPECT_EQ(BlockTag(copy), 5);
    EXPECT_EQ(BlockUnits(copy), 3u);
    char* empty = DuplicateString("", 5);
    EXPECT_STREQ(empty, "");

    char target[4] = "xyz";
    EXPECT_EQ(CopyBytes(target, "ab", 2), target);
    EXPECT_STREQ(target, "abz");
    EXPECT_EQ(CopyBytes(target, nullptr, 2), target);
    EXPECT_EQ(CopyBytes(nullptr, "ab", 2), nullptr);
    EXPECT_EQ(CopyBytes(target, "q", 0), target);
    EXPECT_STREQ(target, "abz");
    Release(copy);
    Release(empty);
}

TEST_F(MemoryManagerTest, ReportListsLargeFreeBlocksAndTheTotal) {
    void* small = Allocate(10, 1);
    // The report's own two scratch buffers are taken first: 4,096 - 3 - 2 * 34 units free.
    EXPECT_EQ(MemoryReportLines(), (std::vector<std::string>{
                                       "     1 address 0x10000 size 64400 bytes",
                                       "     1 freememory 64400 bytes"}));
    // Small free blocks are counted but not shown.
    void* a = Allocate(10, 1);
    void* b = Allocate(10, 1);
    Release(a);
    auto lines = MemoryReportLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "     2 freememory 64352 bytes");  // 4,096 - 6 + 3 - 68 units
    // A catalogue text that does not fit the numbers gives an empty line, not a crash.
    EXPECT_EQ(MemoryReportLines("%s %s %s", "%d")[0], "");
    Release(b);
    Release(small);
}

#ifdef TASKORA_TEST_ASAN
TEST_F(MemoryManagerTest, SanitizerCatchesWritesPastTheBytesAskedFor) {
    auto* p = static_cast<volatile char*>(Allocate(10, 1));
    p[9] = 1;
    EXPECT_DEATH(p[10] = 1, "use-after-poison");
    auto* q = static_cast<volatile char*>(Allocate(40, 1));
    Release(const_cast<char*>(q));
    EXPECT_DEATH(q[0] = 1, "use-after-poison");
}
#endif

TEST_F(MemoryManagerTest, ChunkLimitMakesAllocationFail) {
    SetChunkLimitForTests(1);
    void* whole = Allocate(kMaxAllocation, 1);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(Allocate(1, 1), nullptr);
    EXPECT_EQ(TotalObtained(), 65536u);
    Release(whole);
    EXPECT_NE(Allocate(1, 1), nullptr);
}

// The allocator described step by step, with the walk from the rover done literally, over
// block references (chunk << 16 | offset). The real manager finds the same neighbours with
// its index; every answer and the free list must agree.
class ReferenceAllocator {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFF;

    uint32_t allocate(uint32_t n) {
        if (n == 0 || n > kMaxAllocation) return kNone;
        uint32_t need = (n + 15) / 16 + 2;
        uint32_t prev = m_rover, cur = link(prev);
        for (;;) {
            if (size(cur) >= need) {
                uint32_t taken = cur;
                if (size(cur) == need) {
                    m_free.erase(cur);
                } else {
                    m_free[cur] -= need;
                    taken = cur + m_free[cur] * 16;
                }
                m_rover = prev;
                return taken;
            }
            if (cur == m_rover) {
                release(++m_chunks << 16, kChunkUnits);
                prev = m_rover;
                cur = link(prev);
                continue;
            }
            prev = cur;
            cur = link(cur);
        }
    }

    void release(uint32_t h, uint32_t units) {
        if (h < m_rover) m_rover = 0;
        uint32_t q = m_rover;
        while (link(q) != 0 && link(q) < h) q = link(q);
        auto same = [](uint32_t a, uint32_t b) { return a != 0 && (a >> 16) == (b >> 16); };
        uint32_t n = link(q);
        if (same(q, h) && q + size(q) * 16 == h) {
            m_free[q] += units;
            if (same(n, h) && n == h + units * 16) {
                m_free[q] += m_free[n];
                m_free.erase(n);
            }
        } else if (same(n, h) && n == h + units * 16) {
            m_free[h] = units + m_free[n];
            m_free.erase(n);
        } else {
            m_free[h] = units;
        }
        m_rover = q;
    }

    std::vector<FreeBlockInfo> blocks() const {
        std::vector<FreeBlockInfo> out;
        for (auto [ref, units] : m_free) out.push_back({ref >> 16, ref & 0xFFFF, units});
        return out;
    }

private:
    uint32_t link(uint32_t r) const {
        auto it = m_free.upper_bound(r);
        return it == m_free.end() ? 0 : it->first;
    }
    uint32_t size(uint32_t r) const { return r == 0 ? 0 : m_free.at(r); }

    std::map<uint32_t, uint32_t> m_free;
    uint32_t m_rover = 0;
    uint32_t m_chunks = 0;
};

TEST_F(MemoryManagerTest, AgreesWithTheStepByStepAllocatorOnRandomTraces) {
    struct Profile {
        const char* what;
        int allocatePercent;
        int steps;
        uint32_t smallLimit;
        int batchPercent;    // of the release steps: several blocks released in one batch
        int scratchPercent;  // of all steps: a 512-byte scratch buffer taken and given back
        int prefill = 0;     // small blocks taken before the trace starts
        int runPercent = 0;  // of the batches: neighbours in address order, up or down
    };
    // Mixed sizes now and then a whole chunk; small blocks only, which leaves many free
    // fragments too small for the next request between the live ones; releases gathered
    // in batches, as a tree is given back; and scratch buffers beside a live tree, which
    // send the search round from the start of the list again and again.
    const Profile profiles[] = {{"mixed", 55, 40000, 120, 0, 0},
                                {"fragments", 52, 60000, 100, 0, 0},
                                {"batches", 60, 40000, 120, 30, 0},
                                {"scratch", 70, 40000, 100, 10, 40},
                                {"scratch among fragments", 52, 60000, 100, 10, 30},
                                {"scratch beside a changing tree", 50, 60000, 100, 0, 60, 8000},
                                {"runs of neighbours in batches", 62, 40000, 120, 40, 0, 0, 70}};
#ifdef TASKORA_TEST_ASAN
    // The sanitizer tree runs the traces about fifty times slower: a fifth of each keeps it
    // well inside the test's time limit, and the plain tree runs them whole.
    constexpr int kStepDivisor = 5;
#else
    constexpr int kStepDivisor = 1;
#endif
    for (const Profile& profile : profiles) {
        SCOPED_TRACE(profile.what);
        ResetMemoryManagerForTests();
        ReferenceAllocator reference;
        std::mt19937 random(20240601);
        struct Live {
            void* block;
            uint32_t ref;
            uint32_t units;
        };
        std::vector<Live> live;
        auto allocate = [&](uint32_t bytes, int step, bool scratch = false) {
            void* block = scratch ? ScratchBuffer(bytes) : Allocate(bytes, 1);
            uint32_t ref = reference.allocate(bytes);
            EXPECT_NE(block, nullptr);
            FreeBlockInfo info = BlockInfo(block);
            EXPECT_EQ((info.chunk << 16) | info.offset, ref) << "step " << step;
            return Live{block, ref, info.units};
        };
        for (int i = 0; i < profile.prefill; ++i) live.push_back(allocate(1 + random() % profile.smallLimit, -1));
        for (int step = 0; step < profile.steps / kStepDivisor && !HasFailure(); ++step) {
            if (int(random() % 100) < profile.scratchPercent) {
                // One to three at once, given back in any order; now and then a block of
                // the tree taken or a buffer given back in a batch between them.
                std::vector<Live> scratch;
                for (int n = 1 + int(random() % 3); n > 0; --n) scratch.push_back(allocate(kScratchSize, step, true));
                std::shuffle(scratch.begin(), scratch.end(), random);
                uint32_t roll = random() % 20;
                if (roll == 0) live.push_back(allocate(1 + random() % profile.smallLimit, step));
                if (roll == 1) scratch.push_back(allocate(kScratchSize, step));  // the same size, not a scratch buffer
                for (const Live& l : scratch) {
                    if (roll == 2) {
                        ReleaseBatch batch;
                        Release(l.block);
                    } else {
                        Release(l.block);
                    }
                    reference.release(l.ref, l.units);
                }
                continue;
            }
            bool allocateNow = live.empty() || int(random() % 100) < profile.allocatePercent;
            if (allocateNow) {
                uint32_t roll = random() % 1000;
                uint32_t bytes = 1 + random() % profile.smallLimit;
                if (profile.smallLimit > 100 && roll >= 900)
                    bytes = roll < 995 ? 1 + random() % 4000 : 1 + random() % kMaxAllocation;
                if (roll % 4 == 0) {
                    // Two at once, as the reader takes a node and its text.
                    uint32_t other = 1 + random() % (roll % 8 ? 60 : kMaxAllocation);
                    void* second = nullptr;
                    void* first = AllocateTwo(bytes, 1, other, 2, &second);
                    for (auto [block, size] : {std::pair{first, bytes}, std::pair{second, other}}) {
                        uint32_t ref = reference.allocate(size);
                        FreeBlockInfo info = BlockInfo(block);
                        EXPECT_EQ((info.chunk << 16) | info.offset, ref) << "step " << step;
                        live.push_back({block, ref, info.units});
                    }
                } else {
                    live.push_back(allocate(bytes, step));
                }
            } else if (profile.runPercent && int(random() % 100) < profile.batchPercent &&
                       int(random() % 100) < profile.runPercent) {
                // Blocks that lie side by side given back in a batch one after another, up
                // or down the addresses, as a tree goes back in the order it was cut; now
                // and then two as a pair, a block asked twice, or one from elsewhere.
                std::sort(live.begin(), live.end(), [](const Live& a, const Live& b) { return a.ref < b.ref; });
                size_t count = std::min(live.size(), size_t(1 + random() % 200));
                size_t start = random() % (live.size() - count + 1);
                std::vector<Live> chosen(live.begin() + long(start), live.begin() + long(start + count));
                live.erase(live.begin() + long(start), live.begin() + long(start + count));
                if (random() % 2) std::reverse(chosen.begin(), chosen.end());
                if (!live.empty() && random() % 4 == 0) {
                    size_t at = random() % live.size();
                    chosen.insert(chosen.begin() + long(random() % chosen.size()), live[at]);
                    live[at] = live.back();
                    live.pop_back();
                }
                ReleaseBatch batch;
                for (size_t i = 0; i < chosen.size(); ++i) {
                    const Live& l = chosen[i];
                    if (i + 1 < chosen.size() && random() % 3 == 0) {
                        ReleaseBlockPair(l.block, chosen[i + 1].block);
                        reference.release(l.ref, l.units);
                        reference.release(chosen[i + 1].ref, chosen[i + 1].units);
                        ++i;
                        continue;
                    }
                    Release(l.block);
                    if (random() % 16 == 0) Release(l.block);
                    reference.release(l.ref, l.units);
                }
            } else if (int(random() % 100) < profile.batchPercent) {
                // Released in a batch in any order, with a block asked twice, a null and a
                // pointer into a block: the batch must do what the releases one by one do.
                size_t count = std::min(live.size(), size_t(1 + random() % 40));
                std::vector<Live> chosen;
                for (size_t i = 0; i < count; ++i) {
                    size_t at = random() % live.size();
                    chosen.push_back(live[at]);
                    live[at] = live.back();
                    live.pop_back();
                }
                ReleaseBatch batch;
                for (const Live& l : chosen) {
                    Release(l.block);
                    if (random() % 4 == 0) Release(l.block);
                    if (random() % 8 == 0) Release(static_cast<char*>(l.block) + 16);
                    reference.release(l.ref, l.units);
                }
                Release(nullptr);
            } else {
                size_t i = random() % live.size();
                Release(live[i].block);
                reference.release(live[i].ref, live[i].units);
                live[i] = live.back();
                live.pop_back();
            }
            if (step % 500 == 0) {
                ASSERT_EQ(FreeBlocks(), reference.blocks()) << "step " << step;
            }
        }
        for (const Live& l : live) {
            Release(l.block);
            reference.release(l.ref, l.units);
        }
        EXPECT_EQ(FreeBlocks(), reference.blocks());
        for (const FreeBlockInfo& b : FreeBlocks()) EXPECT_EQ(b.units, kChunkUnits);
    }
}

// A scratch buffer given back leaves the rover at the end of the list, so the next search
// starts from the beginning; the manager keeps that search's answer. Every change just
// before or at the answer must be seen: the free block before it taken whole or joined by
// a neighbour, the answer itself used up or joined from below.
TEST_F(MemoryManagerTest, ScratchBuffersFollowChangesAroundTheFirstLargeBlock) {
    ReferenceAllocator reference;
    std::mt19937 random(19881231);
    struct Live {
        void* block;
        uint32_t ref;
        uint32_t units;
    };
    std::vector<Live> live;
    auto allocate = [&](uint32_t bytes, bool scratch = false) {
        void* block = scratch ? ScratchBuffer(bytes) : Allocate(bytes, 1);
        uint32_t ref = reference.allocate(bytes);
        FreeBlockInfo info = BlockInfo(block);
        EXPECT_EQ((info.chunk << 16) | info.offset, ref);
        live.push_back({block, ref, info.units});
    };
    auto releaseWhere = [&](auto matches) {
        for (size_t i = 0; i < live.size(); ++i)
            if (matches(live[i])) {
                Release(live[i].block);
                reference.release(live[i].ref, live[i].units);
                live[i] = live.back();
                live.pop_back();
                return;
            }
    };
    auto scratchPair = [&] {
        allocate(kScratchSize, true);
        releaseWhere([&](const Live& l) { return l.block == live.back().block; });
    };
    // Several chunks of small blocks with holes, so that the first free block large enough
    // for a scratch buffer has small ones before it.
    for (int i = 0; i < 9000; ++i) allocate(1 + random() % 100);
    for (int i = 0; i < 3000; ++i) releaseWhere([&, pick = random() % live.size(), n = size_t(0)](const Live&) mutable { return n++ == pick; });
    const uint32_t scratchUnits = (kScratchSize + 15) / 16 + 2;
    for (int round = 0; round < 4000 && !HasFailure(); ++round) {
        scratchPair();
        std::vector<FreeBlockInfo> blocks = reference.blocks();
        uint32_t fit = 0, before = 0, fitUnits = 0, beforeUnits = 0;
        for (const FreeBlockInfo& b : blocks) {
            uint32_t ref = (b.chunk << 16) | b.offset;
            if (b.units >= scratchUnits) {
                fit = ref;
                fitUnits = b.units;
                break;
            }
            before = ref;
            beforeUnits = b.units;
        }
        switch (random() % 6) {
        case 0: releaseWhere([&](const Live& l) { return before && l.ref + l.units * 16 == before; }); break;
        case 1: releaseWhere([&](const Live& l) { return before && l.ref == before + beforeUnits * 16; }); break;
        case 2: releaseWhere([&](const Live& l) { return fit && l.ref + l.units * 16 == fit; }); break;
        case 3: if (beforeUnits > 2) allocate((beforeUnits - 2) * 16); break;
        case 4: if (fitUnits > 2 && fitUnits < 200) allocate((fitUnits - 2) * 16); break;
        default: allocate(1 + random() % 600); break;
        }
        scratchPair();
        if (round % 100 == 0) {
            ASSERT_EQ(FreeBlocks(), reference.blocks()) << "round " << round;
        }
    }
    for (const Live& l : live) Release(l.block);
}

TEST_F(MemoryManagerTest, AKeptAnswerWhoseBlockBeforeWasTakenIsNotUsed) {
    // Chunk 1 from its start: F (2 free units), y1, h, y2, P (4 free units), a; chunk 2: b
    // and the large free block B. Scratch buffers keep the answer "B, after P". Then h is
    // given back (the rover stops on F) and a request of P's size takes P whole by a walk
    // that never searches from the start. The kept answer must not be used after that:
    // the rover would be left on P, a block given out, and the next request would get P
    // a second time.
    ReferenceAllocator reference;
    std::vector<std::pair<void*, uint32_t>> blocks;
    auto take = [&](uint32_t bytes) {
        void* block = Allocate(bytes, 1);
        uint32_t ref = reference.allocate(bytes);
        FreeBlockInfo info = BlockInfo(block);
        EXPECT_EQ((info.chunk << 16) | info.offset, ref) << bytes;
        blocks.push_back({block, ref});
        return blocks.size() - 1;
    };
    auto give = [&](size_t i) {
        reference.release(blocks[i].second, BlockUnits(blocks[i].first));
        Release(blocks[i].first);
    };
    take(kMaxAllocation - 15 * 16);  // a: leaves 15 units at the start of chunk 1
    size_t p = take(32);             // 4 units
    take(16);                        // y2
    size_t h = take(16);
    take(16);                        // y1; F is what is left
    take(40000);                     // b, in chunk 2
    give(p);
    for (int i = 0; i < 2; ++i) give(take(kScratchSize));
    give(h);
    take(32);  // P, whole
    give(take(kScratchSize));
    size_t held = take(kScratchSize);
    take(32);
    give(held);
    EXPECT_EQ(FreeBlocks(), reference.blocks());
}

TEST_F(MemoryManagerTest, PairsReleasedInABatchDoWhatTheReleasesOneByOneDo) {
    // Nodes and their texts as the reader makes them (the text cut just before its node),
    // given back in batches as pairs in any order: side by side, the wrong way round, with
    // a block not beside it, one already given back, a null; mixed with single releases and
    // with the last release of a batch a pair or not. Every later request and the free list
    // must agree with the step-by-step allocator given the releases one by one.
    ReferenceAllocator reference;
    std::mt19937 random(20261224);
    struct Live {
        void* block;
        uint32_t ref;
        uint32_t units;
    };
    auto take = [&](uint32_t bytes) {
        void* block = Allocate(bytes, 1);
        uint32_t ref = reference.allocate(bytes);
        FreeBlockInfo info = BlockInfo(block);
        EXPECT_EQ((info.chunk << 16) | info.offset, ref) << bytes;
        return Live{block, ref, info.units};
    };
    auto give = [&](const Live& l) {
        if (l.block) reference.release(l.ref, l.units);
    };
    std::vector<Live> others;
    for (int round = 0; round < 400 && !HasFailure(); ++round) {
        std::vector<std::pair<Live, Live>> pairs;  // (text, node)
        for (int n = 1 + int(random() % 60); n > 0; --n) {
            Live node = take(64);
            Live text = random() % 5 ? take(1 + random() % 40) : Live{nullptr, 0, 0};
            pairs.push_back({text, node});
            if (random() % 4 == 0) others.push_back(take(1 + random() % 300));
        }
        std::shuffle(pairs.begin(), pairs.end(), random);
        {
            ReleaseBatch batch;
            for (const auto& [text, node] : pairs) {
                uint32_t roll = random() % 10;
                if (roll == 0) {
                    ReleaseBlockPair(node.block, text.block);  // the wrong way round
                    give(node);
                    give(text);
                } else if (roll == 1 && !others.empty()) {
                    ReleaseBlockPair(others.back().block, node.block);  // not side by side
                    give(others.back());
                    give(node);
                    others.pop_back();
                    Release(text.block);
                    give(text);
                } else if (roll == 2) {
                    Release(text.block);
                    ReleaseBlockPair(text.block, node.block);  // the text already given back
                    give(text);
                    give(node);
                } else if (roll == 3 && text.block) {
                    // A pointer into the text, not its start: ignored, the node goes.
                    ReleaseBlockPair(static_cast<char*>(text.block) + 16, node.block);
                    give(node);
                    Release(text.block);
                    give(text);
                } else {
                    ReleaseBlockPair(text.block, node.block);
                    give(text);
                    give(node);
                }
                if (random() % 8 == 0 && !others.empty()) {
                    Release(others.back().block);
                    give(others.back());
                    others.pop_back();
                }
            }
        }
        ASSERT_EQ(FreeBlocks(), reference.blocks()) << "round " << round;
    }
    for (const Live& l : others) {
        Release(l.block);
        give(l);
    }
    EXPECT_EQ(FreeBlocks(), reference.blocks());
    // Two taken at once count as two calls for the failure hook, and the second is not
    // asked for when the first fails.
    void* second = nullptr;
    SetAllocationFailureCountdown(2);
    void* first = AllocateTwo(64, 1, 20, 2, &second);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    SetAllocationFailureCountdown(1);
    EXPECT_EQ(AllocateTwo(64, 1, 20, 2, &second), nullptr);
    EXPECT_EQ(second, nullptr);
    SetAllocationFailureCountdown(0);
    reference.release(reference.allocate(64), BlockUnits(first));
    Release(first);
    // Outside a batch it is the two releases.
    Live text = take(20), node = take(64);
    ReleaseBlockPair(text.block, node.block);
    give(text);
    give(node);
    EXPECT_EQ(FreeBlocks(), reference.blocks());
    take(100);  // where the rover was left
}

TEST_F(MemoryManagerTest, AScratchBufferGivenBackAfterARefusedRequestLeavesItsBlockFindable) {
    // One chunk: the free block F at its start, then two small free blocks. A scratch
    // buffer is cut from F's end; a request larger than what is left of F is refused (no
    // second chunk), and its search notes that nothing in F's part of the chunk is that
    // large. Once the buffer is back, F is large enough again, and a request that only F
    // can serve must find it, as the step-by-step allocator does.
    SetChunkLimitForTests(1);
    ReferenceAllocator reference;
    auto take = [&](uint32_t bytes, bool scratch = false) {
        void* block = scratch ? ScratchBuffer(bytes) : Allocate(bytes, 1);
        uint32_t ref = reference.allocate(bytes);
        FreeBlockInfo info = BlockInfo(block);
        EXPECT_EQ((info.chunk << 16) | info.offset, ref) << bytes;
        return std::pair{block, ref};
    };
    auto give = [&](std::pair<void*, uint32_t> block) {
        reference.release(block.second, BlockUnits(block.first));
        Release(block.first);
    };
    auto bytesFor = [](uint32_t units) { return (units - 2) * 16; };
    take(bytesFor(kChunkUnits - 2100));  // F is the first 2,100 units
    auto s2 = take(16);
    take(16);
    auto s1 = take(16);
    take(16);
    give(s2);
    give(s1);
    auto buffer = take(kScratchSize, true);
    const uint32_t left = 2088 - (kScratchSize + 15) / 16 - 2;
    EXPECT_EQ(Allocate(bytesFor(left + 6), 1), nullptr);
    give(buffer);
    take(bytesFor(left + 16));
    EXPECT_EQ(FreeBlocks(), reference.blocks());
}

TEST_F(MemoryManagerTest, ABatchSeesAllocationsAndInspectionsInTheirPlace) {
    // An allocation inside a batch comes after the releases asked for before it, so it
    // takes their memory exactly as without a batch; and a block released in the batch no
    // longer shows as given out.
    struct Outcome {
        uintptr_t taken;
        uint32_t unitsOfReleased;
        std::vector<FreeBlockInfo> freeAfter;
    };
    auto run = [](bool batched) {
        ResetMemoryManagerForTests();
        char* a = static_cast<char*>(Allocate(100, 7));
        char* b = static_cast<char*>(Allocate(100, 7));
        if (batched) BeginReleaseBatch();
        Release(a);
        Outcome outcome{0, BlockUnits(a), {}};
        Release(b);
        char* c = static_cast<char*>(Allocate(200, 7));
        outcome.taken = uintptr_t(c - a);
        Release(c);
        if (batched) EndReleaseBatch();
        outcome.freeAfter = FreeBlocks();
        return outcome;
    };
    Outcome plain = run(false), batched = run(true);
    EXPECT_EQ(batched.taken, plain.taken);
    EXPECT_EQ(batched.unitsOfReleased, 0u);
    EXPECT_EQ(batched.freeAfter, plain.freeAfter);
}

}  // namespace
}  // namespace taskora
