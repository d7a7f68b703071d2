// For tests of nodes and their images: a fresh sub-allocator and AppContext per test, and
// the image of a list laid out after a banner as the store lays it out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/app_context.h"
#include "core/memory_manager.h"
#include "core/node.h"

namespace taskora::test {

class NodeImageTest : public ::testing::Test {
protected:
    using Bytes = std::vector<uint8_t>;
    static constexpr uint32_t kBanner = 24;

    void SetUp() override {
        ResetMemoryManagerForTests();
        ResetAppContext();
    }
    void TearDown() override {
        ResetAppContext();
        ResetMemoryManagerForTests();
    }

    // Everything given back: every chunk obtained is one free block again.
    static void expectAllReleased() {
        for (const FreeBlockInfo& b : FreeBlocks()) EXPECT_EQ(b.units, kChunkUnits) << "chunk " << b.chunk;
        EXPECT_EQ(FreeBlocks().size(), ChunkCount());
    }

    // The image of list after a banner; its size is where measuring left the cursor.
    static Bytes image(Node* list) {
        MemoryImageSink sink;
        sink.bytes.assign(kBanner, 'B');
        App().ImageCursor = kBanner;
        MeasureChain(list);
        EXPECT_EQ(WriteChain(sink, list), 1);
        EXPECT_EQ(sink.bytes.size(), App().ImageCursor);
        return sink.bytes;
    }

    static ImageBuffer* buffer(const Bytes& bytes) {
        ImageBuffer* b = CreateImageBuffer(uint32_t(bytes.size()), 7301);
        std::memcpy(b->bytes, bytes.data(), bytes.size());
        return b;
    }
};

}  // namespace taskora::test
