/*
 * Checks how blocks read from definition texts are filed into Moles, so that blocks of one name in
 * a list hang as Atoms under one Mole in reading order. Tables of short texts give the exact tree
 * as text; the randomized tests build a tree through MergeIntoTree, ReadDefinitionText or
 * ReadGroupedList, build it again through referenceMerge, and compare the describe() results. A
 * merge relinks the nodes it is given, so callers go on with the returned head and release just
 * that. The fixture resets the application context before a test and releases the main tree and
 * name table after it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/app_context.h"
#include "core/binary_store.h"
#include "core/definition_reader.h"
#include "core/name_table.h"
#include "core/node.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tree_text.h"

namespace taskora {
namespace {

std::string describe(Node* list) { return test::DescribeTree(list); }

Node* listOf(const std::string& text) { return ReadDefinitionTextList(text.data(), text.size(), 0); }

class MergeTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAppContext(); }
    // The tree goes before the name table, because its nodes carry name numbers that the table
    // resolves to text.
    void TearDown() override {
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        ResetNameTableForTests();
    }
};

TEST_F(MergeTest, BlocksAreGroupedIntoMolesAtEveryLevel) {
    struct Case {
        const char* what;
        std::vector<const char*> texts;  // merged one after another into one tree
        const char* expected;
    };
    // In the expected text a Mole is name[...], with | between its blocks and commas between the
    // nodes of one list: a[b[x=1|x=2],c=3] is one block a holding two blocks b and an item c.
    const Case cases[] = {
        {"one block", {"sovellus {\n nimi = \"A\"\n running = \"YES\"\n}\n"}, "sovellus[nimi=A,running=YES]"},
        {"two files, first file's block first",
         {"sovellus { nimi = \"A\" }\n", "sovellus { nimi = \"B\" }\n"},
         "sovellus[nimi=A|nimi=B]"},
        {"nested blocks grouped where the first stood",
         {"a {\n b { x = 1 }\n b { x = 2 }\n c = 3\n}\n"}, "a[b[x=1|x=2],c=3]"},
        {"items stay in place, Moles stand at their first block",
         {"x = 1\n a { n = 1 }\n y = 2\n b { n = 2 }\n a { n = 3 }\n"}, "x=1,a[n=1|n=3],y=2,b[n=2]"},
        {"three levels",
         {"p { q { r { s = 1 } r { s = 2 } } q { r { s = 3 } } }\n"}, "p[q[r[s=1|s=2]|r[s=3]]]"},
        {"a later file joins the Moles of an earlier one",
         {"a { n = 1 }\n b { n = 2 }\n", "loose = 1\n b { n = 3 }\n a { n = 4 }\n c { n = 5 }\n"},
         "a[n=1|n=4],b[n=2|n=3],loose=1,c[n=5]"},
        {"items without children never make Moles", {"a\n a = 1\n a { x }\n"}, "a,a=1,a[x]"},
    };
    for (const Case& c : cases) {
        Node* tree = nullptr;
        for (const char* text : c.texts) tree = MergeIntoTree(listOf(text), tree);
        EXPECT_EQ(describe(tree), c.expected) << c.what;
        ReleaseChain(tree);
    }
}

TEST_F(MergeTest, MergingIntoTheMainTreeKeepsTheOrderOfReading) {
    std::string first = "dispositio { nimi = \"geo\" }\r\nsovellus { nimi = \"A\" }\r\n";
    std::string second = "sovellus { nimi = \"B\" }\r\ndispositio { nimi = \"calc\" }\r\n";
    ASSERT_EQ(ReadDefinitionText(first.data(), first.size(), 0), 1);
    ASSERT_EQ(ReadDefinitionText(second.data(), second.size(), 0), 1);
    // The second text names its blocks in the opposite order, yet dispositio stays first: a Mole
    // keeps the place it got when its name first appeared.
    EXPECT_EQ(describe(App().DefinitionRoot), "dispositio[nimi=geo|nimi=calc],sovellus[nimi=A|nimi=B]");
}

TEST_F(MergeTest, ManyBlocksOfOneNameAllArriveInOrder) {
    struct Case {
        int blocks;
        int names;  // blocks cycle through this many block names
    };
    // Sizes that make a slow merge show: walking to the end of the Atoms for each of 100000 blocks
    // of one name would take about 5 billion steps. The 200 names stress finding the Mole instead.
    const Case cases[] = {{1000, 1}, {100000, 1}, {30000, 3}, {20000, 200}};
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < c.blocks; ++i)
            text += "b" + std::to_string(i % c.names) + " { n = \"" + std::to_string(i) + "\" }\r\n";
        ASSERT_EQ(ReadDefinitionText(text.data(), text.size(), 0), 1) << c.blocks;
        int moles = 0, atoms = 0;
        for (Node* node = App().DefinitionRoot; node; node = node->next, ++moles) {
            ASSERT_EQ(node->type, kTypeMole);
            Mole* mole = static_cast<Mole*>(node);
            EXPECT_STREQ(NameOf(mole->name), ("b" + std::to_string(moles)).c_str());
            // Block i carries the value i and goes to Mole i % names, so with 3 names Mole 1 must
            // hold 1, 4, 7 and so on.
            int expected = moles;
            for (Node* atom = mole->atoms; atom; atom = atom->next, expected += c.names, ++atoms)
                ASSERT_STREQ(static_cast<Atom*>(static_cast<Atom*>(atom)->children)->value,
                             std::to_string(expected).c_str());
        }
        // The loops above check just the nodes they meet; these totals catch blocks or Moles that
        // are missing at the end of a chain.
        EXPECT_EQ(moles, c.names);
        EXPECT_EQ(atoms, c.blocks);
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    }
}

TEST_F(MergeTest, ListsHoldingMolesAlreadyAreMergedOnto) {
    Node* tree = MergeIntoTree(listOf("a { n = 1 }\n"), nullptr);
    // Merging a tree onto nothing, and a list onto a tree whose Mole is not first.
    Node* other = MergeIntoTree(listOf("z = 0\n"), nullptr);
    // From here the nodes of tree belong to other, which is why only other is released.
    other = MergeIntoTree(tree, other);
    other = MergeIntoTree(listOf("a { n = 2 }\n"), other);
    EXPECT_EQ(describe(other), "z=0,a[n=1|n=2]");
    ReleaseChain(other);
    EXPECT_EQ(MergeIntoTree(nullptr, nullptr), nullptr);
}

// The filing rule written plainly: for each block, search the Moles from the head and walk
// to the end of the Mole's Atoms. The merger must give the same trees.
Node* referenceMerge(Node* newList, Node* tree) {
    // The last node kept in the chain ahead of node. It is null only while nothing has been kept
    // and the tree was empty, and then a new Mole becomes the head.
    Node* previous = nullptr;
    if (!tree) {
        tree = newList;
    } else {
        // The new list is hung on the tail first, so the search below can start at the old tree's
        // head and find its Moles too.
        for (previous = tree; previous->next; previous = previous->next) {}
        previous->next = newList;
    }
    for (Node* node = newList; node;) {
        Node* next = node->next;
        Atom* block = node->type == kTypeAtom && static_cast<Atom*>(node)->children ? static_cast<Atom*>(node) : nullptr;
        if (!block) {
            previous = node;
            node = next;
            continue;
        }
        // Children are grouped against an empty tree of their own, before the block is filed.
        // Blocks r inside two different q blocks therefore stay in separate Moles.
        block->children = referenceMerge(block->children, nullptr);
        Mole* found = nullptr;
        // Stopping at node limits the search to what has already been filed or kept.
        for (Node* n = tree; n != node && !found; n = n->next)
            if (n->type == kTypeMole && static_cast<Mole*>(n)->name == block->name) found = static_cast<Mole*>(n);
        if (found) {
            // previous cannot be null here, since the Mole found lies ahead of node. It also stays
            // where it is, because the block leaves this chain.
            previous->next = next;
            block->next = nullptr;
            Node** end = &found->atoms;
            while (*end) end = &(*end)->next;
            *end = block;
        } else {
            Mole* mole = static_cast<Mole*>(CreateNode(kTypeMole, 1));
            mole->name = block->name;
            mole->atoms = block;
            mole->next = next;
            block->next = nullptr;
            if (previous)
                previous->next = mole;
            else
                tree = mole;
            previous = mole;
        }
        node = next;
    }
    return tree;
}

// A random definition text of blocks and items over a few names, nested up to depth.
std::string randomText(std::mt19937& random, int depth) {
    std::string text;
    int count = int(random() % 6);
    for (int i = 0; i < count; ++i) {
        std::string name = std::string(1, char('a' + random() % 4));
        // At depth 0 only items are written, which ends the recursion. A count of 0 gives an empty
        // text or a block without content.
        if (depth > 0 && random() % 2)
            text += name + " {\n" + randomText(random, depth - 1) + "}\n";
        else
            text += name + " = \"" + std::to_string(random() % 100) + "\"\n";
    }
    return text;
}

TEST_F(MergeTest, SameTreesAsTheFilingRuleWrittenPlainly) {
    // A fixed seed repeats the same texts in each run, so a reported round can be reproduced.
    std::mt19937 random(20261223);
    for (int round = 0; round < 300; ++round) {
        Node* fast = nullptr;
        Node* plain = nullptr;
        int files = 1 + int(random() % 3);
        for (int f = 0; f < files; ++f) {
            std::string text = randomText(random, 3);
            // The text is read separately for each merge, because both relink the nodes of their
            // list.
            fast = MergeIntoTree(listOf(text), fast);
            plain = referenceMerge(listOf(text), plain);
        }
        ASSERT_EQ(describe(fast), describe(plain)) << round;
        ReleaseChain(fast);
        ReleaseChain(plain);
    }
}

// Texts that steer the grouping: names over a few letters, values, brackets of both
// kinds balanced or not (a stray closing one ends a pass), blocks without a name and
// second bracketed lists after the same Atom, which replace its children.
std::string unevenText(std::mt19937& random) {
    static const char* const pieces[] = {"a", "b", "c", "d", " = \"1\"", " = 2", "{", "{", "(", "}", "}", ")", ",", "\n", " "};
    std::string text;
    // Openings and closings are equally likely, three pieces each, but drawn independently, so
    // many texts come out unbalanced.
    for (int n = int(random() % 60); n > 0; --n) text += pieces[random() % std::size(pieces)];
    return text;
}

TEST_F(MergeTest, ReadingGroupedGivesTheTreesOfMergingEveryPass) {
    std::mt19937 random(20261224);
    for (int round = 0; round < 2000; ++round) {
        // Every third round starts from an empty main tree, and every odd round uses an uneven
        // text.
        std::string before = round % 3 ? randomText(random, 2) : std::string();
        std::string text = round % 2 ? unevenText(random) : randomText(random, 3);
        // Into the main tree after what an earlier file put there, pass by pass.
        ResetAppContext();
        (void)ReadDefinitionText(before.data(), before.size(), 0);
        int fastClean = ReadDefinitionText(text.data(), text.size(), 0);
        Node* plain = nullptr;
        // The callback takes over the list of each pass. One text can yield several passes, so
        // plain carries the tree from one to the next.
        ForEachDefinitionPass(before.data(), before.size(), 0, [&](Node* list) { plain = referenceMerge(list, plain); });
        int plainClean = ForEachDefinitionPass(text.data(), text.size(), 0, [&](Node* list) { plain = referenceMerge(list, plain); });
        ASSERT_EQ(describe(App().DefinitionRoot), describe(plain)) << round << ": " << text;
        ASSERT_EQ(fastClean, plainClean) << round << ": " << text;
        // Into a list of its own.
        Node* own = ReadGroupedList(text, 0);
        Node* ownPlain = nullptr;
        ForEachDefinitionPass(text.data(), text.size(), 0, [&](Node* list) { ownPlain = referenceMerge(list, ownPlain); });
        ASSERT_EQ(describe(own), describe(ownPlain)) << round << ": " << text;
        ReleaseChain(own);
        ReleaseChain(ownPlain);
        ReleaseChain(plain);
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    }
}

TEST_F(MergeTest, BlocksJoinTheStoredAtomsOfAMoleInsteadOfHidingThem) {
    test::ScratchDir dir("merge");
    std::filesystem::create_directories(dir / "data");
    Node* tree = MergeIntoTree(listOf("a { n = 1 }\n a { n = 2 }\n"), nullptr);
    ASSERT_EQ(SaveTree(nullptr, tree), 1);
    ASSERT_EQ(static_cast<Mole*>(tree)->atoms, nullptr);  // now only in its store file
    // The Mole's Atoms pointer is null here although two blocks are stored. Taking null for an
    // empty Mole would lose n=1 and n=2 from the result.
    tree = MergeIntoTree(listOf("a { n = 3 }\n"), tree);
    EXPECT_EQ(describe(tree), "a[n=1|n=2|n=3]");
    ReleaseChain(tree);
}

}  // namespace
}  // namespace taskora
