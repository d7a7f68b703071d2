/*
 * Pins the results of the text helpers at their edges: null pointers, empty texts, and lengths
 * around 32,000. Most tests walk a table of inputs and expected results, then check by hand the
 * cases that don't fit its columns. Length, copy, append and compare each stop at a slightly
 * different count, so the long inputs are sized to land on either side of one helper's limit. The
 * folding tests write their letters in UTF-8 and pass them through L1 first, because the fold
 * table is indexed by single Latin-1 bytes.
 */
#include "core/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "core/latin1.h"

namespace taskora {
namespace {

std::string repeat(char c, size_t n) { return std::string(n, c); }

// A result of 0 is ambiguous: null, empty and over-long texts all give it. 32,000 characters are
// still counted, 32,001 are not.
TEST(TextHelpers, LengthStopsAt32000) {
    struct Case {
        std::string text;
        uint32_t length;
    };
    const Case cases[] = {
        {"", 0}, {"abc", 3}, {repeat('x', 32000), 32000}, {repeat('x', 32001), 0}, {repeat('x', 40000), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TextLength(c.text.c_str()), c.length) << c.text.size();
    EXPECT_EQ(TextLength(nullptr), 0u);
}

// The copy may write 32,001 characters and a terminator, so a target for text of any length needs
// 32,002 bytes. A text cut there is already too long for TextLength, which gives 0 for it.
TEST(TextHelpers, CopyTerminatesAndStopsAfter32001Characters) {
    std::string target(40000, '#');
    TextCopy(target.data(), "abc");
    EXPECT_STREQ(target.c_str(), "abc");
    TextCopy(target.data(), nullptr);
    EXPECT_STREQ(target.c_str(), "");
    std::string longText = repeat('y', 35000);
    TextCopy(target.data(), longText.c_str());
    EXPECT_EQ(std::string(target.c_str()), repeat('y', 32001));

    // The bound includes the terminator: four bytes hold "abc" and its zero.
    char small[4];
    EXPECT_STREQ(TextCopyBounded(small, sizeof small, "abcdef"), "abc");
    EXPECT_STREQ(TextCopyBounded(small, sizeof small, nullptr), "");
}

TEST(TextHelpers, AppendEmptiesTheTargetWhenTheResultWouldReach32000) {
    struct Case {
        size_t have;
        size_t add;
        // False means the target ends up empty, not cut short or left as it was.
        bool kept;
    };
    // The sum decides: 31998 + 1 = 31999 is kept, 31999 + 1 = 32000 is not. A target already at
    // 32,000 is emptied even when nothing is added.
    const Case cases[] = {
        {0, 0, true}, {3, 4, true}, {31998, 1, true}, {31999, 1, false}, {32000, 0, false},
        {20000, 20000, false}, {32001, 0, false}, {0, 31999, true},
    };
    for (const Case& c : cases) {
        std::string target(40000, 0);
        std::string have = repeat('a', c.have), add = repeat('b', c.add);
        std::copy(have.begin(), have.end(), target.begin());
        TextAppend(target.data(), add.c_str());
        EXPECT_EQ(std::string(target.c_str()), c.kept ? have + add : "") << c.have << " + " << c.add;
    }
    char target[8] = "ab";
    EXPECT_STREQ(TextAppend(target, nullptr), "ab");
}

TEST(TextHelpers, EqualAndEqualPrefix) {
    struct Case {
        const char* a;
        const char* b;
        int equal;
    };
    const Case equal[] = {
        {nullptr, "", 1}, {"", nullptr, 1}, {nullptr, nullptr, 1}, {"a", nullptr, 0}, {nullptr, "a", 0},
        {"abc", "abc", 1}, {"abc", "abd", 0}, {"nimi", "Nimi", 0}, {"ab", "abc", 0},
    };
    for (const Case& c : equal) EXPECT_EQ(TextEqual(c.a, c.b), c.equal) << (c.a ? c.a : "null") << "/" << (c.b ? c.b : "null");
    // The texts differ only in their 32,000th character, which is not compared. Dropping one
    // leading character moves the difference to the 31,999th, where it counts.
    std::string a = repeat('x', 31999) + "A", b = repeat('x', 31999) + "B";
    EXPECT_EQ(TextEqual(a.c_str(), b.c_str()), 1);
    EXPECT_EQ(TextEqual(a.substr(1).c_str(), b.substr(1).c_str()), 0);

    struct PrefixCase {
        const char* a;
        const char* b;
        uint32_t n;
        int equal;
    };
    // A count of 32,000 yields equal even for "abc" and "xyz". With smaller counts the comparison
    // ends at a shared terminator, so "ab" equals "ab" for 10.
    const PrefixCase prefix[] = {
        {"abc", "abd", 2, 1}, {"abc", "abd", 3, 0}, {"abc", "abd", 0, 1}, {"abc", "xyz", 32000, 1},
        {"ab", "ab", 10, 1},  {"ab", "abc", 10, 0}, {nullptr, nullptr, 3, 1}, {nullptr, "", 3, 1},
        {nullptr, "a", 3, 0}, {"", nullptr, 3, 1},  {"a", nullptr, 3, 0},
    };
    for (const PrefixCase& c : prefix)
        EXPECT_EQ(TextEqualPrefix(c.a, c.b, c.n), c.equal)
            << (c.a ? c.a : "null") << "/" << (c.b ? c.b : "null") << "/" << c.n;
}

TEST(TextHelpers, FoldTableMapsLettersToPlainCapitals) {
    struct Case {
        const char* utf8;
        char folded;
    };
    const Case cases[] = {
        {"a", 'A'}, {"z", 'Z'}, {"W", 'V'}, {"w", 'V'}, {"Q", 'O'}, {"q", 'O'}, {"5", '5'}, {" ", ' '},
        {"-", ' '}, {"\t", ' '}, {"À", 'A'}, {"Æ", 'A'}, {"æ", 'A'}, {"ä", 'A'}, {"Ç", 'C'}, {"ç", 'C'},
        {"È", 'E'}, {"ë", 'E'}, {"Ì", 'I'}, {"ï", 'I'}, {"Ð", 'D'}, {"ð", 'D'}, {"Ñ", 'N'}, {"ñ", 'N'},
        {"Ò", 'O'}, {"ö", 'O'}, {"Ø", 'O'}, {"ø", 'O'}, {"Ù", 'U'}, {"ü", 'U'}, {"Ý", 'Y'}, {"ý", 'Y'},
        {"ÿ", 'Y'}, {"×", ' '}, {"÷", ' '}, {"ß", ' '}, {"þ", ' '}, {"©", ' '},
    };
    for (const Case& c : cases) {
        std::string l1 = L1(c.utf8);
        ASSERT_EQ(l1.size(), 1u) << c.utf8;
        // Without the cast, a Latin-1 letter such as 0xE4 would be a negative index where char is
        // signed.
        EXPECT_EQ(FoldTable[static_cast<unsigned char>(l1[0])], static_cast<unsigned char>(c.folded)) << c.utf8;
    }
    EXPECT_EQ(FoldTable[0], ' ');
}

TEST(TextHelpers, FoldedMatch) {
    struct Case {
        const char* a;  // UTF-8, converted to Latin-1
        const char* b;
        int match;
    };
    // The shorter text decides, so a prefix matches, and a blank on one side is no mismatch.
    const Case cases[] = {
        {"Ärrä-1", "ARRA 1", 1}, {"abc", "ab", 1}, {"ab", "abc", 1}, {"ab", "ac", 0}, {"Waasa", "Vaasa", 1},
        {"Qvist", "ovist", 1},   {"a b", "ab", 1}, {"  ", "x", 1},  {"Åke", "AKE", 1}, {"Ö1", "O2", 0},
        {"", "abc", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FoldedMatch(L1(c.a).c_str(), L1(c.b).c_str()), c.match) << c.a << " / " << c.b;
    EXPECT_EQ(FoldedMatch(nullptr, nullptr), 1);
    EXPECT_EQ(FoldedMatch(nullptr, ""), 1);
    // Null is stricter than an empty first text, which matches "abc" above.
    EXPECT_EQ(FoldedMatch(nullptr, "a"), 0);
    EXPECT_EQ(FoldedMatch("", nullptr), 1);
    EXPECT_EQ(FoldedMatch("a", nullptr), 0);
    std::string x = repeat('x', 32000) + "1", y = repeat('X', 32000) + "2";
    EXPECT_EQ(FoldedMatch(x.c_str(), y.c_str()), 1);  // 32,000 agreeing characters are enough
}

TEST(TextHelpers, StoredTextSizeKeepsATerminatorAndFourByteSteps) {
    struct Case {
        uint32_t length;
        uint32_t size;
    };
    // Length plus terminator, rounded up to four: 3 + 1 stays 4, while 4 + 1 becomes 8.
    const Case cases[] = {{0, 4}, {1, 4}, {3, 4}, {4, 8}, {7, 8}, {8, 12}, {32000, 32004}};
    for (const Case& c : cases) EXPECT_EQ(StoredTextSize(c.length), c.size) << c.length;
    EXPECT_EQ(StoredTextSizeOf("abc"), 4u);
    EXPECT_EQ(StoredTextSizeOf("abcd"), 8u);
    EXPECT_EQ(StoredTextSizeOf(nullptr), 4u);
}

}  // namespace
}  // namespace taskora
