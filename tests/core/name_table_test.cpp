#include "core/name_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>
#include <string>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/memory_manager.h"
#include "core/node.h"

namespace taskora {
namespace {

class NameTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMemoryManagerForTests();
        ResetAppContext();
    }
    void TearDown() override {
        ResetNameTableForTests();
        ResetAppContext();
        ResetMemoryManagerForTests();
    }
};

TEST_F(NameTableTest, NumbersFollowFirstAppearance) {
    EXPECT_EQ(Intern("sovellus"), 1u);
    EXPECT_EQ(Intern("dispositio"), 2u);
    EXPECT_EQ(Intern("sovellus"), 1u);
    EXPECT_EQ(NameEntryOf(1)->useCount, 1u);
    EXPECT_EQ(NameEntryOf(2)->useCount, 0u);
    EXPECT_EQ(NameCount(), 2u);

    // Case and trailing blanks make different names.
    struct Case {
        const char* name;
        NameId number;
    };
    const Case cases[] = {{"nimi", 3}, {"Nimi", 4}, {"nimi ", 5}, {"nimi", 3}, {"", 6}, {"dispositio", 2}};
    for (const Case& c : cases) EXPECT_EQ(Intern(c.name), c.number) << '"' << c.name << '"';
    EXPECT_EQ(Intern(L1("henkilötunnus").c_str()), 7u);
    EXPECT_STREQ(NameOf(7), L1("henkilötunnus").c_str());
}

TEST_F(NameTableTest, TheTableIsAListOfEntriesInOrder) {
    const char* names[] = {"teksti", "x", "y", "leveys", "korkeus"};
    for (const char* n : names) Intern(n);
    NameId expected = 1;
    for (Node* n = App().NameTableHead; n; n = n->next, ++expected) {
        NameEntry* e = NodeAs<NameEntry>(n);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->number, expected);
        EXPECT_STREQ(e->text, names[expected - 1]);
        EXPECT_EQ(e->length, int16_t(std::string(names[expected - 1]).size()));
        EXPECT_EQ(e->owned, 1);
        EXPECT_EQ(NameOf(expected), e->text);  // the entry's own text, not a copy
        EXPECT_EQ(BlockTag(e), kTagNameEntry);
        EXPECT_EQ(BlockTag(e->text), kTagNameText);
    }
    EXPECT_EQ(expected, 6u);
}

TEST_F(NameTableTest, UnknownNumbersHaveNoName) {
    EXPECT_EQ(NameOf(0), nullptr);
    EXPECT_EQ(NameOf(1), nullptr);
    Intern("a");
    EXPECT_EQ(NameOf(0), nullptr);
    EXPECT_EQ(NameOf(2), nullptr);
    EXPECT_EQ(NameOf(0xFFFFFFFF), nullptr);
    EXPECT_EQ(Intern(nullptr), 0u);
    EXPECT_EQ(NameCount(), 1u);
}

TEST_F(NameTableTest, AFailedEntryLeavesTheTableAsItWas) {
    Intern("a");
    for (int failAt : {1, 2}) {  // the entry's record, then its text
        SetAllocationFailureCountdown(failAt);
        EXPECT_EQ(Intern("b"), 0u) << failAt;
        SetAllocationFailureCountdown(0);
        EXPECT_EQ(NameCount(), 1u);
        EXPECT_EQ(App().NameTableHead->next, nullptr);
    }
    EXPECT_EQ(Intern("b"), 2u);  // no number was skipped
}

TEST_F(NameTableTest, FollowsTheHeadWhenTheContextIsCleared) {
    Intern("a");
    Intern("b");
    NameEntry* old = App().NameTableHead;
    ResetAppContext();  // a fresh start: the table is empty again
    EXPECT_EQ(NameOf(1), nullptr);
    EXPECT_EQ(Intern("b"), 1u);
    ReleaseChain(old);
}

TEST_F(NameTableTest, ManyNamesKeepTheirNumbers) {
    const int count = 100000;
    for (int i = 0; i < count; ++i) ASSERT_EQ(Intern(("name" + std::to_string(i)).c_str()), NameId(i + 1));
    for (int i = count - 1; i >= 0; i -= 997) {
        std::string name = "name" + std::to_string(i);
        EXPECT_EQ(Intern(name.c_str()), NameId(i + 1));
        EXPECT_EQ(std::string(NameOf(i + 1)), name);
    }
    EXPECT_EQ(NameCount(), NameId(count));
}

// Names are hashed and compared a word at a time: names that differ in one byte at any
// place, of every length a word read can end in, and names given by length inside a longer
// text must each keep their own number, the one a plain map of texts gives.
TEST_F(NameTableTest, NamesThatDifferInOneByteAnywhereAreDistinct) {
    std::map<std::string, NameId> plain;
    auto expectNumber = [&](const std::string& name) {
        auto [it, fresh] = plain.emplace(name, NameId(plain.size() + 1));
        std::string longer = name + "tail that is not part of the name";
        EXPECT_EQ(Intern(longer.data(), name.size()), it->second) << name;
        EXPECT_EQ(Intern(name.c_str()), it->second) << name;
    };
    for (size_t length = 1; length <= 20; ++length) {
        std::string base(length, 'a');
        expectNumber(base);
        for (size_t at = 0; at < length; ++at)
            for (char c : {'b', '\xe4', ' '}) {
                std::string name = base;
                name[at] = c;
                expectNumber(name);
            }
    }
    EXPECT_EQ(NameCount(), NameId(plain.size()));
    for (const auto& [name, number] : plain) EXPECT_EQ(std::string(NameOf(number)), name);
}

// The cache in front of Intern against Intern itself on the same names: short and long
// ones, ones that agree in their first eight bytes or differ only in length, many enough
// to meet in the cache's slots, and a failed entry. Numbers and use counts must agree.
TEST_F(NameTableTest, TheInternCacheGivesWhatInternGives) {
    std::mt19937 random(19391130);
    std::vector<std::string> names = {"a", "ab", "abc", "abcdefg", "abcdefgh", "abcdefghi", "abcdefghj",
                                      "abcdefgh ", "kentta", "kentt\xe4", "nimi", "Nimi", "nimi "};
    for (int i = 0; i < 300; ++i) {
        std::string n(1 + random() % 30, 'x');
        for (char& c : n) c = char('a' + random() % 3);
        names.push_back(n);
    }
    std::vector<size_t> picks;
    for (int i = 0; i < 20000; ++i) picks.push_back(random() % 40 ? random() % 16 : random() % names.size());
    auto run = [&](bool cached) {
        ResetNameTableForTests();
        std::vector<NameId> numbers;
        InternCache cache;
        for (size_t step = 0; step < picks.size(); ++step) {
            const std::string& n = names[picks[step]];
            // Now and then memory runs out for a new entry: 0, and the next try enters it.
            if (step % 997 == 0) SetAllocationFailureCountdown(1, false);
            // The name as it lies in a text, with more characters after it.
            std::string text = n + "=x";
            numbers.push_back(cached ? cache.intern(text.data(), n.size()) : Intern(text.data(), n.size()));
            SetAllocationFailureCountdown(0);
        }
        std::vector<uint32_t> counts;
        for (NameId id = 1; id <= NameCount(); ++id) counts.push_back(NameEntryOf(id)->useCount);
        return std::pair{numbers, counts};
    };
    auto plain = run(false);
    auto cached = run(true);
    EXPECT_EQ(cached.first, plain.first);
    EXPECT_EQ(cached.second, plain.second);
    EXPECT_NE(std::count(plain.first.begin(), plain.first.end(), 0u), 0);
}

}  // namespace
}  // namespace taskora
