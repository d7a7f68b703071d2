// Child controls and their text limit, the pop-up window, the text-file window, the file
// dialog, scroll bars with the scroller, the caret and the hourglass.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/application.h"
#include "platform/caret.h"
#include "platform/controls.h"
#include "platform/cursor.h"
#include "platform/dc.h"
#include "platform/file_dialog.h"
#include "platform/list_dialog.h"
#include "platform/message_box.h"
#include "platform/scroller.h"
#include "platform/text_window.h"
#include "tests/platform/fixture.h"

namespace taskora::test {
namespace {

using ControlsTest = PlatformTest;

// Stands in for a program window: it logs what its controls report and, given a scroller, passes
// scroll messages on and paints through it.
class Parent : public Window {
public:
    explicit Parent(uint32_t classStyle = 0) : Window(ClassNamed("Parent")) {}
    struct Notice {
        int id;
        uint16_t code;
        WindowHandle control;
    };
    bool onControlNotify(int id, uint16_t code, WindowHandle control) override {
        log.push_back({id, code, control});
        return true;
    }
    bool onVScroll(int code, int position, WindowHandle) override {
        if (scroller) scroller->vScroll(code, position);
        return true;
    }
    void paint(DeviceContext& dc, const Rect&) override {
        // The scroller must shift the device context before the first row is drawn. The rows can
        // then keep their unscrolled places, 20 pixels apart.
        if (scroller) scroller->beginView(dc);
        for (int row = 0; row < 50; ++row) dc.TextOut(0, row * 20, "rivi " + std::to_string(row));
    }
    std::vector<Notice> log;
    // Borrowed, not owned. It stays null in tests that do not scroll, hence the checks before each
    // use.
    Scroller* scroller = nullptr;
};

TEST_F(ControlsTest, ButtonAndEditTellTheirParent) {
    auto* parent = new Parent;
    ASSERT_EQ(parent->create(nullptr, "Lomake", 0, 0, 400, 300), 1);
    auto* button = new PushButton;
    ASSERT_EQ(button->create(parent, "OK", 10, 10, 80, 24, SW_SHOW, 0, 77), 1);
    auto* edit = new EditControl(true);
    ASSERT_EQ(edit->create(parent, "", 10, 40, 200, 100, SW_SHOW, 0, 78), 1);
    button->click();
    RunUntilIdle();
    // Exactly one notice is expected, so creating the two controls must not have reported
    // anything.
    ASSERT_EQ(parent->log.size(), 1u);
    EXPECT_EQ(parent->log[0].id, 77);
    EXPECT_EQ(parent->log[0].code, BN_CLICKED);
    EXPECT_EQ(parent->log[0].control, button->hwnd());
    // Emptied so that the notices checked next can come only from the edit control.
    parent->log.clear();
    // The bytes above ASCII are written as escapes, so the text does not depend on the source
    // file's encoding.
    edit->setText("eka rivi\r\ntoka \xe4\xe4kk\xf6set");
    EXPECT_EQ(edit->text(), "eka rivi\r\ntoka \xe4\xe4kk\xf6set");
    ASSERT_FALSE(parent->log.empty());
    EXPECT_EQ(parent->log.back().id, 78);
    EXPECT_EQ(parent->log.back().code, EN_CHANGE);
    // The end of the selection is exclusive: 0 to 3 covers "eka" and leaves the space that
    // follows.
    edit->setSelection(0, 3);
    edit->replaceSelection("1.");
    EXPECT_EQ(edit->text(), "1. rivi\r\ntoka \xe4\xe4kk\xf6set");
    EXPECT_TRUE(edit->editCommand(CM_EDITCLEAR));
    EXPECT_EQ(edit->text(), "");
    SetWindowText(button->hwnd(), "Peru");
    EXPECT_EQ(GetWindowText(button->hwnd()), "Peru");
}

TEST_F(ControlsTest, AnEditControlHoldsNoMoreThanItsLimit) {
    auto* parent = new Parent;
    ASSERT_EQ(parent->create(nullptr, "Editori", 0, 0, 400, 300), 1);
    auto* source = new EditControl(false);
    ASSERT_EQ(source->create(parent, "", 10, 200, 200, 24, SW_SHOW, 0, 90), 1);
    struct Case {
        const char* what;
        bool multiLine;
        int limit;
        std::string before;         // in the control when the limit is set
        std::vector<uint32_t> keys;  // then typed at the end
        std::string pasted;         // then pasted at the end ("": nothing)
        std::string expected;
    };
    // A line break counts as two characters. With limit 5 and "abcd" held it would make 6, so it
    // is refused whole, yet the E after it still fits. After "ab" it makes 4, leaving room for c
    // but not d. A paste is cut instead of refused: limit 8 with 2 held takes 6 characters. Limit
    // 0 means none.
    const Case cases[] = {
        {"typing stops", true, 5, "", {'A', 'B', 'C', 'D', 'E', 'F', 'G'}, "", "abcde"},
        {"a line break is two", true, 5, "", {'A', 'B', 'C', 'D', VK_RETURN, 'E'}, "", "abcde"},
        {"a line break that fits", true, 5, "", {'A', 'B', VK_RETURN, 'C', 'D'}, "", "ab\r\nc"},
        {"a paste brings what fits", true, 8, "", {'A', 'B'}, "123456789", "ab123456"},
        {"nothing left for a paste", true, 2, "", {'A', 'B'}, "123", "ab"},
        {"held text is cut", true, 3, "eka rivi", {'X'}, "", "eka"},
        {"no limit", true, 0, "", {'A', 'B', 'C'}, "123456789", "abc123456789"},
        {"one line: typing stops", false, 4, "", {'A', 'B', 'C', 'D', 'E'}, "", "abcd"},
        {"one line: a paste brings what fits", false, 6, "", {'A'}, "123456789", "a12345"},
        {"one line: held text is cut", false, 2, "kolme", {}, "", "ko"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* edit = new EditControl(c.multiLine);
        ASSERT_EQ(edit->create(parent, "", 10, 10, 300, 150, SW_SHOW, 0, 91), 1);
        // The text goes in before the limit, since these cases test that setting a limit cuts what
        // is already held.
        edit->setText(c.before);
        edit->setTextLimit(c.limit);
        EXPECT_EQ(edit->textLimit(), c.limit);
        // A position far beyond the text puts the caret at its end, whatever the length.
        edit->setSelection(1000, 1000);
        // Keys are sent as key codes without Shift, so 'A' arrives as "a".
        for (uint32_t key : c.keys) SendKey(edit->hwnd(), key);
        if (!c.pasted.empty()) {
            // The pasted text comes from a second control without a limit, by way of the
            // clipboard, so only the control under test can shorten it.
            source->setText(c.pasted);
            source->setSelection(0, static_cast<int>(c.pasted.size()));
            ASSERT_TRUE(source->editCommand(CM_EDITCOPY));
            edit->setSelection(1000, 1000);
            ASSERT_TRUE(edit->editCommand(CM_EDITPASTE));
        }
        EXPECT_EQ(edit->text(), c.expected);
        // What the program sets keeps to the limit too.
        edit->setText("0123456789");
        // Limit 0 needs its own branch here: substr(0, 0) would expect an empty text where the
        // whole one is right.
        EXPECT_EQ(edit->text(), c.limit > 0 ? std::string("0123456789").substr(0, c.limit) : "0123456789");
        // And so does what it inserts in place of the selection.
        edit->setText("");
        edit->replaceSelection("0123456789");
        EXPECT_EQ(edit->text(), c.limit > 0 ? std::string("0123456789").substr(0, c.limit) : "0123456789");
        // Each case makes a new control with the same id and place, so the old one goes first.
        DestroyWindow(edit->hwnd());
    }
}

TEST_F(ControlsTest, APopupHasNoFrameAndStandsInTheMiddleOfTheScreen) {
    auto* main = new Parent;
    ASSERT_EQ(main->create(nullptr, "Kehys", 0, 0, 600, 400), 1);
    // The main window is set before the popup is created, so that the popup can be placed above
    // it.
    SetMainWindow(main->hwnd());
    auto* popup = new Parent;
    ASSERT_EQ(CreateCentredPopup(*popup, "MenuClass", 200, 400), 1);
    RunUntilIdle();
    // The screen measures 1024 by 768 here: (1024 - 200) / 2 = 412 and (768 - 400) / 2 = 184.
    EXPECT_EQ(GetWindowRect(popup->hwnd()), (Rect{412, 184, 612, 584}));
    EXPECT_EQ(GetClientRect(popup->hwnd()), (Rect{0, 0, 200, 400}));  // no caption, no border
    EXPECT_EQ(GetWindowText(popup->hwnd()), "MenuClass");
    EXPECT_EQ(GetParent(popup->hwnd()), kNoWindow);
    EXPECT_TRUE(IsWindowVisible(popup->hwnd()));
    EXPECT_EQ(GetFocus(), popup->hwnd());
    // The handle is copied so that the window can be asked about later without going through the
    // object.
    WindowHandle h = popup->hwnd();
    DestroyWindow(main->hwnd());
    EXPECT_TRUE(IsWindow(h));  // owned only for its place above the frame
    DestroyWindow(h);
    // The main window is already destroyed, so its handle must not stay behind for later tests.
    SetMainWindow(kNoWindow);
    // A second creation of the same object is refused.
    auto* twice = new Parent;
    ASSERT_EQ(CreateCentredPopup(*twice, "MenuClass", 100, 100), 1);
    // The first creation still stands, so the second returns 0 and makes no new window.
    EXPECT_EQ(CreateCentredPopup(*twice, "MenuClass", 100, 100), 0);
}

TEST_F(ControlsTest, TextFileWindowEditsSearchesAndSavesWithCrLf) {
    std::string path = dir() + "/muistio.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // window opens it. Binary mode keeps the line ends as written.
    std::ofstream(path, std::ios::binary) << "Ensimm\xe4inen rivi\r\nToinen rivi\r\nkolmas RIVI\r\n";
    auto* w = new TextFileWindow;
    ASSERT_EQ(w->create(nullptr, "Teksti-ikkuna 1", 0, 0, 400, 300), 1);
    ASSERT_EQ(w->open(path), 1);
    EXPECT_EQ(w->text(), "Ensimm\xe4inen rivi\r\nToinen rivi\r\nkolmas RIVI\r\n");
    EXPECT_FALSE(w->isModified());
    // Two calls reach the two lower-case matches; "RIVI" is left for the case check further down.
    EXPECT_EQ(w->find("rivi"), 1);
    EXPECT_EQ(w->findNext(), 1);
    EXPECT_EQ(w->find("ei l\xf6ydy"), 0);
    // The find command asks for its text, and the script answers. "toinen" matches "Toinen" only
    // when case is ignored.
    ScriptText("toinen");
    SendCommand(w->hwnd(), CM_EDITFIND);
    ScriptText("ei l\xf6ydy");
    SendCommand(w->hwnd(), CM_EDITFIND);
    // One beep in all: the command beeps for the absent text, while the direct find call above
    // only returned 0.
    EXPECT_EQ(BeepCount(), 1);
    // Replacing asks twice, first for the text to find and then for its replacement. Only the
    // first question gets an answer.
    ScriptText("RIVI");
    ScriptTextCancel();
    SendCommand(w->hwnd(), CM_EDITREPLACE);  // cancelled at the second question: nothing changes
    EXPECT_FALSE(w->isModified());
    // Unlike the find command, this respects case: two matches are replaced and "RIVI" stays, as
    // the saved bytes show.
    EXPECT_EQ(w->replaceAll("rivi", "kohta"), 2);
    EXPECT_TRUE(w->isModified());
    EXPECT_EQ(w->save(), 1);
    EXPECT_EQ(ReadBytes(path), "Ensimm\xe4inen kohta\r\nToinen kohta\r\nkolmas RIVI\r\n");
    EXPECT_FALSE(w->isModified());
    EXPECT_EQ(w->print(dir() + "/muistio.pdf"), 1);
    // Every PDF file begins with this signature, so the check needs no knowledge of the page
    // itself.
    EXPECT_EQ(ReadBytes(dir() + "/muistio.pdf").substr(0, 5), "%PDF-");
    EXPECT_EQ(w->print(), 0);  // headless: no printer to print on
    // A file that cannot be written keeps the window and its text.
    w->setText("muutettu");
    // The directory does not exist, so the write must fail and the window stays modified.
    ASSERT_EQ(w->saveAs(dir() + "/no/such/dir/x.txt"), 0);
    // Yes asks for a save that cannot be done, so closing is called off and the text is kept. No
    // gives the text up, and the window closes.
    ScriptMessageBox(IDYES);
    WindowHandle h = w->hwnd();
    CloseWindow(h);
    EXPECT_TRUE(IsWindow(h));
    ScriptMessageBox(IDNO);
    CloseWindow(h);
    EXPECT_FALSE(IsWindow(h));
    // One question for each attempt to close; the failed saves add no boxes of their own to this
    // count.
    EXPECT_EQ(ShownMessageBoxes().size(), 2u);
    // Neither the failed save nor the Yes answer may touch the file saved earlier.
    EXPECT_EQ(ReadBytes(path), "Ensimm\xe4inen kohta\r\nToinen kohta\r\nkolmas RIVI\r\n");
}

TEST_F(ControlsTest, FileDialogAnswersAsScripted) {
    FileDialogRequest request;
    request.caption = "Avaa";
    request.pattern = "viesti\\*.";
    std::string chosen = "unchanged";
    // Answers are used up in order: a path accepts the dialog and an empty string cancels it. The
    // third call finds none left and counts as cancelled too.
    ScriptFileDialog(dir() + "/viesti/a.msg");
    ScriptFileDialog("");
    EXPECT_EQ(OpenFileDialog(kNoWindow, request, chosen), 1);
    EXPECT_EQ(chosen, dir() + "/viesti/a.msg");
    EXPECT_EQ(OpenFileDialog(kNoWindow, request, chosen), 0);
    // A cancelled dialog leaves the caller's string alone, so the earlier choice survives.
    EXPECT_EQ(chosen, dir() + "/viesti/a.msg");
    EXPECT_EQ(OpenFileDialog(kNoWindow, request, chosen), 0);  // headless without a script: cancelled
    // Cancelled dialogs are recorded like accepted ones.
    ASSERT_EQ(ShownFileDialogs().size(), 3u);
    EXPECT_EQ(ShownFileDialogs()[0].pattern, "viesti\\*.");
    EXPECT_EQ(ShownFileDialogs()[0].caption, "Avaa");
}

TEST_F(ControlsTest, ListChoiceAnswersAsScripted) {
    std::vector<std::string> printers = {"HP LaserJet III on LPT1:", "PDF on raportti.pdf"};
    int chosen = 0;
    // The scripted number is an index from 0, and -1 cancels. Cancelling keeps the earlier choice
    // of 1.
    ScriptListChoice(1);
    ScriptListChoice(-1);
    EXPECT_EQ(ChooseFromList(kNoWindow, "Select Printer", "&Printer and port", printers, chosen), 1);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(ChooseFromList(kNoWindow, "Select Printer", "&Printer and port", printers, chosen), 0);
    EXPECT_EQ(chosen, 1);
    ScriptListChoice(5);  // beyond the list: nothing chosen
    EXPECT_EQ(ChooseFromList(kNoWindow, "Select Printer", "&Printer and port", printers, chosen), 0);
    // An empty list has nothing to choose and returns 0, but it is still recorded, which makes the
    // count below 4.
    EXPECT_EQ(ChooseFromList(kNoWindow, "Select Printer", "&Printer and port", {}, chosen), 0);
    ASSERT_EQ(ShownLists().size(), 4u);
    EXPECT_EQ(ShownLists()[0].items, printers);
    EXPECT_EQ(ShownLists()[0].caption, "Select Printer");
}

TEST_F(ControlsTest, ScrollerFollowsTheBarAndShiftsThePaint) {
    auto* w = new Parent;
    ASSERT_EQ(w->create(nullptr, "Kalenteri", 0, 0, 300, 300, SW_SHOWNORMAL, WS_VSCROLL | WS_HSCROLL), 1);
    // One scroll unit is 20 pixels, the same as the row height in paint, so a position counts
    // whole rows. Both ranges end at 50.
    Scroller scroller(w->hwnd(), 20, 20, 50, 50);
    w->scroller = &scroller;
    int minimum = -1, maximum = -1;
    GetScrollRange(w->hwnd(), SB_VERT, &minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 50);
    struct Case {
        uintptr_t code;
        int thumb;
        long expected;
    };
    // Each case starts where the one before it stopped. The page step is read from the scroller
    // because it is not fixed here. Steps past either end stay at 0 or 50.
    const Case cases[] = {
        {SB_LINEDOWN, 0, 1}, {SB_LINEDOWN, 0, 2}, {SB_LINEUP, 0, 1}, {SB_PAGEDOWN, 0, 1 + scroller.yPage()},
        {SB_THUMBPOSITION, 30, 30}, {SB_BOTTOM, 0, 50}, {SB_LINEDOWN, 0, 50}, {SB_TOP, 0, 0}, {SB_LINEUP, 0, 0},
        {SB_THUMBTRACK, 99, 50},  // kept within the range
    };
    for (const Case& c : cases) {
        // WM_VSCROLL carries the code in the low 16 bits and the thumb position above them.
        // Position 30 adds 30 * 65536 to the code.
        SendMessage(w->hwnd(), WM_VSCROLL, c.code | (static_cast<uintptr_t>(c.thumb) << 16));
        EXPECT_EQ(scroller.yPos(), c.expected) << c.code;
        // The bar keeps a position of its own, which must move along with the scroller's.
        EXPECT_EQ(GetScrollPos(w->hwnd(), SB_VERT), c.expected);
    }
    scroller.scrollTo(0, 0);
    Wheel(w->hwnd(), {50, 50}, -1);  // one notch towards the user: three lines down
    EXPECT_EQ(scroller.yPos(), 3);
    // Two notches back are six lines, but only three are left above, so the position stops at 0.
    Wheel(w->hwnd(), {50, 50}, 2);
    EXPECT_EQ(scroller.yPos(), 0);
    scroller.scrollTo(0, 3);
    // Recording starts before the window is invalidated, and UpdateWindow paints at once, so the
    // whole paint is captured.
    DrawRecording& rec = StartRecording(w->hwnd());
    InvalidateRect(w->hwnd());
    UpdateWindow(w->hwnd());
    const DrawRecord* row3 = rec.findText("rivi 3");
    ASSERT_NE(row3, nullptr);
    // Row 3 is drawn at 3 * 20 = 60 and shifted up by the same 60 pixels.
    EXPECT_EQ(row3->rect.top, 0);  // three rows of 20 scrolled away
}

TEST_F(ControlsTest, CaretNestsShowAndHideAndTheHourglassRestores) {
    auto* w = new Parent;
    ASSERT_EQ(w->create(nullptr, "Comm", 0, 0, 200, 100), 1);
    CreateCaret(w->hwnd(), 1, 14);
    // A new caret is hidden until it is shown for the first time.
    EXPECT_FALSE(GetCaretState().visible);
    ShowCaret(w->hwnd());
    EXPECT_TRUE(GetCaretState().visible);
    SetCaretPos(30, 14);
    // The caret is 1 wide and 14 high, so from (30, 14) it reaches 31 and 28.
    EXPECT_EQ(GetCaretState().rect, (Rect{30, 14, 31, 28}));
    HideCaret(w->hwnd());
    // Hiding is counted: after two hides the first show is not enough, and only the second brings
    // the caret back.
    HideCaret(w->hwnd());
    ShowCaret(w->hwnd());
    EXPECT_FALSE(GetCaretState().visible);
    ShowCaret(w->hwnd());
    EXPECT_TRUE(GetCaretState().visible);
    WindowHandle gone = w->hwnd();
    DestroyWindow(gone);
    EXPECT_EQ(GetCaretState().owner, kNoWindow);  // a caret does not outlive its window
    DestroyCaret();
    EXPECT_EQ(HourglassDepth(), 0);
    auto* pen = new Parent;
    ASSERT_EQ(pen->create(nullptr, "Kysely", 0, 0, 200, 100), 1);
    EXPECT_EQ(SetWindowCursor(pen->hwnd(), "CURSOR_1"), 1);
    EXPECT_EQ(SetWindowCursor(pen->hwnd(), IDC_CROSS), 1);
    // The window behind this handle was destroyed above, so setting a cursor on it is refused.
    EXPECT_EQ(SetWindowCursor(gone, IDC_CROSS), 0);
    {
        // The object's lifetime is the hourglass: construction adds one level and leaving the
        // scope takes it away, so early returns cannot leave it on.
        HourglassCursor outer;
        {
            HourglassCursor inner;
            EXPECT_EQ(HourglassDepth(), 2);
        }
        EXPECT_EQ(HourglassDepth(), 1);
    }
    EXPECT_EQ(HourglassDepth(), 0);
}

}  // namespace
}  // namespace taskora::test
