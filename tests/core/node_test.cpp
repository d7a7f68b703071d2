#include "core/node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/memory_manager.h"
#include "core/text_helpers.h"
#include "core/type_descriptors.h"
#include "tests/support/node_image_fixture.h"

namespace taskora {
namespace {

class NodeTest : public test::NodeImageTest {
protected:
    static Atom* atom(NameId name, const char* value, Node* children = nullptr, Node* next = nullptr) {
        auto* a = static_cast<Atom*>(CreateNode(kTypeAtom, 1010));
        a->name = name;
        a->value = DuplicateString(value, 1011);
        a->children = children;
        a->next = next;
        return a;
    }

    // The image offsets of every node reachable from list.
    static void recordOffsets(const Node* list, std::vector<uint32_t>& out) {
        for (const Node* n = list; n; n = n->next) {
            out.push_back(n->imageOffset);
            const nodes::TypeLayout& layout = *nodes::LayoutOf(n->type);
            for (int i = 0; i < layout.pairCount; ++i)
                if (layout.pairs[i].kind == nodes::PairKind::kList)
                    recordOffsets(static_cast<const Node*>(nodes::PointerOf(n, layout.pairs[i])), out);
        }
    }
};

// Every byte of every image record belongs to exactly one field: the header, a pointer pair
// or a plain field. A gap or an overlap would lose or garble bytes on a round trip.
TEST_F(NodeTest, FieldTablesCoverEveryRecordByteOnce) {
    const uint32_t sizes[kNodeTypeCount] = {16, 32, 38, 32, 24, 54, 32, 40, 42, 52, 86, 78, 50, 60, 140, 44,
                                            24, 42, 34, 96, 24, 60, 56, 52, 42, 48, 56, 34, 48, 56, 42};
    for (int code = 0; code < kNodeTypeCount; ++code) {
        const nodes::TypeLayout* layout = nodes::LayoutOf(code);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->code, code);
        EXPECT_EQ(layout->imageSize, sizes[code]) << code;
        EXPECT_EQ(DescriptorOf(code)->code, code);
        EXPECT_LE(layout->memSize, kMaxAllocation);
        std::vector<int> covered(layout->imageSize, 0);
        for (int b = 0; b < 16; ++b) ++covered[b];
        for (int i = 0; i < layout->pairCount; ++i)
            for (int b = 0; b < 8; ++b) ++covered[layout->pairs[i].imageAt + b];
        for (int i = 0; i < layout->plainCount; ++i) {
            const nodes::PlainField& p = layout->plains[i];
            for (int b = 0; b < p.width; ++b) ++covered[p.imageAt + b];
            EXPECT_LE(p.memAt + p.width, layout->memSize) << code;
        }
        for (uint32_t b = 0; b < layout->imageSize; ++b) EXPECT_EQ(covered[b], 1) << "code " << code << " byte " << b;
    }
    EXPECT_EQ(DescriptorOf(31), nullptr);
    EXPECT_EQ(DescriptorOf(-1), nullptr);
    EXPECT_EQ(CreateNode(31, 1), nullptr);
}

TEST_F(NodeTest, MeasureLaysOutRecordThenTextsThenChildrenThenSibling) {
    Atom* one = atom(5, "abc");
    App().ImageCursor = 24;
    MeasureChain(one);
    EXPECT_EQ(one->imageOffset, 24u);
    EXPECT_EQ(one->valueOffset, 66u);
    EXPECT_EQ(App().ImageCursor, 70u);
    EXPECT_EQ(one->nextImageOffset, 0u);

    struct Case {
        const char* value;
        uint32_t cursorAfter;
    };
    const Case cases[] = {{"abcd", 24 + 42 + 8}, {"abc", 24 + 42 + 4}, {"", 24 + 42 + 4}, {nullptr, 24 + 42}};
    for (const Case& c : cases) {
        Atom* a = atom(5, c.value);
        App().ImageCursor = 24;
        MeasureChain(a);
        EXPECT_EQ(App().ImageCursor, c.cursorAfter) << (c.value ? c.value : "null");
        EXPECT_EQ(a->valueOffset, c.value ? 66u : 0u);
        ReleaseChain(a);
    }

    Atom* c = atom(3, nullptr);
    Atom* b = atom(2, "de");
    Atom* a = atom(1, "abc", b, c);
    App().ImageCursor = 24;
    MeasureChain(a);
    EXPECT_EQ(a->imageOffset, 24u);
    EXPECT_EQ(a->valueOffset, 66u);
    EXPECT_EQ(a->childrenOffset, 70u);
    EXPECT_EQ(b->imageOffset, 70u);
    EXPECT_EQ(b->valueOffset, 112u);
    EXPECT_EQ(c->imageOffset, 116u);
    EXPECT_EQ(a->nextImageOffset, 116u);
    EXPECT_EQ(App().ImageCursor, 158u);
    ReleaseChain(a);
    ReleaseChain(one);
    expectAllReleased();
}

TEST_F(NodeTest, AtomImageIsLaidOutToTheByte) {
    Atom* a = atom(5, "abc");
    a->origin = 1;
    Bytes bytes = image(a);
    const uint8_t record[] = {
        1, 0, 17, 0,      // owned, type
        24, 0, 0, 0,      // image offset
        0, 0, 0, 0,       // next image offset
        0, 0, 0, 0,       // next pointer slot
        0, 0, 0, 0,       // reserved
        1, 0,             // origin
        5, 0, 0, 0,       // name
        0, 0, 0, 0, 66, 0, 0, 0,  // value pair
        0, 0, 0, 0, 0, 0, 0, 0,   // children pair
        'a', 'b', 'c', 0,
    };
    Bytes expected(kBanner + sizeof record, 'B');
    std::copy(std::begin(record), std::end(record), expected.begin() + kBanner);
    EXPECT_EQ(bytes, expected);
    ReleaseChain(a);
}

// For every code: a node with every plain byte set, every text and list present, written,
// loaded back and written again gives the same image; the loaded node holds the same data.
TEST_F(NodeTest, EveryTypeRoundTripsThroughAnImage) {
    for (int code = 0; code < kNodeTypeCount; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        const nodes::TypeLayout& layout = *nodes::LayoutOf(code);
        Node* node = CreateNode(code, 900 + code);
        ASSERT_NE(node, nullptr);
        auto* mem = reinterpret_cast<uint8_t*>(node);
        for (int i = 0; i < layout.plainCount; ++i)
            for (int b = 0; b < layout.plains[i].width; ++b)
                mem[layout.plains[i].memAt + b] = uint8_t(code * 7 + layout.plains[i].imageAt + b + 1);
        std::vector<std::string> texts;
        for (int i = 0; i < layout.pairCount; ++i) {
            const nodes::PairField& f = layout.pairs[i];
            if (f.kind == nodes::PairKind::kText) {
                texts.push_back(std::string(size_t(code + i) % 9, char('a' + i)) + "!");
                nodes::PointerOf(node, f) = DuplicateString(texts.back().c_str(), 1);
            } else if (f.kind == nodes::PairKind::kList) {
                nodes::PointerOf(node, f) = atom(40 + i, "child");
            } else if (f.kind == nodes::PairKind::kRunTimeList) {
                nodes::PointerOf(node, f) = atom(60 + i, "in memory only");
            }
        }
        node->next = atom(99, "sibling");

        Bytes first = image(node);
        ImageBuffer* loadedImage = buffer(first);
        int status = -1;
        Node* loaded = LoadImageChain(loadedImage, kBanner, &status);
        ASSERT_EQ(status, 1);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->type, code);
        EXPECT_EQ(loaded->owned, 0);
        const auto* loadedMem = reinterpret_cast<const uint8_t*>(loaded);
        for (int i = 0; i < layout.plainCount; ++i) {
            const nodes::PlainField& p = layout.plains[i];
            EXPECT_EQ(std::memcmp(loadedMem + p.memAt, mem + p.memAt, p.width), 0) << "field at " << p.imageAt;
        }
        size_t t = 0;
        for (int i = 0; i < layout.pairCount; ++i) {
            const nodes::PairField& f = layout.pairs[i];
            void* p = nodes::PointerOf(loaded, f);
            if (f.kind == nodes::PairKind::kText) {
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(std::string(static_cast<char*>(p)), texts[t++]);
            } else if (f.kind == nodes::PairKind::kList) {
                auto* child = NodeAs<Atom>(static_cast<Node*>(p));
                ASSERT_NE(child, nullptr);
                EXPECT_STREQ(child->value, "child");
                EXPECT_EQ(child->owned, 0);
            } else {
                EXPECT_EQ(p, nullptr) << "run-time pair at " << f.imageAt;
                EXPECT_EQ(nodes::OffsetOf(loaded, f), 0u);
            }
        }
        ASSERT_NE(NodeAs<Atom>(loaded->next), nullptr);
        EXPECT_STREQ(static_cast<Atom*>(loaded->next)->value, "sibling");

        // Written again, only the owned words differ (0 now): at each record's start.
        Bytes second = image(loaded);
        ASSERT_EQ(second.size(), first.size());
        std::vector<uint32_t> records;
        recordOffsets(loaded, records);
        EXPECT_EQ(records.size(), 2u + (layout.pairCount ? std::count_if(layout.pairs, layout.pairs + layout.pairCount,
                                                    [](const nodes::PairField& f) { return f.kind == nodes::PairKind::kList; })
                                              : 0));
        Bytes expected = first;
        for (uint32_t at : records) expected[at] = 0;
        EXPECT_EQ(second, expected);
        ImageBuffer* again = buffer(second);
        Node* reloaded = LoadImageChain(again, kBanner);
        EXPECT_EQ(image(reloaded), second);

        ReleaseChain(reloaded);
        ReleaseImageBuffer(again);
        ReleaseChain(loaded);
        ReleaseImageBuffer(loadedImage);
        ReleaseChain(node);
        expectAllReleased();
    }
}

TEST_F(NodeTest, CopiesAreIndependentOfTheSource) {
    Atom* source = atom(1, "value", atom(2, "first", nullptr, atom(3, "second")));
    auto* copy = static_cast<Atom*>(CopyChain(source));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_NE(copy->value, source->value);
    EXPECT_EQ(BlockTag(copy), kTagChunk);
    ReleaseChain(source);

    EXPECT_EQ(copy->owned, 1);
    EXPECT_EQ(copy->name, 1u);
    EXPECT_STREQ(copy->value, "value");
    auto* first = NodeAs<Atom>(copy->children);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->value, "first");
    auto* second = NodeAs<Atom>(first->next);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->value, "second");
    EXPECT_EQ(second->next, nullptr);
    ReleaseChain(copy);
    expectAllReleased();
}

TEST_F(NodeTest, MoleCopyLeavesItsRunTimePartsBehind) {
    auto* mole = static_cast<Mole*>(CreateNode(kTypeMole, 1013));
    mole->name = 4;
    mole->fileName = DuplicateString("ABCDEFGH", 1);
    mole->atoms = atom(4, "x");
    mole->keep = 1;
    auto* copy = static_cast<Mole*>(CopyNode(mole, 1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->atoms, nullptr);
    EXPECT_EQ(copy->imageBuffer, nullptr);
    EXPECT_STREQ(copy->fileName, "ABCDEFGH");
    EXPECT_EQ(copy->keep, 1);
    EXPECT_EQ(copy->name, 4u);

    // A Mole's image holds only its file name: its Atoms live in the store file.
    App().ImageCursor = 24;
    MeasureChain(mole);
    EXPECT_EQ(App().ImageCursor, 24u + 60 + 12);
    EXPECT_EQ(mole->atomsOffset, 0u);
    ReleaseChain(copy);
    ReleaseChain(mole);
    expectAllReleased();
}

TEST_F(NodeTest, ReleasingLoadedNodesLeavesTheirBytesToTheImage) {
    Atom* source = atom(1, "abc", atom(2, "de"), atom(3, "fgh"));
    ImageBuffer* img = buffer(image(source));
    ReleaseChain(source);
    auto* list = static_cast<Atom*>(LoadImageChain(img, kBanner));
    ASSERT_NE(list, nullptr);
    Atom* child = static_cast<Atom*>(list->children);
    Node* sibling = list->next;
    // An owned node hung under a loaded one goes with the release.
    child->next = atom(9, "added later");
    EXPECT_EQ(ReleaseChain(list), nullptr);
    EXPECT_EQ(list->type, 0);
    EXPECT_EQ(child->type, 0);
    EXPECT_EQ(sibling->type, 0);
    EXPECT_EQ(list->children, nullptr);
    EXPECT_STREQ(img->bytes + 66, "abc");  // texts stay where they were
    ReleaseImageBuffer(img);
    expectAllReleased();
}

TEST_F(NodeTest, MoleReleaseTakesItsImageAndSpentContinuations) {
    auto* mole = static_cast<Mole*>(CreateNode(kTypeMole, 1013));
    mole->fileName = DuplicateString("ABCDEFGH", 1);
    Atom* a = atom(1, "a", nullptr, atom(2, "b"));
    auto* cont = static_cast<Contmole*>(CreateNode(kTypeContmole, 5001));
    cont->fileName = DuplicateString("IJKLMNOP", 1);
    static_cast<Atom*>(a->next)->next = cont;
    Bytes piece = image(a);
    ReleaseChain(a);

    mole->imageBuffer = buffer(piece);
    mole->atoms = LoadImageChain(mole->imageBuffer, kBanner);
    ASSERT_NE(mole->atoms, nullptr);
    // The last node is the Contmole; join a second piece on as the store does.
    Node* before = mole->atoms->next;
    auto* loadedCont = NodeAs<Contmole>(before->next);
    ASSERT_NE(loadedCont, nullptr);
    EXPECT_STREQ(loadedCont->fileName, "IJKLMNOP");
    Atom* restSource = atom(3, "c");
    loadedCont->imageBuffer = buffer(image(restSource));
    ReleaseChain(restSource);
    before->next = LoadImageChain(loadedCont->imageBuffer, kBanner);
    loadedCont->next = nullptr;
    mole->spentContmoles = loadedCont;

    ReleaseChain(mole);
    expectAllReleased();
}

TEST_F(NodeTest, GenericOperationsStopAtAnUnknownCode) {
    Atom* last = atom(3, "c");
    Atom* stray = atom(2, "b", nullptr, last);
    stray->type = 31;
    Atom* first = atom(1, "a", nullptr, stray);

    App().ImageCursor = 24;
    MeasureChain(first);
    EXPECT_EQ(first->nextImageOffset, 0u);  // the stored list ends before the stray node
    EXPECT_EQ(image(first).size(), 24u + 42 + 4);

    Node* copy = CopyChain(first);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->next, nullptr);
    ReleaseChain(copy);

    // A stray node heading a block's children ends that list only: the block is still copied.
    Atom* block = atom(4, "block", stray);
    auto* blockCopy = static_cast<Atom*>(CopyChain(block));
    ASSERT_NE(blockCopy, nullptr);
    EXPECT_STREQ(blockCopy->value, "block");
    EXPECT_EQ(blockCopy->children, nullptr);
    ReleaseChain(blockCopy);
    block->children = nullptr;
    ReleaseChain(block);

    ReleaseChain(first);
    EXPECT_EQ(stray->type, 31);  // left alone
    stray->type = kTypeAtom;
    ReleaseChain(stray);
    expectAllReleased();
}

// A drill block keeps its words as a chain of nextWord lists, each holding the rest of the
// block, and a block nested in a block holds its children the same way: such chains are one
// node deeper per node, and every generic operation must walk them without recursing.
TEST_F(NodeTest, LongContinuationChainsGoThroughEveryOperation) {
    struct Case {
        const char* what;
        int16_t type;
        uint16_t listAt;  // image position of the pair that holds the rest of the chain
        Node* (*make)(int i);
    };
    const Case cases[] = {
        {"drill words", kTypeNcWord, 34,
         [](int i) -> Node* {
             auto* w = static_cast<NcWord*>(CreateNode(kTypeNcWord, 3001));
             w->letter = i % 1000 ? int16_t('X' + i % 2) : int16_t('(');
             w->value = i * 0.5;
             if (i % 1000 == 0) w->text = DuplicateString(("word " + std::to_string(i)).c_str(), 3002);
             return w;
         }},
        {"nested blocks", kTypeAtom, 34,
         [](int i) -> Node* { return atom(NameId(1 + i % 50), i % 1000 ? nullptr : "level"); }},
    };
    constexpr int kChain = 200000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const nodes::TypeLayout& layout = *nodes::LayoutOf(c.type);
        const nodes::PairField* rest = nullptr;
        for (int i = 0; i < layout.pairCount; ++i)
            if (layout.pairs[i].imageAt == c.listAt) rest = &layout.pairs[i];
        ASSERT_NE(rest, nullptr);
        auto chain = [&](int length) {
            Node* head = nullptr;
            void** slot = reinterpret_cast<void**>(&head);
            for (int i = 0; i < length; ++i) {
                Node* n = c.make(i);
                *slot = n;
                slot = &nodes::PointerOf(n, *rest);
            }
            return head;
        };
        // Walks a chain of the source's shape beside another, comparing record by record.
        auto expectSameChain = [&](const Node* a, const Node* b, int length) {
            int count = 0;
            for (; a && b; ++count) {
                ASSERT_EQ(a->type, b->type) << count;
                for (int i = 0; i < layout.plainCount; ++i) {
                    const nodes::PlainField& p = layout.plains[i];
                    ASSERT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(a) + p.memAt,
                                          reinterpret_cast<const uint8_t*>(b) + p.memAt, p.width), 0) << count;
                }
                const auto* ta = static_cast<const char*>(nodes::PointerOf(a, layout.pairs[0]));
                const auto* tb = static_cast<const char*>(nodes::PointerOf(b, layout.pairs[0]));
                ASSERT_EQ(ta == nullptr, tb == nullptr) << count;
                if (ta) {
                    ASSERT_STREQ(ta, tb) << count;
                }
                a = static_cast<const Node*>(nodes::PointerOf(a, *rest));
                b = static_cast<const Node*>(nodes::PointerOf(b, *rest));
            }
            EXPECT_EQ(a, b);
            EXPECT_EQ(count, length);
        };

        Node* source = chain(kChain);
        Bytes bytes = image(source);  // measure and write
        // Read back by hand: each record's list offset leads to the next record.
        uint32_t at = kBanner, expectedAt = kBanner;
        int records = 0;
        auto get32 = [&](uint32_t pos) {
            return uint32_t(bytes[pos]) | uint32_t(bytes[pos + 1]) << 8 | uint32_t(bytes[pos + 2]) << 16 |
                   uint32_t(bytes[pos + 3]) << 24;
        };
        for (const Node* n = source; n; n = static_cast<const Node*>(nodes::PointerOf(n, *rest)), ++records) {
            ASSERT_EQ(at, expectedAt) << records;
            ASSERT_EQ(n->imageOffset, at) << records;
            ASSERT_EQ(bytes[at + 2], uint8_t(c.type)) << records;
            const char* text = static_cast<const char*>(nodes::PointerOf(n, layout.pairs[0]));
            expectedAt = at + layout.imageSize + (text ? StoredTextSize(uint32_t(std::strlen(text))) : 0);
            at = get32(at + c.listAt + 4);
        }
        EXPECT_EQ(at, 0u);
        EXPECT_EQ(records, kChain);
        EXPECT_EQ(expectedAt, bytes.size());

        Node* copy = CopyChain(source);
        expectSameChain(source, copy, kChain);
        EXPECT_EQ(image(copy), bytes);
        EXPECT_EQ(ReleaseChain(copy), nullptr);
        EXPECT_EQ(ReleaseChain(source), nullptr);
        expectAllReleased();

        // An image holds at most 64,000 bytes: load the longest plain chain that fits.
        const int fits = int((kMaxImageSize - kBanner) / layout.imageSize);
        Node* plain = nullptr;
        {
            void** slot = reinterpret_cast<void**>(&plain);
            for (int i = 1; i <= fits; ++i) {
                Node* n = c.make(i * 1000 + 1);  // none of these has a text
                *slot = n;
                slot = &nodes::PointerOf(n, *rest);
            }
        }
        Bytes small = image(plain);
        ASSERT_LE(small.size(), kMaxImageSize);
        ImageBuffer* img = buffer(small);
        int status = -1;
        Node* loaded = LoadImageChain(img, kBanner, &status);
        ASSERT_EQ(status, 1);
        expectSameChain(plain, loaded, fits);
        EXPECT_EQ(ReleaseChain(loaded), nullptr);
        ReleaseImageBuffer(img);
        ReleaseChain(plain);
        expectAllReleased();
    }
}

TEST_F(NodeTest, PacketBufferKeepsWholeBuffers) {
    PacketBuffer* packet = CreatePacketBuffer(4901);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->encodedCapacity, 8001);
    EXPECT_EQ(packet->plainCapacity, 6000);
    EXPECT_GE((BlockUnits(packet->encoded) - 2) * kUnitSize, 8002u);
    EXPECT_GE((BlockUnits(packet->plain) - 2) * kUnitSize, 6001u);
    std::memcpy(packet->plain, "ab\0cd", 6);
    packet->plainLength = 5;
    packet->plain[5999] = 'z';
    auto* copy = static_cast<PacketBuffer*>(CopyNode(packet, 4901));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(copy->plain, "ab\0cd", 6), 0);
    EXPECT_EQ(copy->plain[5999], 'z');
    EXPECT_EQ(copy->plainLength, 5);
    ReleaseChain(copy);
    ReleaseChain(packet);
    expectAllReleased();
}

TEST_F(NodeTest, LongListsCopyAndReleaseWithoutDeepRecursion) {
    Node* list = nullptr;
    for (int i = 0; i < 100000; ++i) list = atom(1 + i % 50, nullptr, nullptr, list);
    Node* copy = CopyChain(list);
    size_t count = 0;
    for (Node* n = copy; n; n = n->next) ++count;
    EXPECT_EQ(count, 100000u);
    ReleaseChain(copy);
    ReleaseChain(list);
    expectAllReleased();
}

// Releases one block at a time, outside any batch, in the order of the node model: each
// node of the list in turn, and of each node its lists in field order, its image, then
// (when it is owned) its texts and its own block.
void releasePlainly(Node* list) {
    for (Node* n = list; n;) {
        Node* next = n->next;
        const bool owned = n->owned == 1;
        if (auto* a = NodeAs<Atom>(n)) {
            releasePlainly(a->children);
            if (owned) Release(a->value);
        } else if (auto* m = NodeAs<Mole>(n)) {
            ImageBuffer* image = m->imageBuffer;
            releasePlainly(m->atoms);
            releasePlainly(m->spentContmoles);
            ReleaseImageBuffer(image);
            if (owned) Release(m->fileName);
        } else if (auto* c = NodeAs<Contmole>(n)) {
            ImageBuffer* image = c->imageBuffer;
            releasePlainly(c->atoms);
            ReleaseImageBuffer(image);
            if (owned) Release(c->fileName);
        }
        if (owned) Release(n);
        n = next;
    }
}

// A tree as the reader builds it, and then as it ends up once edited: files read one after
// another with blocks taken and given back between them, some Moles with a store file name
// and spent continuations, some values and whole items given back and made again elsewhere;
// and at its end now and then nodes loaded from an image (owned = 0) with an owned item hung
// under them, alone or in a Mole, owned or not, that holds their image.
// Released with ReleaseChain, it must leave the free list and the rover (seen in where the
// next blocks come from) exactly as the releases one by one do.
TEST_F(NodeTest, ReleasingATreeLeavesWhatReleasesOneByOneLeave) {
    auto text = [](std::mt19937& random) {
        std::string out;
        for (int r = 1 + int(random() % 60); r > 0; --r) {
            out += random() % 3 ? "asiakas {\r\n" : "toimitus {\r\n";
            for (int f = 2 + int(random() % 10); f > 0; --f) {
                out += " kentta" + std::to_string(random() % 12);
                if (random() % 8) out += " = \"" + std::string(1 + random() % 70, char('a' + random() % 26)) + "\"";
                out += "\r\n";
            }
            for (int v = int(random() % 4); v > 0; --v) out += " kaynti { pvm = \"1.2.2024\"\r\n teksti = x }\r\n";
            out += "}\r\n";
        }
        return out;
    };
    auto addLoaded = [&](uint32_t seed) {
        uint32_t shape = seed % 4;
        if (shape == 0) return;
        Atom* source = atom(1, "abc", atom(2, "de"), atom(3, "fgh", atom(4, "ij")));
        ImageBuffer* loadedFrom = buffer(image(source));
        ReleaseChain(source);
        Node* loaded = LoadImageChain(loadedFrom, kBanner);
        auto* last = static_cast<Atom*>(loaded->next);
        // The item and its child with live blocks below each, so that which of the two
        // goes last shows in the rover (left at the free block before the last release).
        Atom* under = atom(10, "under it");
        ASSERT_NE(Allocate(200, 7), nullptr);
        static_cast<Atom*>(last->children)->next = atom(9, "hung on", under);
        ASSERT_NE(Allocate(200, 7), nullptr);
        Node* tail = App().DefinitionRoot;
        while (tail->next) tail = tail->next;
        if (shape == 1) {
            tail->next = loaded;  // its image outlives the tree
            return;
        }
        auto* mole = static_cast<Mole*>(CreateNode(kTypeMole, 1013));
        mole->imageBuffer = loadedFrom;
        mole->atoms = loaded;
        if (shape == 3) mole->owned = 0;  // as if it lay in an image itself: its block stays
        tail->next = mole;
    };
    auto build = [&](uint32_t seed) {
        ResetMemoryManagerForTests();
        ResetAppContext();
        std::mt19937 random(seed);
        std::vector<void*> kept;
        for (int pass = 0; pass < 4; ++pass) {
            std::string definitions = text(random);
            ASSERT_EQ(ReadDefinitionText(definitions.data(), definitions.size(), 0), 1);
            for (int n = int(random() % 30); n > 0; --n) kept.push_back(Allocate(1 + random() % 900, 7));
            for (int n = int(random() % 20); n > 0 && !kept.empty(); --n) {
                size_t at = random() % kept.size();
                Release(kept[at]);
                kept[at] = kept.back();
                kept.pop_back();
            }
        }
        for (Node* n = App().DefinitionRoot; n; n = n->next) {
            auto* mole = NodeAs<Mole>(n);
            if (!mole) continue;
            if (random() % 3 == 0) mole->fileName = DuplicateString("ASIAKAS.TKS", 1020);
            if (random() % 3 == 0) {
                auto* spent = static_cast<Contmole*>(CreateNode(kTypeContmole, 1021));
                spent->atoms = CopyChain(mole->atoms);
                mole->spentContmoles = spent;
            }
            for (Node* block = mole->atoms; block; block = block->next) {
                for (Node* item = static_cast<Atom*>(block)->children; item; item = item->next) {
                    auto* a = NodeAs<Atom>(item);
                    if (!a || random() % 10) continue;
                    // Given back and made again elsewhere, as an edit of the value does.
                    a->value = Release(a->value);
                    if (random() % 2) a->value = DuplicateString("muutettu arvo", 1011);
                }
            }
        }
        addLoaded(seed);
    };
    auto after = [](std::mt19937& random) {
        std::vector<FreeBlockInfo> seen = FreeBlocks();
        for (int n = 0; n < 12; ++n) seen.push_back(BlockInfo(Allocate(1 + random() % 2000, 9)));
        return seen;
    };
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        build(seed);
        ReleaseChain(App().DefinitionRoot);
        App().DefinitionRoot = nullptr;
        std::mt19937 fast(seed);
        std::vector<FreeBlockInfo> batched = after(fast);
        build(seed);
        releasePlainly(App().DefinitionRoot);
        App().DefinitionRoot = nullptr;
        std::mt19937 plain(seed);
        EXPECT_EQ(batched, after(plain));
    }
}

// Damaged images: each mutation of a sound image must be refused whole.
TEST_F(NodeTest, DamagedImagesAreRejectedWhole) {
    // 24: A (value at 66, children at 70) -> B at 70 (value at 112); A's sibling C at 116.
    Atom* source = atom(1, "abc", atom(2, "de"), atom(3, "fgh"));
    Bytes sound = image(source);
    auto put32 = [](Bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"record cut short", [](Bytes& b) { b.resize(116 + 30); }},
        {"sibling offset past the end", [&](Bytes& b) { put32(b, 24 + 8, 5000); }},
        {"value offset past the end", [&](Bytes& b) { put32(b, 24 + 30, 5000); }},
        {"text without terminator", [](Bytes& b) { b.resize(b.size() - 1); }},
        {"unknown type code", [](Bytes& b) { b[70 + 2] = 31; }},
        {"negative type code", [](Bytes& b) { b[70 + 2] = 0xFF; b[70 + 3] = 0xFF; }},
        {"sibling loop", [&](Bytes& b) { put32(b, 116 + 8, 24); }},
        {"child is its parent", [&](Bytes& b) { put32(b, 24 + 38, 24); }},
        {"two parents share a child", [&](Bytes& b) { put32(b, 116 + 38, 70); }},
        {"offset into the banner", [&](Bytes& b) { put32(b, 24 + 8, 8); }},
        {"text in the banner", [&](Bytes& b) { put32(b, 24 + 30, 4); }},
        {"offset at the very end", [&](Bytes& b) { put32(b, 24 + 8, uint32_t(b.size() - 2)); }},
    };
    for (const Case& k : cases) {
        Bytes damaged = sound;
        k.damage(damaged);
        ImageBuffer* img = buffer(damaged);
        int status = -1;
        EXPECT_EQ(LoadImageChain(img, kBanner, &status), nullptr) << k.what;
        EXPECT_EQ(status, 0) << k.what;
        EXPECT_EQ(img->arena, nullptr) << k.what;  // nothing half-built is kept
        ReleaseImageBuffer(img);
    }

    // A text longer than 32,000 characters cannot come from the program.
    Bytes longText = sound;
    longText.resize(116 + 42);
    put32(longText, 116 + 30, uint32_t(longText.size()));
    longText.insert(longText.end(), 32001, 'x');
    longText.push_back(0);
    ImageBuffer* img = buffer(longText);
    int status = -1;
    EXPECT_EQ(LoadImageChain(img, kBanner, &status), nullptr);
    EXPECT_EQ(status, 0);
    ReleaseImageBuffer(img);

    // Every prefix of the sound image either loads or is refused, never read past its end.
    for (size_t size = kBanner + 1; size < sound.size(); ++size) {
        ImageBuffer* cut = buffer(Bytes(sound.begin(), sound.begin() + long(size)));
        EXPECT_EQ(LoadImageChain(cut, kBanner, &status), nullptr) << size;
        EXPECT_EQ(status, 0) << size;
        ReleaseImageBuffer(cut);
    }
    ReleaseChain(source);
    expectAllReleased();
}

TEST_F(NodeTest, ImageBuffersHoldUpTo64000Bytes) {
    EXPECT_EQ(CreateImageBuffer(0, 1), nullptr);
    EXPECT_EQ(CreateImageBuffer(kMaxImageSize + 1, 1), nullptr);
    ImageBuffer* img = CreateImageBuffer(kMaxImageSize, 1);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->size, kMaxImageSize);
    int status = -1;
    EXPECT_EQ(LoadImageChain(img, 0, &status), nullptr);  // offset 0: the empty list
    EXPECT_EQ(status, 1);
    img->size = kMaxImageSize + 1;  // a buffer claiming more than any read gives is refused
    EXPECT_EQ(LoadImageChain(img, 24, &status), nullptr);
    EXPECT_EQ(status, 0);
    img->size = kMaxImageSize;
    EXPECT_EQ(ReleaseImageBuffer(img), nullptr);
    EXPECT_EQ(LoadImageChain(nullptr, 24, &status), nullptr);
    EXPECT_EQ(status, 0);
    expectAllReleased();
}

}  // namespace
}  // namespace taskora
