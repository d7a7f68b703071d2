/*
 * Checks the read-only lookups over the definition tree: values and items by name, blocks by a
 * child's value, Moles by name, and a cursor that steps through a list. The tests parse a short
 * definition text and compare the lookup's answer as text, with "null" or "none" standing for a
 * null pointer. Input comes in two shapes: a raw list, whose blocks are still Atoms with children,
 * and the main tree, whose blocks are grouped into Moles. The fixture holds the list in m_list,
 * the tree hangs on the app context, and both are released after each test.
 */
#include "core/tree_queries.h"

#include <gtest/gtest.h>

#include <string>

#include "core/app_context.h"
#include "core/definition_reader.h"
#include "core/name_table.h"
#include "core/node.h"

namespace taskora {
namespace {

class TreeQueriesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAppContext(); }
    void TearDown() override {
        ReleaseChain(m_list);
        // Storing the result back keeps the context from pointing at released nodes. The name
        // table is reset last, once the nodes that carry its numbers are gone.
        App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
        ResetNameTableForTests();
    }

    // A raw list as the reader gives it (blocks not grouped).
    Node* list(const std::string& text) {
        // Nodes from an earlier call in the same test are dead after this, so a pointer into the
        // old list must not be kept across calls.
        ReleaseChain(m_list);
        m_list = ReadDefinitionTextList(text.data(), text.size(), 0);
        return m_list;
    }
    // The main tree, grouped into Moles.
    Node* tree(const std::string& text) {
        EXPECT_EQ(ReadDefinitionText(text.data(), text.size(), 0), 1) << text;
        return App().DefinitionRoot;
    }

    static std::string nameOf(Node* node) {
        if (!node) return "none";
        // Moles and Atoms keep their names in different structures, so the type must be tested
        // before the cast.
        NameId name = node->type == kTypeMole ? static_cast<Mole*>(node)->name : static_cast<Atom*>(node)->name;
        return NameOf(name);
    }
    // A std::string cannot be built from a null pointer, so a missing value becomes the word
    // "null" before it is compared.
    static std::string text(const char* value) { return value ? value : "null"; }

    Node* m_list = nullptr;
};

TEST_F(TreeQueriesTest, ValueOfStopsAtTheFirstBlockHoldingTheName) {
    struct Case {
        const char* text;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"s { nimi }\n s { nimi = \"B\" }\n", "nimi", "null"},        // no value: the search ends
        {"s { x = 1 }\n s { nimi = \"B\" }\n", "nimi", "B"},
        {"nimi = \"loose\"\n s { nimi = \"A\" }\n", "nimi", "A"},     // items of the list are passed over
        {"s { t { nimi = \"deep\" } }\n", "nimi", "null"},            // only direct children
        {"s { nimi = \"A\" nimi = \"B\", nimi = \"C\" }\n", "nimi", "B"},
        {"s { a = 1 }\n", "never read before", "null"},
    };
    for (const Case& c : cases) {
        Node* l = list(c.text);
        EXPECT_EQ(text(ValueOf(l, c.name)), c.expected) << c.text;
        // A missing item and an item without a value both end up as "null" here, which is what
        // ValueOf gives for either.
        Atom* item = ItemOf(l, c.name);
        EXPECT_EQ(item ? text(item->value) : "null", c.expected) << c.text;
        EXPECT_EQ(text(ValueOfNumber(l, Intern(c.name))), c.expected) << c.text;
    }
    EXPECT_EQ(ValueOf(nullptr, "nimi"), nullptr);
    EXPECT_EQ(ValueIn(list("s { a = 1, b = 2 }\n"), "b"), std::string("2"));
    // m_list is still the list read on the line before, because list() stores what it returns.
    EXPECT_EQ(ValueIn(m_list, "c"), nullptr);
}

TEST_F(TreeQueriesTest, EveryNameQueryInternsItsName) {
    list("s { a = 1 }\n");
    using Ask = bool (*)(Node*, const char*);
    // Lambdas without captures convert to plain function pointers, so lookups with different
    // return types fit one array of yes-or-no questions.
    const Ask asks[] = {
        [](Node* l, const char* n) { return ValueOf(l, n) != nullptr; },
        [](Node* l, const char* n) { return ValueIn(l, n) != nullptr; },
        [](Node* l, const char* n) { return ItemOf(l, n) != nullptr; },
        [](Node* l, const char* n) { return FindNamed(l, n) != nullptr; },
        [](Node* l, const char* n) {
            Node* cursor = l;
            // A null value can also mean an item without a value; the cursor tells the two apart,
            // as it is null once the list has run out.
            return NextValue(n, &cursor) != nullptr || cursor != nullptr;
        },
        [](Node* l, const char* n) { return FindBlockWithValue(l, n, "x") != nullptr; },
        [](Node* l, const char* n) { return FindBlockWithPrefix(nullptr, n, "") != nullptr; },
    };
    int number = 0;
    for (Ask ask : asks) {
        // Each question needs a name of its own: one already interned by the question before would
        // leave the count unchanged.
        std::string name = "kysytty " + std::to_string(++number);
        uint32_t before = NameCount();
        EXPECT_FALSE(ask(m_list, name.c_str())) << name;
        // Even a failed lookup adds one name, and the new name's number equals the new count. The
        // last question is put to a null list, so interning cannot depend on there being a node to
        // look at.
        EXPECT_EQ(NameCount(), before + 1) << name;
        EXPECT_EQ(Intern(name.c_str()), before + 1) << name;
    }
}

TEST_F(TreeQueriesTest, FindBlockTieBreaks) {
    Node* l = list(
        "sovellus { nimi = \"A\", running = \"NO\" }\n"
        "sovellus { nimi = \"B\", running = \"NO\", running = \"YES\" }\n"
        "sovellus { nimi = \"C\", running = \"YES\" }\n"
        "sovellus { nimi = \"D\", running }\n");
    struct Case {
        const char* key;
        const char* text;
        bool prefix;
        const char* expected;  // nimi of the block found
    };
    const Case cases[] = {
        {"running", "YES", false, "B"},   // the first child with a matching value counts
        {"running", "NO", false, "A"},
        {"running", "", false, "D"},      // a missing value equals the empty text
        {"running", "Y", false, "none"},
        {"running", "Y", true, "B"},
        {"running", "", true, "A"},       // the first block with the item at all
        {"nimi", "c", false, "none"},     // case matters
        {"puuttuu", "", true, "none"},
    };
    for (const Case& c : cases) {
        // Asking for "YES" gives B and not C, because B's second running item matches and B stands
        // earlier; asking for "NO" gives A for the same reason of order.
        Atom* block = c.prefix ? FindBlockWithPrefix(l, c.key, c.text) : FindBlockWithValue(l, c.key, c.text);
        EXPECT_EQ(block ? text(ValueIn(block, "nimi")) : "none", c.expected) << c.key << " " << c.text;
    }
}

TEST_F(TreeQueriesTest, FindDispositionByNamePrefix) {
    Node* t = tree(
        "sovellus { nimi = \"geo\" }\n"
        "dispositio { tekstikoko = \"6\" }\n"
        "dispositio { nimi = \"geodimet\", escape = \"none\" }\n"
        "dispositio { nimi = \"geo2\" }\n");
    struct Case {
        const char* name;
        const char* expected;
    };
    // "geo" is also the exact name of the sovellus block, which is no dispositio and is passed
    // over. The nameless dispositio does not match even the empty prefix, so "" gives geodimet.
    const Case cases[] = {{"geo", "geodimet"}, {"", "geodimet"}, {"geo2", "geo2"}, {"calc", "none"}};
    for (const Case& c : cases) {
        Atom* found = FindDisposition(t, c.name);
        EXPECT_EQ(found ? text(ValueIn(found, "nimi")) : "none", c.expected) << c.name;
    }
    EXPECT_EQ(FindDisposition(nullptr, "geo"), nullptr);
}

TEST_F(TreeQueriesTest, MolesAndNamedNodes) {
    Node* t = tree("x = 1\n a { n = 1 }\n b { n = 2 }\n a { n = 3 }\n");
    Mole* a = FindMole(Intern("a"), t);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(AtomsOf(a), a->atoms);
    EXPECT_EQ(AtomsOf(t), nullptr);  // an Atom is not a Mole
    EXPECT_EQ(FindMole(Intern("x"), t), nullptr);
    // For a group, FindNamed returns the Mole's first Atom and not the Mole.
    EXPECT_EQ(FindNamed(t, "a"), a->atoms);
    EXPECT_EQ(nameOf(FindNamed(t, "x")), "x");
    EXPECT_EQ(FindNamed(t, "n"), nullptr);

    // FindMoleIn searches an Atom's children, or the list that starts at any other node.
    Node* inner = list("p { q { r = 1 } s = 2 }\n");
    inner = MergeIntoTree(inner, nullptr);
    // The merged tree replaces the raw list as the chain that TearDown releases.
    m_list = inner;
    Atom* p = static_cast<Atom*>(AtomsOf(inner));
    EXPECT_EQ(nameOf(FindMoleIn(Intern("q"), p)), "q");
    // inner is the Mole p, so the search runs along p's own list and does not go down to q.
    EXPECT_EQ(FindMoleIn(Intern("q"), inner), nullptr);
    EXPECT_EQ(nameOf(FindMoleIn(Intern("b"), t->next)), "b");  // the list from the Mole a on
    EXPECT_EQ(FindMoleIn(Intern("b"), t), nullptr);             // x = 1 is an Atom: its children
}

TEST_F(TreeQueriesTest, NextValueWalksTheListItself) {
    Node* block = list("s { kohta = \"1\", muu = \"x\", kohta, t { kohta = \"deep\" } kohta = \"3\" }\n");
    Node* cursor = static_cast<Atom*>(block)->children;
    std::string seen;
    while (cursor) seen += text(NextValue("kohta", &cursor)) + ";";
    // The item without a value gives "null" while the cursor is still set, so the loop goes on.
    // After "3", the last item, the cursor must already be null, or one more "null;" would follow.
    EXPECT_EQ(seen, "1;null;3;");
    cursor = static_cast<Atom*>(block)->children;
    EXPECT_EQ(text(NextValue("puuttuu", &cursor)), "null");
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(NextValue("kohta", nullptr), nullptr);
}

}  // namespace
}  // namespace taskora
