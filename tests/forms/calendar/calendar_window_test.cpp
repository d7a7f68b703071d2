// The calendar window as the user meets it: opened from the frame's hook, twelve months
// painted from the present month, the "DATEMENU" pop-up under the right button, the scroll
// bars, the Delete question that deletes nothing, and F7.
#include "forms/calendar/calendar_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/latin1.h"
#include "forms/forms_functions.h"
#include "platform/controls.h"
#include "platform/mdi.h"
#include "platform/message_box.h"
#include "platform/test_support.h"
#include "shell/shell_hooks.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

// Opens the calendar through the shell's hook on a real frame. The tests keep the window's handle
// and look the object up from it when they need its state.
class CalendarWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterFormsFunctions();
        m_frame = openMdiFrame();
        ASSERT_NE(m_frame, nullptr);
        // RegisterFormsFunctions has to run before this, as it fills in the hook that is called
        // next.
        ASSERT_NE(ShellHooks().calendarWindow, nullptr);
        m_handle = ShellHooks().calendarWindow(m_frame->hwnd(), "Kalenteri", App().DefinitionRoot);
        ASSERT_TRUE(IsWindow(m_handle));
        test::RunUntilIdle();
    }
    // Gives null when the handle is gone or belongs to another kind of window.
    CalendarWindow* window() { return dynamic_cast<CalendarWindow*>(WindowFromHandle(m_handle)); }
    // The month titles of a fresh paint and where the first of them stands.
    std::vector<std::string> titles(Point* firstCorner = nullptr) {
        // Recording has to start before the repaint is forced. InvalidateRect marks the window and
        // UpdateWindow paints it at once, so the records are complete when they are read below.
        DrawRecording& r = test::StartRecording(m_handle);
        InvalidateRect(m_handle);
        UpdateWindow(m_handle);
        std::vector<std::string> out;
        // A title such as "Elokuu 2025" has a space before its last four characters. Headings,
        // week numbers and days are too short to pass.
        for (const DrawRecord& t : r.ofKind(DrawRecord::Text))
            if (t.text.size() > 5 && t.text[t.text.size() - 5] == ' ') out.push_back(t.text);
        const std::vector<DrawRecord> boxes = r.ofKind(DrawRecord::Rectangle);
        // The first rectangle painted belongs to the first month's title. If nothing was painted,
        // the caller's point keeps its old value.
        if (firstCorner && !boxes.empty()) *firstCorner = {boxes[0].rect.left, boxes[0].rect.top};
        return out;
    }
    std::string title(const DateRecord& month) {
        return MonthName(month.month) + " " + std::to_string(static_cast<int>(month.year));
    }

    MdiFrame* m_frame = nullptr;
    WindowHandle m_handle = kNoWindow;
};

TEST_F(CalendarWindowTest, OpensOnThePresentMonthAndPaintsTwelveMonths) {
    EXPECT_EQ(GetClassName(m_handle), "KalenteriWindow");
    EXPECT_EQ(GetWindowText(m_handle), "Kalenteri");
    EXPECT_EQ(window()->state().mode, kMonthMode);
    EXPECT_EQ(window()->windowClass().background, kLightGrey);
    Point corner;
    const std::vector<std::string> shown = titles(&corner);
    ASSERT_EQ(shown.size(), 12u);
    DateRecord month = FirstMonthShown(window()->state());
    EXPECT_EQ(month.month, DateOfValue(NowValue()).month);
    // The record is stepped along with the titles, so the expected year changes after December.
    for (const std::string& t : shown) {
        EXPECT_EQ(t, title(month));
        StepDate(month, DateStep::NextMonth);
    }
    EXPECT_EQ(corner, (Point{10, 10}));
}

TEST_F(CalendarWindowTest, TheRightButtonTracksDatemenuAndItsCommandsComeBack) {
    // The choice is scripted before the click, so that it is waiting when the menu opens.
    test::ScriptMenuChoice(kCmdYear);
    test::Click(m_handle, {40, 50}, test::Button::Right);
    test::RunUntilIdle();
    ASSERT_EQ(test::ShownMenus().size(), 1u);
    const test::ShownMenu& menu = test::ShownMenus()[0];
    // The click is given in client coordinates, but a pop-up menu is placed in screen coordinates.
    EXPECT_EQ(menu.at, ClientToScreen(m_handle, {40, 50}));
    EXPECT_EQ(menu.menu.textOf(kCmdNext), "Seuraava");
    EXPECT_EQ(menu.menu.textOf(kCmdDay), L1("Päivä"));
    EXPECT_EQ(window()->state().mode, kYearMode);
    const int year = static_cast<int>(DateOfValue(NowValue()).year);
    // The year mode starts in January whatever the present month is, so this holds on any day of
    // the year.
    EXPECT_EQ(titles()[0], "Tammikuu " + std::to_string(year));
    test::SendCommand(m_handle, kCmdNext);
    EXPECT_EQ(titles()[0], "Tammikuu " + std::to_string(year + 1));
    test::SendCommand(m_handle, kCmdToday);
    EXPECT_EQ(titles()[0], "Tammikuu " + std::to_string(year));
}

TEST_F(CalendarWindowTest, TheScrollBarsScrollTheDrawing) {
    Scroller* s = window()->scroller();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->xRange(), 50);
    EXPECT_EQ(s->yUnit(), 20);
    SendMessage(m_handle, WM_VSCROLL, SB_LINEDOWN);
    SendMessage(m_handle, WM_VSCROLL, SB_LINEDOWN);
    // SB_LINEDOWN has the same value as SB_LINERIGHT, so on the horizontal bar it means one step
    // to the right.
    SendMessage(m_handle, WM_HSCROLL, SB_LINEDOWN);
    Point corner;
    titles(&corner);
    // Two steps of 20 down and one of 20 to the right move the first title from (10, 10) to (-10,
    // -30).
    EXPECT_EQ(corner, (Point{10 - 20, 10 - 40}));
}

TEST_F(CalendarWindowTest, DeleteAsksAndKeepsEverything) {
    const CalendarState before = window()->state();
    // Yes and No must have the same outcome, so both are answered before the state is compared
    // with the copy.
    for (int answer : {IDYES, IDNO}) {
        test::ScriptMessageBox(answer);
        test::SendKey(m_handle, VK_DELETE);
    }
    ASSERT_EQ(test::ShownMessageBoxes().size(), 2u);
    const test::ShownMessageBox& box = test::ShownMessageBoxes()[0];
    EXPECT_EQ(box.text, L1("Haluatko tuhota tämän"));
    EXPECT_EQ(box.caption, "Hetkinen !");
    EXPECT_EQ(box.style, MB_YESNO | MB_ICONQUESTION);
    // One beep for each question.
    EXPECT_EQ(test::BeepCount(), 2);
    EXPECT_EQ(window()->state().reference, before.reference);
    EXPECT_EQ(window()->state().mode, before.mode);
    EXPECT_TRUE(IsWindow(m_handle));
}

TEST_F(CalendarWindowTest, F7PrintsTheScreen) {
    // A lambda without captures can reach a static variable but not a local one. It is set to 0
    // again below because it keeps its value if the test is repeated in the same process.
    static int printed = 0;
    printed = 0;
    ShellHooks().printScreen = [](WindowHandle) { ++printed; };
    test::SendKey(m_handle, VK_F7);
    EXPECT_EQ(printed, 1);
}

}  // namespace
}  // namespace taskora
