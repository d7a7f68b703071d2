#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <algorithm>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/memory_manager.h"
#include "core/name_table.h"
#include "core/node.h"

namespace taskora {
namespace {

class MemoryFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMemoryManagerForTests();
        ResetAppContext();
    }
    void TearDown() override {
        SetAllocationFailureCountdown(0);
        ResetNameTableForTests();
        ResetAppContext();
        ResetMemoryManagerForTests();
    }

    // Free blocks are always merged with free neighbours, so the free list is fixed by
    // which bytes are in use: after a failed operation and its cleanup it must be what it
    // was before, apart from whole chunks obtained meanwhile.
    static std::vector<FreeBlockInfo> freeMemoryOf(uint32_t chunks) {
        std::vector<FreeBlockInfo> blocks;
        for (const FreeBlockInfo& b : FreeBlocks()) {
            if (b.chunk <= chunks) blocks.push_back(b);
            else EXPECT_EQ(b.units, kChunkUnits);
        }
        return blocks;
    }

    static Atom* atom(NameId name, const char* value, Node* children = nullptr, Node* next = nullptr) {
        auto* a = static_cast<Atom*>(CreateNode(kTypeAtom, 1010));
        a->name = name;
        a->value = DuplicateString(value, 1011);
        a->children = children;
        a->next = next;
        return a;
    }

    // Runs operation with the nth allocation failing, for n = 1, 2, ... until it runs
    // through, and checks after each failed run and its cleanup that nothing was left
    // allocated.
    // Yields the number of allocations the operation makes.
    static int failEachAllocation(const std::function<bool()>& operation, const std::function<void()>& cleanup) {
        for (int n = 1; n < 10000; ++n) {
            const uint32_t chunks = ChunkCount();
            const std::vector<FreeBlockInfo> before = FreeBlocks();
            SetAllocationFailureCountdown(n);
            bool done = operation();
            bool fired = AllocationFailureCountdown() == 0;
            SetAllocationFailureCountdown(0);
            cleanup();
            if (fired) {
                EXPECT_EQ(freeMemoryOf(chunks), before) << "failing allocation " << n;
            } else {
                EXPECT_TRUE(done);
                return n - 1;
            }
            EXPECT_FALSE(done) << "failing allocation " << n << " was not noticed";
        }
        ADD_FAILURE() << "never ran through";
        return 0;
    }
};

TEST_F(MemoryFaultTest, CountdownFailsTheNthAllocationOnce) {
    SetAllocationFailureCountdown(3);
    EXPECT_EQ(Allocate(0, 1), nullptr);      // not counted
    EXPECT_EQ(Allocate(70000, 1), nullptr);  // not counted
    void* a = Allocate(10, 1);
    EXPECT_EQ(AllocationFailureCountdown(), 2);
    void* b = ScratchBuffer();
    EXPECT_EQ(DuplicateString("x", 1), nullptr);
    char* c = DuplicateString("x", 1);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(AllocationFailureCountdown(), 0);
    Release(a);
    Release(b);
    Release(c);
}

TEST_F(MemoryFaultTest, PersistentCountdownKeepsFailingUntilSwitchedOff) {
    SetAllocationFailureCountdown(2, true);
    void* a = Allocate(10, 1);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(Allocate(10, 1), nullptr);
    EXPECT_EQ(Allocate(10, 1), nullptr);
    SetAllocationFailureCountdown(0);
    void* b = Allocate(10, 1);
    EXPECT_NE(b, nullptr);
    Release(a);
    Release(b);
}

TEST_F(MemoryFaultTest, CopyChainLeavesNothingBehindWhenAnyAllocationFails) {
    Atom* tree = atom(1, "block", atom(2, "item", nullptr, atom(3, nullptr, atom(4, "deep"))), atom(5, "next"));
    Node* copy = nullptr;
    int allocations = failEachAllocation([&] { return (copy = CopyChain(tree)) != nullptr; },
                                         [&] { copy = ReleaseChain(copy); });
    EXPECT_EQ(allocations, 9);  // five records and four texts
    ReleaseChain(tree);
}

TEST_F(MemoryFaultTest, PacketBufferIsMadeWholeOrNotAtAll) {
    PacketBuffer* packet = nullptr;
    int allocations = failEachAllocation([&] { return (packet = CreatePacketBuffer(4901)) != nullptr; },
                                         [&] { packet = static_cast<PacketBuffer*>(ReleaseChain(packet)); });
    EXPECT_EQ(allocations, 3);
}

TEST_F(MemoryFaultTest, ImageLoadingRunningOutOfMemoryBuildsNothing) {
    Node* list = nullptr;
    // Nodes more than one arena block holds (64,000 bytes of them), in an image below 64,000.
    for (int i = 0; i < 1100; ++i) list = atom(1 + i % 7, "some value text", nullptr, list);
    MemoryImageSink sink;
    sink.bytes.assign(24, 'B');
    App().ImageCursor = 24;
    MeasureChain(list);
    ASSERT_EQ(WriteChain(sink, list), 1);
    ReleaseChain(list);
    ASSERT_LE(sink.bytes.size(), kMaxImageSize);
    ImageBuffer* image = CreateImageBuffer(uint32_t(sink.bytes.size()), 7301);
    ASSERT_NE(image, nullptr);
    std::memcpy(image->bytes, sink.bytes.data(), sink.bytes.size());
    Node* loaded = nullptr;
    int status = -1;
    int allocations = failEachAllocation(
        [&] {
            loaded = LoadImageChain(image, 24, &status);
            return status == 1 && loaded != nullptr;
        },
        [&] { loaded = ReleaseChain(loaded); });
    EXPECT_GE(allocations, 2);  // the arena takes several blocks
    ReleaseImageBuffer(image);
}

TEST_F(MemoryFaultTest, InternAndReportSurviveEveryFailure) {
    Intern("a");
    NameId id = 0;
    failEachAllocation([&] { return (id = Intern("b")) != 0; }, [] {});
    EXPECT_EQ(id, 2u);
    std::vector<std::string> lines;
    failEachAllocation([&] { return !(lines = MemoryReportLines()).empty(); }, [] {});
}

}  // namespace
}  // namespace taskora
