// The input field as a window: every key of its table through real key presses, its
// notifications, what it draws (scrolling, hidden text, the value bar), focus and caret,
// pastes and copies, the limit and the NumLock setting.
#include "shell/controls/my_edit_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/caret.h"
#include "platform/clipboard.h"
#include "platform/dc.h"
#include "platform/test_support.h"
#include "shell/shell_hooks.h"
#include "tests/shell/controls/control_fixture.h"

namespace taskora {
namespace {

// Shared helpers for the field tests. The fields sit on m_board, the parent that receives their
// messages, and notices() hands over what has arrived since it was last called. A test therefore
// empties it before the step it wants to measure.
class MyEditWindowTest : public ControlTest {
protected:
    // Places a field on the board and lets the queued messages run, so that a test starts with a
    // field that has settled. The result of place() is checked with EXPECT because gtest's ASSERT
    // macros can't be used in a function that returns a value.
    MyEditWindow* field(MyEditWindow* f, int width = 200, int height = 24) {
        EXPECT_EQ(f->place(m_board, 10, 10, width, height), 1);
        test::RunUntilIdle();
        return f;
    }
    MyEditWindow* plain(const std::string& text = "", int width = 200) { return field(new MyEditWindow(7, text), width); }
    // Puts the caret at index with the field's own keys.
    void caretTo(MyEditWindow* f, size_t index) {
        // Home comes first so that index counts from the start of the text wherever the caret was.
        // The closing notices() throws away what has gathered so far, which leaves the next key's
        // messages alone in the list.
        test::SendKey(f->hwnd(), VK_HOME);
        for (size_t i = 0; i < index; ++i) test::SendKey(f->hwnd(), VK_RIGHT);
        notices();
    }
    // Recording has to start before the window is invalidated, and UpdateWindow then paints at
    // once, so the returned recording holds this paint without running the message queue.
    const DrawRecording& repaint(MyEditWindow* f) {
        DrawRecording& r = test::StartRecording(f->hwnd());
        InvalidateRect(f->hwnd());
        UpdateWindow(f->hwnd());
        return r;
    }
    // The setting is a bare name without a value inside sovellus. It's loaded before the field is
    // made in the tests that need it.
    void numLockSetting() { loadText("sovellus {\n nimi = \"testi\"\n running = \"YES\"\n NumLock\n}\n"); }
};

// Lives outside the test so that the printScreen hook, a lambda without captures, can reach it.
// It's set back to zero before each key.
int g_screenPrints = 0;

// One field serves all rows. Each row starts again from "abc", walks the caret to its place, sends
// a single key and then compares text, caret, screen prints and the exact list of messages to the
// parent. Rows with an empty list matter as much as the others: Backspace at the start must not
// report a change.
TEST_F(MyEditWindowTest, EveryKeyOfTheFieldsTable) {
    // self: wParam is the field's own handle; otherwise the code given.
    struct Expect {
        uint32_t message;
        uintptr_t code;
        // The table is built before the field exists, so its handle can't be written into a row.
        // The flag asks the loop to compare wParam with the live handle instead of with code.
        bool self;
    };
    struct Case {
        const char* what;
        uint32_t key;
        unsigned modifiers;
        // Counts the characters before the caret, so for "abc" it runs from 0 to 3. Backspace at 2
        // takes the b and leaves "ac" with the caret at 1, while Delete at 1 takes the same b and
        // leaves the caret where it is.
        size_t caretBefore;
        const char* textAfter;
        size_t caretAfter;
        std::vector<Expect> sent;
        int screenPrints;
    } cases[] = {
        {"Backspace removes before the caret", VK_BACK, test::kNone, 2, "ac", 1, {{kFieldChanged, 0, true}}, 0},
        {"Backspace at the start", VK_BACK, test::kNone, 0, "abc", 0, {}, 0},
        {"Delete removes at the caret", VK_DELETE, test::kNone, 1, "ac", 1, {{kFieldChanged, 0, true}}, 0},
        {"Delete at the end", VK_DELETE, test::kNone, 3, "abc", 3, {}, 0},
        {"Left", VK_LEFT, test::kNone, 2, "abc", 1, {}, 0},
        {"Left at the start", VK_LEFT, test::kNone, 0, "abc", 0, {}, 0},
        {"Right", VK_RIGHT, test::kNone, 1, "abc", 2, {}, 0},
        {"Right at the end", VK_RIGHT, test::kNone, 3, "abc", 3, {}, 0},
        {"Home", VK_HOME, test::kNone, 2, "abc", 0, {}, 0},
        {"End", VK_END, test::kNone, 1, "abc", 3, {}, 0},
        {"Tab", VK_TAB, test::kNone, 1, "abc", 1, {{kFieldNext, 0, true}}, 0},
        {"Enter", VK_RETURN, test::kNone, 1, "abc", 1, {{kFieldNext, 0, true}}, 0},
        {"Shift+Tab", VK_TAB, test::kShift, 1, "abc", 1, {{kFieldPrevious, 0, true}}, 0},
        {"Shift+Enter", VK_RETURN, test::kShift, 1, "abc", 1, {{kFieldPrevious, 0, true}}, 0},
        {"Escape", VK_ESCAPE, test::kNone, 1, "abc", 1, {{kFieldKey, 103, false}}, 0},
        {"Up", VK_UP, test::kNone, 1, "abc", 1, {{kFieldKey, 38, false}}, 0},
        {"Down", VK_DOWN, test::kNone, 1, "abc", 1, {{kFieldKey, 40, false}}, 0},
        {"F1", VK_F1, test::kNone, 1, "abc", 1, {{kFieldKey, 105, false}}, 0},
        {"F5", VK_F5, test::kNone, 1, "abc", 1, {{kFieldKey, 15, false}}, 0},
        {"F12", VK_F12, test::kNone, 1, "abc", 1, {{kFieldKey, 102, false}}, 0},
        {"F7 prints the screen", VK_F7, test::kNone, 1, "abc", 1, {}, 1},
        {"Insert", VK_INSERT, test::kNone, 1, "abc", 1, {}, 0},
        {"Ctrl+X", 'X', test::kControl, 1, "abc", 1, {}, 0},
        {"F2", VK_F2, test::kNone, 1, "abc", 1, {}, 0},
        {"Page Down", VK_NEXT, test::kNone, 1, "abc", 1, {}, 0},
        {"a letter types", 'X', test::kNone, 1, "axbc", 2, {{kFieldChanged, 0, true}}, 0},
    };
    // Stands in for the real screen print, so that F7 can be pressed here and merely counted.
    ShellHooks().printScreen = [](WindowHandle) { ++g_screenPrints; };
    MyEditWindow* f = plain();
    for (const Case& c : cases) {
        // Undoes the previous row. The first one leaves "ac", and the second would fail without
        // this because it expects "abc".
        f->setText("abc");
        caretTo(f, c.caretBefore);
        g_screenPrints = 0;
        test::SendKey(f->hwnd(), c.key, c.modifiers);
        EXPECT_EQ(f->text(), c.textAfter) << c.what;
        EXPECT_EQ(f->field().caret(), c.caretAfter) << c.what;
        EXPECT_EQ(g_screenPrints, c.screenPrints) << c.what;
        const std::vector<Notice> sent = notices();
        // The sizes must agree before the loop below, which reads c.sent at the index of each
        // received message. ASSERT stops the test here instead of letting it read past the end of
        // the row's list.
        ASSERT_EQ(sent.size(), c.sent.size()) << c.what;
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].message, c.sent[i].message) << c.what;
            EXPECT_EQ(sent[i].wParam, c.sent[i].self ? f->hwnd() : c.sent[i].code) << c.what;
            EXPECT_EQ(sent[i].lParam, 0) << c.what;
        }
    }
}

// The rule looks at the character before the comma. For 1, comma, 5 that is the digit 1, so the
// text becomes "1.5". For a comma typed into an empty field there is no digit before it, and ",5"
// stays.
TEST_F(MyEditWindowTest, TheNumLockSettingTurnsACommaAfterADigitIntoAPoint) {
    struct Case {
        const char* what;
        bool setting;
        std::vector<uint32_t> keys;
        const char* text;
    } cases[] = {
        {"one, comma, five with the setting", true, {'1', VK_OEM_COMMA, '5'}, "1.5"},
        {"the keypad's comma the same", true, {VK_NUMPAD1, VK_DECIMAL, VK_NUMPAD5}, "1.5"},
        {"without the setting the comma stays", false, {'1', VK_OEM_COMMA, '5'}, "1,5"},
        {"a comma typed first stays a comma", true, {VK_OEM_COMMA, '5'}, ",5"},
    };
    for (const Case& c : cases) {
        // The first row uses the run that the fixture has already set up, and later rows ask for a
        // new one. The third row depends on this, since it expects no setting after two rows that
        // loaded it.
        if (&c != cases) nextRun();
        if (c.setting) numLockSetting();
        MyEditWindow* f = plain();
        for (uint32_t key : c.keys) test::SendKey(f->hwnd(), key);
        EXPECT_EQ(f->text(), c.text) << c.what;
        EXPECT_TRUE(log().find("NumLock") == std::string::npos) << "looking for the setting logs nothing";
    }
}

// The range is 0 to 100 and the client area is 200 pixels wide. 50 gives a green bar of 100
// pixels, 150 lies above the range and gives a red bar held to the full 200, and "abc" is no
// number and gives no bar.
TEST_F(MyEditWindowTest, TheValueBarIsMaskedOverTheText) {
    struct Case {
        const char* text;
        bool bar;
        int width;
        Color color;
    } cases[] = {{"50", true, 100, RGB(0, 255, 0)}, {"150", true, 200, RGB(255, 0, 0)}, {"abc", false, 0, 0}};
    for (const Case& c : cases) {
        // The outer size is 202 by 26 so that a border of one pixel on each side leaves a client
        // area of exactly 200 by 24, which keeps the bar widths round.
        auto* f = field(new MyEditWindow(3, c.text, 0.0, 100.0), 202, 26);
        const Rect client = GetClientRect(f->hwnd());
        ASSERT_EQ(client, (Rect{0, 0, 200, 24})) << "the border lies inside the field's rectangle";
        const DrawRecording& drawn = repaint(f);
        std::vector<DrawRecord> bars;
        // Other rectangles may be drawn in the same paint, so the bar is picked out by its raster
        // operation. R2_MASKPEN combines pen and screen with a bitwise AND: white under green
        // turns green, and black text stays black.
        for (const DrawRecord& r : drawn.ofKind(DrawRecord::Rectangle))
            if (r.rop == R2_MASKPEN) bars.push_back(r);
        ASSERT_EQ(bars.size(), c.bar ? 1u : 0u) << c.text;
        if (c.bar) {
            EXPECT_EQ(bars[0].rect, (Rect{0, 0, c.width, client.height()})) << c.text;
            EXPECT_EQ(bars[0].brush.color, c.color) << c.text;
        }
        // The bar's colour where there is no text, and the text still black on it.
        const Bitmap image = test::WindowImage(f->hwnd());
        // The field draws its text one character at a time, so the search is for the first
        // character and not for the whole value.
        const DrawRecord* first = drawn.findText(std::string(1, c.text[0]));
        ASSERT_NE(first, nullptr) << c.text;
        // One black pixel within the character's rectangle is enough to show that the bar didn't
        // paint over the text.
        bool blackInText = false;
        for (int y = first->rect.top; y < first->rect.bottom; ++y)
            for (int x = first->rect.left; x < first->rect.right; ++x) blackInText |= image.pixel(x, y) == kBlack;
        EXPECT_TRUE(blackInText) << c.text;
        // Samples near the bottom right corner, at (198, 22). A bar of 100 pixels doesn't reach
        // that far, so the point is coloured only when the bar is full.
        EXPECT_EQ(image.pixel(client.width() - 2, client.height() - 2), c.bar && c.width == 200 ? c.color : kWhite)
            << c.text;
        // Half the bar's width lies inside the bar: x is 50 for the first row and 100 for the
        // second. Without a bar it is 0, and the pixel there must be white.
        EXPECT_EQ(image.pixel(c.width / 2, client.height() - 2), c.bar ? c.color : kWhite) << c.text;
        // Every row puts its field in the same place, so the old one is removed before the next is
        // made.
        DestroyWindow(f->hwnd());
    }
}

// The field is only 80 pixels wide, so the text soon outgrows it. Characters go in one by one and
// the caret is checked after each, which catches a scroll that comes a character late.
TEST_F(MyEditWindowTest, ALongTextScrollsSoThatTheCaretStaysVisibleWhileTyping) {
    MyEditWindow* f = plain("", 80);
    SetFocus(f->hwnd());
    test::RunUntilIdle();
    const Rect client = GetClientRect(f->hwnd());
    const std::string typed = "Tampereen keskussairaala, fysiatrian poliklinikka";
    for (size_t i = 0; i < typed.size(); ++i) {
        test::SendChars(f->hwnd(), typed.substr(i, 1));
        test::RunUntilIdle();
        const CaretState caret = GetCaretState();
        ASSERT_EQ(caret.owner, f->hwnd());
        EXPECT_TRUE(caret.visible);
        EXPECT_GE(caret.rect.left, 0);
        EXPECT_LE(caret.rect.left, client.width()) << "after " << i + 1 << " characters";
        // The index of the first visible character plus the number shown must equal the number
        // typed. If ten are typed and the first three have scrolled away, seven must be showing.
        // Characters may disappear at the left but not at the right.
        EXPECT_EQ(f->lastLayout().first + f->lastLayout().shown.size(), i + 1) << "the last typed character shows";
    }
    EXPECT_GT(f->lastLayout().first, 0u);
    const DrawRecording& drawn = repaint(f);
    const std::vector<std::string> texts = drawn.texts();
    ASSERT_FALSE(texts.empty());
    // The last piece drawn is the last letter typed, again because each character is drawn
    // separately.
    EXPECT_EQ(texts.back(), "a");
    for (const DrawRecord& t : drawn.ofKind(DrawRecord::Text)) EXPECT_LE(t.rect.right, client.width());
    // Home brings the start back into sight.
    test::SendKey(f->hwnd(), VK_HOME);
    test::RunUntilIdle();
    EXPECT_EQ(f->lastLayout().first, 0u);
    EXPECT_EQ(GetCaretState().rect.left, 0);
}

TEST_F(MyEditWindowTest, AHiddenFieldShowsStarsAndKeepsItsTextOffTheClipboard) {
    auto* f = field(new MyEditWindow(4, "", true));
    test::SendChars(f->hwnd(), "salainen");
    EXPECT_EQ(f->text(), "salainen");
    const DrawRecording& drawn = repaint(f);
    // "salainen" has eight letters, and each is drawn as its own star, so the recording must hold
    // eight texts. text() still returns the real letters.
    ASSERT_EQ(drawn.texts().size(), 8u);
    for (const std::string& t : drawn.texts()) EXPECT_EQ(t, "*");
    // A known text is put on the clipboard first. If it's still there after Ctrl+C, the field
    // copied neither its letters nor its stars.
    SetClipboardText("ennallaan");
    test::SendKey(f->hwnd(), 'C', test::kControl);
    EXPECT_EQ(GetClipboardText(), "ennallaan");
}

TEST_F(MyEditWindowTest, FocusAndTheCaretComeWithALeftClick) {
    MyEditWindow* a = plain("eka");
    auto* b = field(new MyEditWindow(8, "toka"));
    // field() puts both windows at the same spot, so the second is moved below the first. The
    // notices() that follows drops whatever making and moving them has sent.
    MoveWindow(b->hwnd(), 10, 50, 200, 24);
    test::RunUntilIdle();
    notices();
    SetFocus(a->hwnd());
    test::RunUntilIdle();
    EXPECT_EQ(GetCaretState().owner, a->hwnd());

    // The right button tells the parent but leaves the focus where it was.
    test::Click(b->hwnd(), {5, 5}, test::Button::Right);
    EXPECT_EQ(GetFocus(), a->hwnd());
    // The list must match exactly, so a whole click, press and release together, gives the parent
    // one message. It names the clicked field, which here isn't the one with the focus.
    EXPECT_EQ(notices(), (std::vector<Notice>{{kFieldMouse, b->hwnd(), 0}}));

    // The left button takes the focus; its release tells the parent.
    test::Click(b->hwnd(), {5, 5});
    EXPECT_EQ(GetFocus(), b->hwnd());
    EXPECT_EQ(notices(), (std::vector<Notice>{{kFieldMouse, b->hwnd(), 0}}));
    const CaretState caret = GetCaretState();
    EXPECT_EQ(caret.owner, b->hwnd());
    EXPECT_EQ(caret.rect.width(), 2);
    EXPECT_EQ(caret.rect.height(), 16);
    EXPECT_TRUE(caret.visible);
    EXPECT_EQ(caret.rect.left, b->lastLayout().caretX) << "after the text, where the caret starts";

    // Losing the focus takes the caret away.
    SetFocus(m_board->hwnd());
    test::RunUntilIdle();
    EXPECT_EQ(GetCaretState().owner, kNoWindow);
}

TEST_F(MyEditWindowTest, PastesGoThroughTheCharacterRuleAndCopiesTakeTheText) {
    numLockSetting();
    MyEditWindow* f = plain("paino ");
    // Holds both things the paste has to handle. The comma follows the digit 2 and becomes a
    // point, and the line break is dropped, so "72.5kg" is added after "paino ".
    SetClipboardText("72,5\r\nkg");
    test::SendKey(f->hwnd(), 'V', test::kControl);
    EXPECT_EQ(f->text(), "paino 72.5kg");
    EXPECT_EQ(notices(), (std::vector<Notice>{{kFieldChanged, f->hwnd(), 0}})) << "one notice for the paste";

    // The middle button pastes the selection, which is kept apart from the clipboard. The
    // clipboard still holds the earlier text here, yet only " (arvio)" is added.
    SetSelectionText(" (arvio)");
    test::Click(f->hwnd(), {5, 5}, test::Button::Middle);
    EXPECT_EQ(f->text(), "paino 72.5kg (arvio)");

    test::SendKey(f->hwnd(), 'C', test::kControl);
    EXPECT_EQ(GetClipboardText(), "paino 72.5kg (arvio)");
    EXPECT_EQ(f->text(), "paino 72.5kg (arvio)") << "copying changes nothing";

    // Nothing to paste: no notice.
    notices();
    // Nothing remains once the line break is dropped, so the text doesn't change and the parent
    // isn't told.
    SetClipboardText("\r\n");
    test::SendKey(f->hwnd(), 'V', test::kControl);
    EXPECT_TRUE(notices().empty());
}

TEST_F(MyEditWindowTest, TypingOrPastingPastTheLimitBeepsAndKeepsTheText) {
    // Starts one character short of the limit, so that of the two typed characters y fits and z is
    // refused with the first beep.
    MyEditWindow* f = plain(std::string(kFieldTextLimit - 1, 'x'));
    test::SendChars(f->hwnd(), "yz");
    EXPECT_EQ(f->textLength(), kFieldTextLimit);
    EXPECT_EQ(f->text().back(), 'y');
    EXPECT_EQ(test::BeepCount(), 1);
    SetClipboardText("abc");
    test::SendKey(f->hwnd(), 'V', test::kControl);
    EXPECT_EQ(f->textLength(), kFieldTextLimit);
    // Three characters are refused but the count rises only from 1 to 2, so a paste beeps once and
    // not for each character.
    EXPECT_EQ(test::BeepCount(), 2);
    // A longer stored value is shown whole and read back whole.
    const std::string stored(1500, 's');
    f->setText(stored);
    EXPECT_EQ(f->text(), stored);
}

TEST_F(MyEditWindowTest, NumbersAndDatesReadFromTheText) {
    auto* f = field(new MyEditWindow(5, "42.5", 0.0, 100.0));
    EXPECT_TRUE(f->numberCheck());
    EXPECT_EQ(f->number(), 42.5);
    f->setText("142");
    // 142 is a valid number but lies above the upper bound of 100 given to the constructor, so the
    // check fails on the range.
    EXPECT_FALSE(f->numberCheck());
    f->setText("1.2.1995");
    DateRecord d;
    d.day = 1;
    d.month = 2;
    d.year = 1995;
    // The date is read as day, month, year: 1.2.1995 is the first of February. Both sides are
    // compared as the value ValueOfDate makes from a record.
    EXPECT_EQ(f->date(), ValueOfDate(d));
    EXPECT_EQ(GetClassName(f->hwnd()), "MyEditWindow");
    EXPECT_EQ(f->controlId(), 5);
}

}  // namespace
}  // namespace taskora
