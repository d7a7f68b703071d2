/*
 * Checks how a questionnaire text becomes what is drawn: ScreenText replaces @@@ names and
 * collapses blanks, WrapLines cuts a text to a width, and PlaceWrappedText gives each line a point
 * inside an area. The wrapping tests pass their own measuring function, so the expected breaks and
 * pixels follow from character counts and need no font.
 */
#include "forms/questionnaire/screen_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/latin1.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

// Every character ten pixels wide.
int tenEach(const std::string& text) { return static_cast<int>(text.size()) * 10; }

class ScreenTextTest : public ShellTest {};

TEST_F(ScreenTextTest, ConstantTextsAndTheBlankRule) {
    // The stored value of ohje has a double blank and a tab, so blanks must collapse in a
    // looked-up text too. ohje2 is not defined: it must not match ohje by its beginning, and is
    // shown as it stands.
    loadText("vakioteksti {\n @@@ohje = \"Valitse  yksi\tvaihtoehto\"\n @@@tyhjä = \"\"\n}\n");
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"@@@ohje", "Valitse yksi vaihtoehto"},
        {"@@@puuttuu", "@@@puuttuu"},
        {"@@@ohje2", "@@@ohje2"},
        {"Kaksi  välilyöntiä\r\nja rivinvaihto", "Kaksi välilyöntiä ja rivinvaihto"},
        {"  alussa", " alussa"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ToUtf8(ScreenText(L1(c.text).c_str())), c.shown) << c.text;
    EXPECT_EQ(ScreenText(nullptr), "");
}

TEST(WrappedTextTest, LinesBreakBeforeTheLastBlankThatFits) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"aaa bbb ccc", 110, {"aaa bbb ccc"}},
        {"aaa bbb ccc", 80, {"aaa bbb", "ccc"}},
        {"aaa bbb ccc", 70, {"aaa bbb", "ccc"}},
        {"aaa bbb ccc", 60, {"aaa", "bbb", "ccc"}},
        {"   aaa", 60, {"aaa"}},
        {"abcdefgh", 30, {"abc", "def", "gh"}},
        {"ab cdefgh", 30, {"ab", "cde", "fgh"}},
        {"abc", 5, {"a", "b", "c"}},
        {"", 50, {}},
        {"     ", 50, {}},
    };
    // At width 60 six characters fit, "aaa bb", and the line goes back to the blank after "aaa";
    // at 70 "aaa bbb" fits exactly and stays whole. Width 5 is less than one character, yet a line
    // still takes one, so the wrapping moves on.
    for (const Case& c : cases) EXPECT_EQ(WrapLines(c.text, c.width, &tenEach), c.lines) << c.text << " in " << c.width;
}

TEST(WrappedTextTest, OneLineIsCentredBothWaysAndLongerTextsGoDownFromTheTop) {
    const Rect area{100, 200, 200, 240};  // 100 wide, 40 high
    const auto oneLine = PlaceWrappedText("abcd", area, 10, &tenEach);
    ASSERT_EQ(oneLine.size(), 1u);
    // 40 of 100 pixels used leaves 30 on the left, and 10 of 40 leaves 15 above: 100 + 30 and 200
    // + 15.
    EXPECT_EQ(oneLine[0].at, (Point{130, 215}));

    // Lines of 10 pixels in 40: the fifth would end outside and is not drawn.
    const auto lines = PlaceWrappedText("aa bbbbbb c dddd eeeeeeeee ff", area, 10, &tenEach);
    std::vector<std::string> texts;
    for (const PlacedLine& l : lines) texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"aa bbbbbb", "c dddd", "eeeeeeeee", "ff"}));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].at, (Point{105, 200}));
    // "ff" is 20 wide, so (100 - 20) / 2 = 40 is added to the left edge; three lines above it give
    // 200 + 30.
    EXPECT_EQ(lines[3].at, (Point{140, 230}));
    // Three lines end at 30; a fourth would end at 40, below the bottom at 35.
    const auto clipped = PlaceWrappedText("a b c d e f", {0, 0, 10, 35}, 10, &tenEach);
    EXPECT_EQ(clipped.size(), 3u);
}

TEST(WrappedTextTest, ATextOfAnyLengthStaysInsideItsArea) {
    const std::string longText(32000, 'x');
    const Rect area{0, 0, 95, 100};
    const auto lines = PlaceWrappedText(longText, area, 10, &tenEach);
    // Nine characters fit in 95 pixels, so the text wraps into thousands of lines, of which 100 /
    // 10 are placed.
    EXPECT_EQ(lines.size(), 10u);
    for (const PlacedLine& l : lines) {
        EXPECT_LE(tenEach(l.text), 95);
        EXPECT_GE(l.at.x, area.left);
        EXPECT_LE(l.at.y + 10, area.bottom);
    }
}

}  // namespace
}  // namespace taskora
