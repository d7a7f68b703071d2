#include "core/node.h"

#include <gtest/gtest.h>

#include <algorithm>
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

    static char* storeFileName(std::mt19937& rng) {
        return DuplicateString(("data\\F" + std::to_string(rng() % 9999) + ".DAT").c_str(), 1);
    }

    // What a store file holds: Atoms nested a few deep with values of many lengths, some
    // Moles, and at the end of the top list, when continued, one Contmole.
    static Node* storeTree(std::mt19937& rng, int depth, int& nodesLeft, bool continued) {
        Node* head = nullptr;
        Node** tail = &head;
        for (int k = depth == 0 ? nodesLeft : 1 + int(rng() % 6); k > 0 && nodesLeft > 0; --k, --nodesLeft) {
            Node* node = CreateNode(rng() % 12 == 0 ? kTypeMole : kTypeAtom, 1);
            if (Atom* atom = NodeAs<Atom>(node)) {
                atom->name = rng() % 500;
                atom->origin = int16_t(rng() % 3);
                if (rng() % 5) {
                    size_t length = rng() % 60 == 0 ? 500 + rng() % 3000 : rng() % 24;
                    std::string text(length, 'v');
                    for (char& ch : text) ch = char(1 + rng() % 255);
                    atom->value = DuplicateString(text.c_str(), 1);
                }
                if (depth < 5 && rng() % 3 == 0) atom->children = storeTree(rng, depth + 1, nodesLeft, false);
            } else {
                auto* mole = static_cast<Mole*>(node);
                mole->madeTime = int32_t(rng());
                mole->name = rng() % 500;
                mole->fileName = storeFileName(rng);
            }
            *tail = node;
            tail = &node->next;
        }
        if (depth == 0 && continued) {
            auto* cont = static_cast<Contmole*>(CreateNode(kTypeContmole, 1));
            cont->fileName = storeFileName(rng);
            *tail = cont;
        }
        return head;
    }

    // Where each text of the tree lies in its image, in walk order (-1 for none).
    static std::vector<long> textPlaces(const Node* list, const ImageBuffer* image) {
        std::vector<long> places;
        std::vector<const Node*> work{list};
        while (!work.empty()) {
            const Node* n = work.back();
            work.pop_back();
            for (; n; n = n->next) {
                const nodes::TypeLayout& layout = *nodes::LayoutOf(n->type);
                for (int i = 0; i < layout.pairCount; ++i) {
                    const nodes::PairField& f = layout.pairs[i];
                    const auto* p = static_cast<const char*>(nodes::PointerOf(n, f));
                    if (f.kind == nodes::PairKind::kText) places.push_back(p ? long(p - image->bytes) : -1);
                    if (f.kind == nodes::PairKind::kList) work.push_back(reinterpret_cast<const Node*>(p));
                }
            }
        }
        return places;
    }

    // The walk in the saver's order against the checked loader and the store's rule on the
    // same bytes: when the walk takes an image it builds what they build, when it gives it up
    // nothing of it is left, and LoadStoreImage answers as they do. Yields whether the walk
    // took the image.
    static bool expectLoadsAsThePlainLoader(const Bytes& bytes, bool continuationAllowed) {
        ImageBuffer* walked = buffer(bytes);
        ImageBuffer* plain = buffer(bytes);
        ImageBuffer* either = buffer(bytes);
        bool inOrder = false;
        Node* fast = ImageLoader(*walked, kBanner).loadInOrder(kBanner, continuationAllowed, &inOrder);
        int plainStatus = -1, eitherStatus = -1;
        Node* expected = LoadStoreImagePlainly(plain, kBanner, continuationAllowed, &plainStatus);
        Node* answer = LoadStoreImage(either, kBanner, continuationAllowed, &eitherStatus);
        EXPECT_EQ(eitherStatus, plainStatus);
        EXPECT_EQ(answer == nullptr, expected == nullptr);
        size_t count = 0;
        if (inOrder) {
            EXPECT_EQ(plainStatus, 1);
            expectSameTree(expected, fast, 0, count);
            EXPECT_EQ(textPlaces(fast, walked), textPlaces(expected, plain));
        } else {
            EXPECT_EQ(fast, nullptr);
            EXPECT_EQ(walked->arena, nullptr);
        }
        if (plainStatus == 1) {
            size_t again = 0;
            expectSameTree(expected, answer, 0, again);
            EXPECT_EQ(textPlaces(answer, either), textPlaces(expected, plain));
        }
        for (Node* list : {fast, expected, answer}) ReleaseChain(list);
        for (ImageBuffer* image : {walked, plain, either}) ReleaseImageBuffer(image);
        return inOrder;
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

// The store's walk in the saver's order gives what the checked loader and the store's rule
// give: on saved stores (which it takes whole), on them damaged in the ways a file is
// damaged, on sound images in another order, and on images of every code.
TEST_F(ImageLoaderTest, StoreWalkAnswersAsTheCheckedLoader) {
    auto put32 = [](Bytes& b, uint32_t at, uint32_t v) {
        if (at + 4 <= b.size()) std::memcpy(&b[at], &v, 4);
    };
    auto get32 = [](const Bytes& b, uint32_t at) {
        uint32_t v = 0;
        if (at + 4 <= b.size()) std::memcpy(&v, &b[at], 4);
        return v;
    };
    // What each damage does to a saved image, given where its records lie.
    using Damage = void (*)(Bytes&, const std::vector<uint32_t>&, std::mt19937&);
    static const std::pair<const char*, Damage> damages[] = {
        {"a byte changed",
         [](Bytes& b, const std::vector<uint32_t>&, std::mt19937& r) {
             b[kBanner + r() % (b.size() - kBanner)] ^= uint8_t(1 + r() % 255);
         }},
        {"cut short", [](Bytes& b, const std::vector<uint32_t>&,
                         std::mt19937& r) { b.resize(kBanner + 1 + r() % (b.size() - kBanner - 1)); }},
        {"a record's code changed", [](Bytes& b, const std::vector<uint32_t>& at,
                                       std::mt19937& r) { b[at[r() % at.size()] + 2] = uint8_t(r() % 32); }},
        {"a next offset back to an earlier record",
         [](Bytes& b, const std::vector<uint32_t>& at, std::mt19937& r) {
             uint32_t from = at[r() % at.size()], to = at[r() % at.size()];
             std::memcpy(&b[from + 8], &to, 4);
         }},
        {"a value without its terminator",
         [](Bytes& b, const std::vector<uint32_t>& at, std::mt19937& r) {
             uint32_t from = at[r() % at.size()], value = 0;
             std::memcpy(&value, &b[from + 30], 4);
             if (b[from + 2] != kTypeAtom || !value || value >= b.size()) return;
             uint32_t end = uint32_t(b.size());  // where the next record begins
             for (uint32_t a : at)
                 if (a > value) end = std::min(end, a);
             for (uint32_t i = value; i < end; ++i)
                 if (!b[i]) b[i] = 'x';
         }},
        {"the last value cut short of its terminator",
         [](Bytes& b, const std::vector<uint32_t>& at, std::mt19937&) {
             uint32_t last = 0;
             for (uint32_t a : at) {
                 uint32_t value = 0;
                 std::memcpy(&value, &b[a + 30], 4);
                 if (b[a + 2] == kTypeAtom && value > last && value < b.size()) last = value;
             }
             if (last) b.resize(last + std::strlen(reinterpret_cast<const char*>(&b[last])));
             if (b.size() <= kBanner) b.resize(kBanner + 1);
         }},
        {"a Mole made a continuation",
         [](Bytes& b, const std::vector<uint32_t>& at, std::mt19937& r) {
             std::vector<uint32_t> moles;
             for (uint32_t a : at)
                 if (b[a + 2] == kTypeMole) moles.push_back(a);
             if (!moles.empty()) b[moles[r() % moles.size()] + 2] = kTypeContmole;
         }},
        {"a value offset moved",
         [](Bytes& b, const std::vector<uint32_t>& at, std::mt19937& r) {
             // About the image's end, anywhere in it, or so far that one more wraps round.
             const uint32_t far[] = {uint32_t(b.size() - r() % 3), uint32_t(r() % (b.size() + 8)),
                                     0xffffffffu, uint32_t(0xffffffffu - r() % 80), 0x80000000u};
             uint32_t from = at[r() % at.size()];
             std::memcpy(&b[from + 30], &far[r() % 5], 4);
         }},
        {"a children offset at its own record",
         [](Bytes& b, const std::vector<uint32_t>& at, std::mt19937& r) {
             uint32_t from = at[r() % at.size()];
             std::memcpy(&b[from + 38], &from, 4);
         }},
    };
    // Values about the text limit, of an Atom with a sibling after it, as saved and with
    // some of the zeros that end them overwritten (the value lies at 66, after the record).
    struct Length {
        uint32_t length;
        uint32_t overwritten;
        bool taken;  // a value of 32,001 characters or more, or one running on into the next record, is not
    };
    const Length lengths[] = {{0, 0, true},     {3, 0, true},      {4, 0, true},
                              {31996, 3, true}, {31999, 0, true},  {31999, 1, false},
                              {32000, 0, true}, {32000, 1, false}, {32000, 4, false}};
    for (const Length& c : lengths) {
        SCOPED_TRACE("a value of " + std::to_string(c.length) + ", zeros overwritten " +
                     std::to_string(c.overwritten));
        Atom* atom = static_cast<Atom*>(CreateNode(kTypeAtom, 1));
        atom->value = DuplicateString(std::string(c.length, 'v').c_str(), 1);
        atom->next = CreateNode(kTypeAtom, 1);
        Bytes bytes = image(atom);
        ReleaseChain(atom);
        std::fill_n(bytes.begin() + 66 + c.length, c.overwritten, 'v');
        EXPECT_EQ(expectLoadsAsThePlainLoader(bytes, false), c.taken);
    }
    std::mt19937 rng(20261224);
    int taken = 0, damagedTaken = 0;
    for (int round = 0; round < 24; ++round) {
        const bool continued = round % 2 == 1;
        int nodesLeft = 20 + int(rng() % 400);
        Node* source = storeTree(rng, 0, nodesLeft, continued);
        Bytes saved = image(source);
        std::vector<uint32_t> records;
        std::vector<const Node*> work{source};
        while (!work.empty()) {
            const Node* n = work.back();
            work.pop_back();
            for (; n; n = n->next) {
                records.push_back(n->imageOffset);
                if (const Atom* a = NodeAs<Atom>(n); a && a->children) work.push_back(a->children);
            }
        }
        ReleaseChain(source);
        if (saved.size() > kMaxImageSize) continue;
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(saved.size()) + " bytes");
        // Saved stores are taken by the walk; a continuation only where one may stand.
        EXPECT_TRUE(expectLoadsAsThePlainLoader(saved, true));
        EXPECT_EQ(expectLoadsAsThePlainLoader(saved, false), !continued);
        ++taken;
        for (const auto& [what, damage] : damages) {
            SCOPED_TRACE(what);
            for (int k = 0; k < 4; ++k) {
                Bytes damaged = saved;
                damage(damaged, records, rng);
                damagedTaken += expectLoadsAsThePlainLoader(damaged, continued);
            }
        }
        // Sound, but not in the saver's order: the first Atom's next sibling moved to the
        // end of the image, sharing the first Atom's value, and going on where it went on.
        if (saved[kBanner + 2] == kTypeAtom) {
            Bytes moved = saved;
            const uint32_t end = uint32_t(moved.size());
            moved.insert(moved.end(), saved.begin() + kBanner, saved.begin() + kBanner + 42);
            put32(moved, end + 8, get32(saved, kBanner + 8));
            put32(moved, end + 38, 0);
            put32(moved, kBanner + 8, end);
            if (moved.size() <= kMaxImageSize) {
                EXPECT_FALSE(expectLoadsAsThePlainLoader(moved, continued));
                int status = 0;
                ImageBuffer* img = buffer(moved);
                ReleaseChain(LoadStoreImage(img, kBanner, continued, &status));
                ReleaseImageBuffer(img);
                EXPECT_EQ(status, 1);
            }
        }
    }
    EXPECT_GE(taken, 16);
    EXPECT_GT(damagedTaken, 0);  // a changed name or origin is no damage the loader can see
    // Images of every code and random bytes: hardly ever a store, never read out of bounds.
    for (int round = 0; round < 30; ++round) {
        int nodesLeft = 1 + int(rng() % 200);
        Node* source = randomTree(rng, 0, nodesLeft);
        Bytes bytes = image(source);
        ReleaseChain(source);
        if (round % 3 == 0) {
            bytes.resize(kBanner + 1 + rng() % 3000);
            for (size_t i = kBanner; i < bytes.size(); ++i)
                bytes[i] = uint8_t(rng() % 4 ? rng() % 48 : rng());
        }
        if (bytes.size() <= kMaxImageSize) expectLoadsAsThePlainLoader(bytes, round % 2 == 0);
    }
    expectAllReleased();
}

}  // namespace
}  // namespace taskora
