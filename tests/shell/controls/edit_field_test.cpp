// The input field's logic without a window: characters and the NumLock comma, the limit,
// pastes, the scrolled layout, the value bar and the number check.
#include "shell/controls/edit_field.h"

#include <gtest/gtest.h>

#include <string>

namespace taskora {
namespace {

// Checks the field's rules on plain values, mostly as tables of cases in which each row names its
// input and the expected result. Text gets into an EditField through its constructor, which
// applies no limit, or through typeChar and paste, which filter characters and stop at
// kFieldTextLimit. The layout, the value bar and the number check are free functions called
// directly. fieldAt prepares a start state with keys alone: Home first, then one Right per
// character, so it does not depend on where the constructor leaves the caret.
EditField fieldAt(const std::string& text, size_t caret, bool hidden = false) {
    EditField f(text, hidden);
    f.applyKey(VK_HOME, false, false);
    for (size_t i = 0; i < caret; ++i) f.applyKey(VK_RIGHT, false, false);
    return f;
}

// A comma turns into a point only when the flag is set and the character just before the caret is
// a digit. In "12x" with the caret at 1 that character is '1', giving "1.2x"; in "x2" it is 'x',
// so the comma stays although a digit follows.
TEST(EditFieldTest, TypedCharactersAndTheNumLockComma) {
    struct Case {
        const char* what;
        const char* before;
        size_t caret;
        const char* typed;
        bool numLock;
        const char* after;
    } cases[] = {
        {"one, comma, five with NumLock", "", 0, "1,5", true, "1.5"},
        {"without the setting the comma stays", "", 0, "1,5", false, "1,5"},
        {"a comma typed first stays a comma", "", 0, ",5", true, ",5"},
        {"a comma after a letter stays", "", 0, "a,", true, "a,"},
        {"after a digit inside the text", "12x", 1, ",", true, "1.2x"},
        {"before a digit but not after one", "x2", 1, ",", true, "x,2"},
        {"control characters go nowhere", "ab", 2, "\t\r\n\x1b\x08", true, "ab"},
        {"Latin-1 letters above 127 are text", "", 0, "\xe4\xf6", false, "\xe4\xf6"},
        {"inserted at the caret", "ac", 1, "b", false, "abc"},
    };
    for (const Case& c : cases) {
        EditField f = fieldAt(c.before, c.caret);
        // Where char is signed, '\xe4' is negative; the cast hands typeChar 228 instead.
        for (const char* p = c.typed; *p; ++p) f.typeChar(static_cast<unsigned char>(*p), c.numLock);
        EXPECT_EQ(f.text(), c.after) << c.what;
    }
}

TEST(EditFieldTest, TheFieldHolds1023CharactersFromTypingAndPasting) {
    // One place is left, so the first character lands exactly on the limit and the next one is
    // refused.
    EditField f(std::string(kFieldTextLimit - 1, 'a'));
    EXPECT_EQ(f.typeChar('b', false), TypeResult::kInserted);
    EXPECT_EQ(f.text().size(), kFieldTextLimit);
    EXPECT_EQ(f.typeChar('c', false), TypeResult::kFull);
    EXPECT_EQ(f.text().size(), kFieldTextLimit);
    // The refused 'c' must not have replaced the last character either.
    EXPECT_EQ(f.text().back(), 'b');

    // A paste brings in what fits and says that the rest was refused.
    EditField g(std::string(kFieldTextLimit - 2, 'a'));
    // Two places are free for three characters: 'x' and 'y' go in from the front, 'z' is dropped.
    const PasteResult p = g.paste("xyz", false);
    EXPECT_EQ(p.inserted, 2u);
    EXPECT_TRUE(p.full);
    EXPECT_EQ(g.text().substr(g.text().size() - 2), "xy");

    // A longer text set by the program (a stored value) is kept whole; typing adds nothing.
    EditField h(std::string(2000, 'z'));
    EXPECT_EQ(h.text().size(), 2000u);
    // The length is already past the limit, so a check for equality with the limit would let this
    // character in.
    EXPECT_EQ(h.typeChar('q', false), TypeResult::kFull);
    EXPECT_EQ(h.text().size(), 2000u);
    EXPECT_EQ(h.applyKey(VK_BACK, false, false).kind, FieldAction::kChanged) << "it can still be shortened";
}

TEST(EditFieldTest, APasteGoesThroughTheCharacterRule) {
    EditField f("", false);
    // Nine characters go in and six stay: CR, LF and tab are dropped, and the comma follows '2'
    // and becomes a point. Dropped control characters do not count as a lack of room, so full
    // stays false.
    const PasteResult p = f.paste("12,5\r\n\tkg", true);
    EXPECT_EQ(f.text(), "12.5kg");
    EXPECT_EQ(p.inserted, 6u);
    EXPECT_FALSE(p.full);
    EXPECT_EQ(f.caret(), 6u);
    EditField empty;
    EXPECT_EQ(empty.paste("\r\n", true).inserted, 0u);
}

// Every character 10 pixels wide.
int tenEach(const std::string& s) { return static_cast<int>(s.size()) * 10; }

// The text scrolls only as far as needed to keep the caret strictly inside the width. With the
// caret at 30 and 100 pixels, starting at 20 would put it at 100, so the text starts at 21 and the
// caret is at 90. With no width the start stops at the caret itself.
TEST(EditFieldTest, TheLayoutScrollsSoThatTheCaretStaysInSight) {
    const std::string text = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters, 300 pixels
    struct Case {
        const char* what;
        size_t caret;
        int width;
        size_t first;
        const char* shown;
        int caretX;
    } cases[] = {
        {"caret at the end of a long text", 30, 100, 21, "vwxyz0123", 90},
        {"caret at the start", 0, 100, 0, "abcdefghij", 0},
        {"caret inside, already in sight from the start", 5, 100, 0, "abcdefghij", 50},
        {"caret just past the first screenful", 10, 100, 1, "bcdefghijk", 90},
        {"everything fits", 30, 400, 0, text.c_str(), 300},
        {"no room at all", 3, 0, 3, "", 0},
    };
    for (const Case& c : cases) {
        // The measuring function is passed in, so the layout needs no font or device here.
        const FieldLayout l = LayOutField(text, c.caret, c.width, tenEach);
        EXPECT_EQ(l.first, c.first) << c.what;
        EXPECT_EQ(l.shown, c.shown) << c.what;
        EXPECT_EQ(l.caretX, c.caretX) << c.what;
        EXPECT_LE(l.caretX, std::max(c.width, 0)) << c.what;
        // Positions count from the first character shown, not from the start of the text.
        for (size_t i = 0; i < l.x.size(); ++i) EXPECT_EQ(l.x[i], static_cast<int>(10 * i)) << c.what;
    }
    EXPECT_EQ(EditField("salasana", true).shownText(), "********");
}

// The bar is value over range times the 200 pixels: 25 of 0 to 100 gives 50. Values outside the
// range on either side fill the whole width in the other colour, and both ends count as inside.
// The whole text must be a finite number; a leading blank passes, a trailing one does not.
TEST(EditFieldTest, TheValueBarOverARange) {
    struct Case {
        const char* text;
        double minimum, maximum;
        bool bar;
        int width;
        Color color;
    } cases[] = {
        {"50", 0, 100, true, 100, kValueBarInside},
        {"150", 0, 100, true, 200, kValueBarOutside},
        {"abc", 0, 100, false, 0, 0},
        {"", 0, 100, false, 0, 0},
        {"0", 0, 100, true, 0, kValueBarInside},
        {"100", 0, 100, true, 200, kValueBarInside},
        {"-0.5", 0, 100, true, 200, kValueBarOutside},
        {" 25", 0, 100, true, 50, kValueBarInside},
        {"25 ", 0, 100, false, 0, 0},
        {"2.5e1", 0, 100, true, 50, kValueBarInside},
        {"50kg", 0, 100, false, 0, 0},
        {"1e999", 0, 100, false, 0, 0},
        {"50", 10, 10, false, 0, 0},   // no range
        {"50", 100, 0, false, 0, 0},   // upside down: no range either
    };
    for (const Case& c : cases) {
        const auto bar = ValueBarOf(c.text, c.minimum, c.maximum, 200);
        // The lines below dereference bar, so a mismatch has to end the test here.
        ASSERT_EQ(bar.has_value(), c.bar) << c.text;
        if (!c.bar) continue;
        EXPECT_EQ(bar->width, c.width) << c.text;
        EXPECT_EQ(bar->color, c.color) << c.text;
    }
}

// Equal limits switch the range off, so 7 passes with 5 and 5, but the text must still be a
// number. Reversed limits are a range that 50 fails.
TEST(EditFieldTest, TheNumberCheckAndReadingTheTextAsADate) {
    struct Case {
        const char* text;
        double minimum, maximum;
        bool passes;
    } cases[] = {
        {"50", 0, 100, true},  {"150", 0, 100, false}, {"abc", 0, 100, false},
        {"7", 5, 5, true},     {"-3e4", 0, 0, true},   {"abc", 0, 0, false},
        {"", 0, 0, false},     {"50", 100, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberCheck(c.text, c.minimum, c.maximum), c.passes) << c.text << " " << c.minimum << " " << c.maximum;

    DateRecord christmas;
    christmas.day = 24;
    christmas.month = 12;
    christmas.year = 1995;
    christmas.hours = 12;
    christmas.minutes = 30;
    // The time comes before the date in the text. Comparing with ValueOfDate keeps the test free
    // of how a date is stored as a value.
    EXPECT_EQ(FieldDate("12:30:00 24.12.1995"), ValueOfDate(christmas));
}

}  // namespace
}  // namespace taskora
