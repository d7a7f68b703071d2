#include "core/node.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/app_context.h"
#include "core/image_loader.h"
#include "core/memory_manager.h"
#include "core/type_descriptors.h"
#include "tests/support/node_image_fixture.h"

namespace taskora {
namespace {

class ImageLoaderTest : public test::NodeImageTest {
protected:
    // A tree of every code, at most nodesLeft nodes: plain bytes, texts of many lengths and
    // nested lists drawn from rng.
    static Node* randomTree(std::mt19937& rng, int depth, int& nodesLeft) {
        Node* head = nullptr;
        Node** tail = &head;
        // The top level takes what the lists below leave over.
        for (int k = depth == 0 ? nodesLeft : 1 + int(rng() % 5); k > 0 && nodesLeft > 0; --k, --nodesLeft) {
            int code = depth > 0 && rng() % 2 ? kTypeAtom : int(rng() % kNodeTypeCount);
            Node* node = CreateNode(code, 1);
            const nodes::TypeLayout& layout = *nodes::LayoutOf(code);
            auto* mem = reinterpret_cast<uint8_t*>(node);
            for (int i = 0; i < layout.plainCount; ++i)
                for (int b = 0; b < layout.plains[i].width; ++b) mem[layout.plains[i].memAt + b] = uint8_t(rng());
            for (int i = 0; i < layout.pairCount; ++i) {
                const nodes::PairField& f = layout.pairs[i];
                if (f.kind == nodes::PairKind::kText && rng() % 4) {
                    size_t length = rng() % 40 == 0 ? 200 + rng() % 800 : rng() % 40;
                    std::string text(length, 'a');
                    for (char& ch : text) ch = char(1 + rng() % 255);  // any byte but the terminator
                    nodes::PointerOf(node, f) = DuplicateString(text.c_str(), 1);
                } else if (f.kind == nodes::PairKind::kList && depth < 6 && rng() % 2) {
                    nodes::PointerOf(node, f) = randomTree(rng, depth + 1, nodesLeft);
                }
            }
            *tail = node;
            tail = &node->next;
        }
        return head;
    }

    // Walks both trees side by side: same shape, codes, plain bytes, texts and image offsets.
    static void expectSameTree(const Node* a, const Node* b, int16_t ownedB, size_t& count) {
        std::vector<std::pair<const Node*, const Node*>> work{{a, b}};
        while (!work.empty()) {
            auto [x, y] = work.back();
            work.pop_back();
            for (; x && y; x = x->next, y = y->next, ++count) {
                ASSERT_EQ(x->type, y->type) << count;
                ASSERT_EQ(y->owned, ownedB) << count;
                ASSERT_EQ(x->imageOffset, y->imageOffset) << count;
                ASSERT_EQ(x->nextImageOffset, y->nextImageOffset) << count;
                const nodes::TypeLayout& layout = *nodes::LayoutOf(x->type);
                for (int i = 0; i < layout.plainCount; ++i) {
                    const nodes::PlainField& p = layout.plains[i];
                    ASSERT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(x) + p.memAt,
                                          reinterpret_cast<const uint8_t*>(y) + p.memAt, p.width), 0)
                        << count << " field at " << p.imageAt;
                }
                for (int i = 0; i < layout.pairCount; ++i) {
                    const nodes::PairField& f = layout.pairs[i];
                    const void* px = nodes::PointerOf(x, f);
                    const void* py = nodes::PointerOf(y, f);
                    if (f.kind == nodes::PairKind::kText) {
                        ASSERT_EQ(px == nullptr, py == nullptr) << count;
                        if (px) {
                            ASSERT_STREQ(static_cast<const char*>(px), static_cast<const char*>(py)) << count;
                        }
                    } else if (f.kind == nodes::PairKind::kList) {
                        ASSERT_EQ(px == nullptr, py == nullptr) << count;
                        work.emplace_back(static_cast<const Node*>(px), static_cast<const Node*>(py));
                    }
                }
            }
            ASSERT_EQ(x == nullptr, y == nullptr) << count;
        }
    }
};

// Trees filling most of an image load node for node as they were saved, write back to the
// same bytes (but the owned words) and copy into trees that outlive their image.
TEST_F(ImageLoaderTest, LargeTreesRoundTripNodeForNode) {
    std::mt19937 rng(20240605);
    int trees = 0;
    for (int attempt = 0; attempt < 40 && trees < 12; ++attempt) {
        int nodesLeft = 750;
        Node* source = randomTree(rng, 0, nodesLeft);
        Bytes first = image(source);
        if (first.size() > kMaxImageSize || first.size() < kMaxImageSize / 4) {
            ReleaseChain(source);
            continue;
        }
        ++trees;
        SCOPED_TRACE("tree " + std::to_string(trees) + ", " + std::to_string(first.size()) + " bytes");
        ImageBuffer* img = buffer(first);
        int status = -1;
        Node* loaded = LoadImageChain(img, kBanner, &status);
        ASSERT_EQ(status, 1);
        size_t count = 0;
        expectSameTree(source, loaded, 0, count);
        EXPECT_GE(count, 750u);

        // Written again, only the owned words differ (0 now): at each record's start.
        Bytes expected = first;
        std::vector<const Node*> work{loaded};
        while (!work.empty()) {
            const Node* n = work.back();
            work.pop_back();
            for (; n; n = n->next) {
                expected[n->imageOffset] = 0;
                const nodes::TypeLayout& layout = *nodes::LayoutOf(n->type);
                for (int i = 0; i < layout.pairCount; ++i)
                    if (layout.pairs[i].kind == nodes::PairKind::kList)
                        work.push_back(static_cast<const Node*>(nodes::PointerOf(n, layout.pairs[i])));
            }
        }
        EXPECT_EQ(image(loaded), expected);

        Node* copy = CopyChain(loaded);
        ReleaseChain(loaded);
        ReleaseImageBuffer(img);
        size_t copied = 0;
        expectSameTree(source, copy, 1, copied);
        EXPECT_EQ(copied, count);
        EXPECT_EQ(image(copy), first);
        ReleaseChain(copy);
        ReleaseChain(source);
        expectAllReleased();
    }
    EXPECT_GE(trees, 6);
}

// Atoms, nearly all a store holds, are built by a loop of their own; the fix-up the type
// table makes for code 17 must give the same record, byte for byte but the pointers.
TEST_F(ImageLoaderTest, AtomsAreBuiltAsTheTableBuildsThem) {
    std::mt19937 rng(19990101);
    int nodesLeft = 600;
    Node* source = randomTree(rng, 0, nodesLeft);
    Bytes bytes = image(source);
    ReleaseChain(source);
    ASSERT_LE(bytes.size(), kMaxImageSize);
    ImageBuffer* fast = buffer(bytes);
    ImageBuffer* table = buffer(bytes);
    int status = -1;
    Node* loaded = LoadImageChain(fast, kBanner, &status);
    ASSERT_EQ(status, 1);
    ImageLoader loader(*table, kBanner);
    size_t atoms = 0;
    std::vector<const Node*> work{loaded};
    while (!work.empty()) {
        const Node* n = work.back();
        work.pop_back();
        for (; n; n = n->next) {
            const nodes::TypeLayout& layout = *nodes::LayoutOf(n->type);
            for (int i = 0; i < layout.pairCount; ++i)
                if (layout.pairs[i].kind == nodes::PairKind::kList)
                    work.push_back(static_cast<const Node*>(nodes::PointerOf(n, layout.pairs[i])));
            const Atom* a = NodeAs<Atom>(n);
            if (!a) continue;
            ++atoms;
            const Atom* b = static_cast<const Atom*>(DescriptorOf(kTypeAtom)->fixUp(loader, a->imageOffset));
            ASSERT_NE(b, nullptr);
            Atom x = *a, y = *b;
            // Pointers lie in different images and arenas: compare where they point.
            EXPECT_EQ(x.value ? x.value - fast->bytes : -1, y.value ? y.value - table->bytes : -1);
            x.value = y.value = nullptr;
            x.next = y.next = nullptr;
            x.children = y.children = nullptr;
            EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << "Atom at " << a->imageOffset;
        }
    }
    EXPECT_GT(atoms, 100u);
    ReleaseChain(loaded);
    ReleaseImageBuffer(fast);
    ReleaseImageBuffer(table);
}

// One Atom whose value text is the only thing after its record: texts of every length up
// to 32,000 characters load; a text whose terminator is missing or that is longer is refused.
TEST_F(ImageLoaderTest, TextsLoadOnlyTerminatedWithinTheImageAndTheTextLimit) {
    struct Case {
        uint32_t length;
        bool terminated;
        bool loads;
    };
    const Case cases[] = {
        {0, true, true},     {1, true, true},      {7, true, true},     {8, true, true},
        {15, true, true},    {16, true, true},     {17, true, true},    {300, true, true},
        {32000, true, true}, {32001, true, false}, {1, false, false},   {15, false, false},
        {16, false, false},  {17, false, false},   {40, false, false},  {33000, false, false},
    };
    Atom* source = static_cast<Atom*>(CreateNode(kTypeAtom, 1));
    source->name = 7;
    source->value = DuplicateString("x", 1);
    const Bytes record = image(source);  // the value lies at 66
    ReleaseChain(source);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + (c.terminated ? " terminated" : " unterminated"));
        Bytes bytes(record.begin(), record.begin() + 66);
        bytes.insert(bytes.end(), c.length, 't');
        if (c.terminated) bytes.push_back(0);
        ImageBuffer* img = buffer(bytes);
        int status = -1;
        auto* loaded = static_cast<Atom*>(LoadImageChain(img, kBanner, &status));
        EXPECT_EQ(status, c.loads ? 1 : 0);
        if (c.loads) {
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(loaded->value, img->bytes + 66);
            EXPECT_EQ(std::strlen(loaded->value), c.length);
        } else {
            EXPECT_EQ(loaded, nullptr);
            EXPECT_EQ(img->arena, nullptr);
        }
        ReleaseChain(loaded);
        ReleaseImageBuffer(img);
    }
    expectAllReleased();
}

}  // namespace
}  // namespace taskora
