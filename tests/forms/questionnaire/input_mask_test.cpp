/*
 * Types keys one at a time into masked text buffers and checks the text and the moment a mask
 * counts as complete. The helpers turn a string of characters into key labels and feed them to
 * ApplyMaskKey, which edits the buffer in place and returns whether that key completed it. The
 * tables cover the identity code with its computed check character, the two date masks, the plain
 * number and buffers that do not fit their mask.
 */
#include "forms/questionnaire/input_mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace taskora {
namespace {

struct Typed {
    std::string buffer;
    std::vector<bool> complete;  // after each key
};

Typed type(InputMask mask, const std::vector<std::string>& keys, std::string buffer = "") {
    // With no buffer given, typing starts from the mask's empty form, as in a field nobody has
    // touched.
    Typed t{buffer.empty() ? EmptyForm(mask) : buffer, {}};
    for (const std::string& key : keys) t.complete.push_back(ApplyMaskKey(mask, t.buffer, key.c_str()));
    return t;
}

std::vector<std::string> keysOf(const std::string& characters) {
    std::vector<std::string> keys;
    // The erase key is passed by its whole label, as the keypad names it; other characters are
    // one-character keys.
    for (char c : characters) keys.push_back(c == '#' ? "# Pyyhi" : std::string(1, c));
    return keys;
}

TEST(InputMaskTest, MasksAreKnownByNameAndStartFromTheirEmptyForms) {
    struct Case {
        const char* muoto;
        InputMask mask;
        const char* empty;
    } cases[] = {
        {"sosiaaliturvatunnus", InputMask::kIdentityCode, "______-____"},
        {"datevali", InputMask::kDateRange, "__/__/__-__/__/__"},
        {"daymonth", InputMask::kDayMonth, "__/__"},
        {"lukuarvo", InputMask::kNumber, "          "},
        {"puhelin", InputMask::kNone, ""},
        {nullptr, InputMask::kNone, ""},
    };
    // An unknown name and a null one both give kNone, whose empty form has no places at all.
    for (const Case& c : cases) {
        EXPECT_EQ(MaskOf(c.muoto), c.mask) << (c.muoto ? c.muoto : "(none)");
        EXPECT_EQ(EmptyForm(c.mask), c.empty);
    }
}

TEST(InputMaskTest, TheIdentityCodeTakesNineDigitsAndComputesItsCheckCharacter) {
    struct Case {
        const char* why;
        const char* keys;
        const char* buffer;
        std::vector<bool> complete;  // after each key
    } cases[] = {
        {"nine digits fill both sides of the dash and the check character", "131052308", "131052-308T",
         {0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"the check character of 0 is 0", "000000000", "000000-0000", {0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"index 30 of the check characters is Y", "000000030", "000000-030Y", {0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"eight digits are not complete", "13105230", "131052-30__", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"a full code ignores further digits", "1310523081", "131052-308T", {0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"# blanks the last digit and its check character", "131052308#", "131052-30__", {0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"a digit typed again recomputes the check character", "131052308#9", "131052-309U",
         {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1}},
        {"# walks back over the dash", "1310523#", "131052-____", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"# on an empty code changes nothing", "#", "______-____", {0}},
        {"letters and signs are no digits of the code", "13a1052+308", "131052-308T", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        const Typed t = type(InputMask::kIdentityCode, keysOf(c.keys));
        EXPECT_EQ(t.buffer, c.buffer) << c.why;
        // Completion is reported by the key that causes it and is not a lasting state: in
        // 1310523081 the ninth key gives 1 and the ignored tenth gives 0. Comparing the vectors
        // also checks that erasing reports 0 and that the next ninth digit reports 1 again.
        EXPECT_EQ(t.complete, c.complete) << c.why;
    }
}

TEST(InputMaskTest, CheckCharactersFollowTheNumberModuloThirtyOne) {
    struct Case {
        const char* digits;
        char check;
    } cases[] = {{"131052308", 'T'}, {"010101123", 'N'}, {"311299999", 'E'}, {"12345678", 0}, {"12345678x", 0}};
    // 131052308 is 31 times 4227493 plus 25, and remainder 25 gives T; 010101123 leaves 21, which
    // gives N. Eight digits, or a ninth character that is not a digit, give the zero character
    // instead.
    for (const Case& c : cases) EXPECT_EQ(IdentityCheckCharacter(c.digits), c.check) << c.digits;
}

TEST(InputMaskTest, DateMasksFillTheirPlacesAndEraseBackOverTheSeparators) {
    struct Case {
        InputMask mask;
        const char* keys;
        const char* buffer;
        // Index of the one key that completes the mask, or -1 if none does: in 0105 the fourth key
        // does, so 3.
        int completeAt;
    } cases[] = {
        {InputMask::kDayMonth, "0105", "01/05", 3},
        {InputMask::kDayMonth, "0105#", "01/0_", 3},
        {InputMask::kDayMonth, "01#", "0_/__", -1},
        {InputMask::kDayMonth, "010#", "01/__", -1},
        {InputMask::kDayMonth, "010599", "01/05", 3},
        {InputMask::kDateRange, "010195310195", "01/01/95-31/01/95", 11},
        {InputMask::kDateRange, "010195#", "01/01/9_-__/__/__", -1},
        {InputMask::kDateRange, "0101953#", "01/01/95-__/__/__", -1},
    };
    // Erasing removes the last digit and leaves the separators standing: 010# goes from 01/0_ to
    // 01/__, and 0101953# loses only the 3 after the dash. Digits beyond the last place are
    // dropped, as the 99 of 010599.
    for (const Case& c : cases) {
        const Typed t = type(c.mask, keysOf(c.keys));
        EXPECT_EQ(t.buffer, c.buffer) << c.keys;
        for (size_t i = 0; i < t.complete.size(); ++i)
            EXPECT_EQ(t.complete[i], static_cast<int>(i) == c.completeAt) << c.keys << " key " << i;
    }
}

TEST(InputMaskTest, ANumberFillsItsTenBlanksAndIsNeverComplete) {
    struct Case {
        const char* keys;
        const char* buffer;
    } cases[] = {
        {"12.5", "12.5      "},
        {"12.5#", "12.       "},
        {"12345678901", "1234567890"},
        {"#", "          "},
    };
    for (const Case& c : cases) {
        const Typed t = type(InputMask::kNumber, keysOf(c.keys));
        EXPECT_EQ(t.buffer, c.buffer) << c.keys;
        // Even the tenth character of 12345678901, which fills the last blank, reports false; the
        // eleventh is dropped.
        for (bool complete : t.complete) EXPECT_FALSE(complete) << c.keys;
    }
}

TEST(InputMaskTest, ABufferNotOfTheMasksFormStartsOverAndNeverGrowsPastIt) {
    // The buffers fail in different ways: text that is too long, the right length with + where the
    // dash belongs, a form with one part too many, and nothing at all. In each case the key lands
    // in the first place of a fresh form.
    struct Case {
        InputMask mask;
        const char* buffer;  // what a definition file left in the area
        const char* key;
        const char* expected;
    } cases[] = {
        {InputMask::kIdentityCode, "Henkilötunnus tähän, kiitos", "1", "1_____-____"},
        {InputMask::kIdentityCode, "123456+789A", "1", "1_____-____"},
        {InputMask::kDayMonth, "__/__/__", "3", "3_/__"},
        {InputMask::kNumber, "", "7", "7         "},
    };
    for (const Case& c : cases) {
        std::string buffer = c.buffer;
        ApplyMaskKey(c.mask, buffer, c.key);
        EXPECT_EQ(buffer, c.expected) << c.buffer;
        EXPECT_EQ(buffer.size(), EmptyForm(c.mask).size());
    }
    std::string untouched = "x";
    // Without a mask the key is not applied: the buffer stays as it was and nothing is complete.
    EXPECT_FALSE(ApplyMaskKey(InputMask::kNone, untouched, "1"));
    EXPECT_EQ(untouched, "x");
}

}  // namespace
}  // namespace taskora
