#include "core/scrambler.h"

#include <gtest/gtest.h>

#include <string>

namespace taskora {
namespace {

std::string scrambled(std::string text, uint32_t position, const char* keyText) {
    Scrambler(text.data(), uint32_t(text.size()), position, keyText);
    return text;
}

class ScramblerTest : public ::testing::Test {
protected:
    void TearDown() override { ResetScramblerKeys(); }
};

// Installations scrambled with the built-in keys must keep reading back: these bytes pin them.
TEST_F(ScramblerTest, KnownVectors) {
    struct Case {
        const char* key1;
        const char* key2;
        const char* key3;
        uint32_t position;
        const char* keyText;
        std::string plain;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 0, "viron", "sovellus {\r\n",
         "\x60\x7f\x35\x2b\x78\x4d\x20\x23\x2b\x4c\x5f\x20"},
        {nullptr, nullptr, nullptr, 1000, "viron", "sovellus {\r\n",
         "\x2d\x75\x49\x41\x06\x4e\x71\x13\x5f\x64\x7b\x49"},
        // One-character keys: every byte meets 'a' ^ 'b' ^ 'c' ^ 'd' = 4.
        {"a", "b", "c", 77, "d", "hello", "lahhk"},
        // Keys are taken at P mod their length: at P = 3 key "ab" gives 'b', "xyz" gives 'x'.
        {"ab", "xyz", "k", 3, nullptr, std::string(1, '\0'), std::string(1, char('b' ^ 'x' ^ 'k'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        SetScramblerKeys(c.key1, c.key2, c.key3);
        EXPECT_EQ(scrambled(c.plain, c.position, c.keyText), c.expected);
        EXPECT_EQ(scrambled(c.expected, c.position, c.keyText), c.plain);
    }
}

TEST_F(ScramblerTest, ResultDependsOnlyOnTheFileOffset) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += char(i * 31 + 7);
    for (const char* keyText : {"viron", "abcd", "", static_cast<const char*>(nullptr)}) {
        std::string whole = scrambled(text, 0, keyText);
        EXPECT_NE(whole, text);
        // Scrambled piece by piece at their offsets, in pieces of uneven sizes.
        std::string pieces;
        for (uint32_t at = 0; at < text.size();) {
            uint32_t size = std::min<uint32_t>(uint32_t(text.size()) - at, 1 + at % 97);
            pieces += scrambled(text.substr(at, size), at, keyText);
            at += size;
        }
        EXPECT_EQ(pieces, whole);
        EXPECT_EQ(scrambled(whole, 0, keyText), text);
    }
}

TEST_F(ScramblerTest, KeysAreASettingWithTheBuiltInTextsAsDefaults) {
    const std::string text = "asiakas { nimi \"Virtanen\" }";
    std::string withDefaults = scrambled(text, 0, "viron");
    SetScramblerKeys("oma avain", "toinen", "kolmas");
    EXPECT_EQ(ScramblerKey(0), "oma avain");
    std::string withOwn = scrambled(text, 0, "viron");
    EXPECT_NE(withOwn, withDefaults);
    EXPECT_NE(scrambled(withDefaults, 0, "viron"), text);

    // Keys handed in as empty keep their defaults, so an unset profile entry changes nothing.
    SetScramblerKeys("", nullptr, "");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ScramblerKey(i), DefaultScramblerKey(i));
    EXPECT_EQ(scrambled(withDefaults, 0, "viron"), text);
}

}  // namespace
}  // namespace taskora
