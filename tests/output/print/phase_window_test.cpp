// The project phase window: the example diagram's boxes, the rows with their height from
// the font and every index kept to the rows that exist, the keys and clicks that move the
// highlighted row, "LISTAMENU", Delete and F7.
#include "output/print/phase_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/latin1.h"
#include "output/output_functions.h"
#include "platform/mdi.h"
#include "platform/message_box.h"
#include "platform/test_support.h"
#include "shell/shell_hooks.h"
#include "tests/output/print/print_fixture.h"

namespace taskora {
namespace {

// Seven pixels a character, sixteen a line.
Size fixedMeasure(const std::string& line) { return {7 * static_cast<int>(line.size()), 16}; }

// The expected frames follow from the measure. "Korjaus" is 7 * 7 = 49 wide, and half of that
// rounded up is 25, so its text starts at 200 - 25 = 175 and the frame, two pixels further out, at
// 173. Two lines are 32 high, so the text starts at 100 - 16 = 84. Empty lines take neither a
// place nor any height, and a box without text shrinks to its margins.
TEST(PhaseDiagram, ABoxFramesItsLinesAroundItsCentre) {
    struct Case {
        PhaseBox box;
        Rect frame;
        std::vector<Point> linesAt;
    } cases[] = {
        {{{200, 100}, "Korjaus\n2 h"}, {173, 82, 227, 118}, {{175, 84}, {175, 100}}},
        {{{500, 500}, "500\n"}, {487, 490, 513, 510}, {{489, 492}}},       // the empty last line is skipped
        {{{10, 10}, "\n\nA\n\n"}, {4, 0, 16, 20}, {{6, 2}}},
        {{{100, 120}, "Sorvaus\n20 h\nMatti"}, {73, 94, 127, 146}, {{75, 96}, {75, 112}, {75, 128}}},
        {{{0, 0}, ""}, {-2, -2, 2, 2}, {}},
    };
    for (const Case& c : cases) {
        const BoxLayout l = LayoutBox(c.box, fixedMeasure);
        EXPECT_EQ(l.frame, c.frame) << c.box.text;
        EXPECT_EQ(l.linesAt, c.linesAt) << c.box.text;
    }
    EXPECT_EQ(ExamplePhaseDiagram().size(), 11u);
}

TEST(PhaseDiagram, RowsAreKeptToTheRowsThatExist) {
    EXPECT_EQ(PhaseRowHeight(0), 1);
    EXPECT_EQ(PhaseRowHeight(-5), 1);
    EXPECT_EQ(PhaseRowHeight(18), 18);
    // Rows begin at 62 plus the row height and repeat at the height plus one. For 16 that is (400
    // - 78) / 17 = 18 rows, the part of a row left over being dropped.
    EXPECT_EQ(PhaseRowsThatFit(16, 400), (400 - 78) / 17);
    // A window too low for a single row still counts one, so that the selection has a row to stand
    // on.
    EXPECT_EQ(PhaseRowsThatFit(16, 10), 1);
    // A font height of 0 counts as 1, which makes the start 63 and the step 2.
    EXPECT_EQ(PhaseRowsThatFit(0, 400), (400 - 63) / 2);

    PhaseRows rows;
    rows.height = 16;
    rows.count = 5;
    EXPECT_EQ(PhaseRowStrip(rows, 0, 300), (Rect{0, 78, 280, 94}));
    // Row 2 starts at 78 + 2 * 17 = 112. The strip ends 20 pixels short of the width, and one free
    // pixel separates it from the next.
    EXPECT_EQ(PhaseRowStrip(rows, 2, 300), (Rect{0, 112, 280, 128}));
    // A row also owns the free pixel above its strip, so row 0 answers from 77 to 93 and 94
    // belongs to row 1. The last of the five rows ends at 77 + 5 * 17 - 1 = 161, and below it the
    // answer is -1, not a row that does not exist.
    struct Case {
        int y, row;
    } cases[] = {{0, -1}, {-100, -1}, {76, -1}, {77, 0}, {93, 0}, {94, 1}, {145, 4}, {161, 4}, {162, -1}, {100000, -1}};
    for (const Case& c : cases) EXPECT_EQ(PhaseRowAt(rows, c.y), c.row) << c.y;
}

// The keys that go back work in two stages: as long as the highlight is below row 0 they move it,
// and once there, up, left, home and page up move the data position. With up, left and up from row
// 1 and position 5, the first key reaches row 0 and the other two bring 5 down to 3. Backspace has
// no second stage.
TEST(PhaseDiagram, KeysMoveTheRowAndThenTheDataPosition) {
    struct Case {
        const char* what;
        int selected;
        long position;
        std::vector<uint32_t> keys;
        int wantSelected;
        long wantPosition;
    } cases[] = {
        {"down, tab and right", 0, 0, {VK_DOWN, VK_TAB, VK_RIGHT}, 3, 0},
        {"down stops at the last row", 3, 0, {VK_DOWN, VK_DOWN, VK_DOWN}, 4, 0},
        {"page down and end go to the last row", 1, 0, {VK_NEXT}, 4, 0},
        {"up and left at row 0 move the data up", 1, 5, {VK_UP, VK_LEFT, VK_UP}, 0, 3},
        {"the data position never goes below 0", 0, 1, {VK_UP, VK_UP}, 0, 0},
        {"backspace stops at row 0", 1, 5, {VK_BACK, VK_BACK}, 0, 5},
        {"home goes to row 0, then to the start", 3, 12, {VK_HOME, VK_HOME}, 0, 0},
        {"page up goes to row 0, then up a page", 3, 12, {VK_PRIOR, VK_PRIOR, VK_PRIOR}, 0, 2},
        {"end", 0, 0, {VK_END}, 4, 0},
    };
    // A page is as long as the number of rows: with five rows, the first page up goes to row 0 and
    // the next two take 12 to 7 and then to 2.
    for (const Case& c : cases) {
        PhaseRows rows;
        rows.count = 5;
        rows.selected = c.selected;
        rows.dataPosition = c.position;
        // True means that the key is one the rows handle, even when it moves nothing, as with down
        // on the last row.
        for (uint32_t key : c.keys) EXPECT_TRUE(ApplyPhaseKey(rows, key)) << c.what;
        EXPECT_EQ(rows.selected, c.wantSelected) << c.what;
        EXPECT_EQ(rows.dataPosition, c.wantPosition) << c.what;
    }
    PhaseRows rows;
    EXPECT_FALSE(ApplyPhaseKey(rows, 'A'));
}

// Opens a real phase window through the shell hook for each test. The output functions are
// registered before the hook is used, and the window is painted once before the test body, because
// the row height and count come from the font at painting.
class PhaseWindowTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        RegisterOutputFunctions();
        m_frame = openMdiFrame();
        ASSERT_NE(m_frame, nullptr);
        ASSERT_NE(ShellHooks().phaseWindow, nullptr);
        m_handle = ShellHooks().phaseWindow(m_frame->hwnd(), "Vaihe", App().DefinitionRoot);
        ASSERT_TRUE(IsWindow(m_handle));
        test::RunUntilIdle();
        // Painted once, so the rows are measured.
        UpdateWindow(m_handle);
    }
    PhaseWindow* window() { return dynamic_cast<PhaseWindow*>(WindowFromHandle(m_handle)); }
    // Where row r's strip is in the client area.
    Point inRow(int r) {
        // Worked out from the live rows and client width, so a click finds its row whatever height
        // the font gives.
        const Rect strip = PhaseRowStrip(window()->rows(), r, GetClientRect(m_handle).width());
        return {strip.left + 5, strip.top + strip.height() / 2};
    }

    MdiFrame* m_frame = nullptr;
    WindowHandle m_handle = kNoWindow;
};

TEST_F(PhaseWindowTest, PaintsTheExampleDiagramWithItsLinesAndBoxes) {
    EXPECT_EQ(GetClassName(m_handle), "PiirtoWindow");
    EXPECT_EQ(GetWindowText(m_handle), "Vaihe");
    EXPECT_EQ(GetWindowRect(m_handle).height(), 400);
    EXPECT_EQ(window()->data(), App().DefinitionRoot);
    // Starts after the first paint, so the counts below come from one repaint.
    DrawRecording& r = test::StartRecording(m_handle);
    InvalidateRect(m_handle);
    UpdateWindow(m_handle);
    const int width = GetClientRect(m_handle).width();
    int across = 0;
    // Just the two rules that run the full width are counted; the lines that join boxes may also
    // cross these heights.
    for (const DrawRecord& line : r.ofKind(DrawRecord::Line))
        if ((line.from.y == 30 || line.from.y == 60) && line.from.x == 0 && line.to.x == width) ++across;
    EXPECT_EQ(across, 2);
    EXPECT_EQ(r.ofKind(DrawRecord::Rectangle).size(), 11u);
    const DrawRecord* korjaus = r.findText("Korjaus");
    const DrawRecord* hours = r.findText("2 h");
    ASSERT_NE(korjaus, nullptr);
    ASSERT_NE(hours, nullptr);
    EXPECT_EQ(hours->rect.top, korjaus->rect.bottom);
    // 200 is the centre of the box. The tolerance is half the word's width plus one, so this asks
    // that the centre falls on the word, not that the word is centred exactly.
    EXPECT_NEAR((korjaus->rect.left + korjaus->rect.right) / 2.0, 200, korjaus->rect.width() / 2.0 + 1);
    EXPECT_NE(r.findText("Kokoaminen"), nullptr);
    // The highlighted row is shown.
    const std::vector<DrawRecord> inverted = r.ofKind(DrawRecord::Inversion);
    ASSERT_EQ(inverted.size(), 1u);
    EXPECT_EQ(inverted[0].rect, PhaseRowStrip(window()->rows(), 0, width));

    // Scrolled by two units down, the diagram moves, the rows stay.
    const int top = korjaus->rect.top;
    SendMessage(m_handle, WM_VSCROLL, SB_LINEDOWN);
    SendMessage(m_handle, WM_VSCROLL, SB_LINEDOWN);
    // The earlier records are finished with here: the old top was copied out before this new
    // recording began.
    const DrawRecording& scrolled = test::StartRecording(m_handle);
    InvalidateRect(m_handle);
    UpdateWindow(m_handle);
    ASSERT_NE(scrolled.findText("Korjaus"), nullptr);
    // Each line down moves the diagram by 10 pixels, so two make 20.
    EXPECT_EQ(scrolled.findText("Korjaus")->rect.top, top - 20);
    EXPECT_EQ(scrolled.ofKind(DrawRecord::Inversion)[0].rect, PhaseRowStrip(window()->rows(), 0, width));
}

TEST_F(PhaseWindowTest, RowsTakeTheirHeightFromTheFontAndClicksSelectOnlyRowsThatExist) {
    // A reference to the window's own rows, so the checks below see each change without fetching
    // them again.
    const PhaseRows& rows = window()->rows();
    EXPECT_GT(rows.height, 5);
    EXPECT_GT(rows.count, 1);
    DrawRecording& r = test::StartRecording(m_handle);
    test::Click(m_handle, inRow(2));
    EXPECT_EQ(rows.selected, 2);
    EXPECT_EQ(window()->statusText(), L1("rivillä 2"));
    // Inverting a strip a second time restores it, so moving the highlight takes two inversions:
    // the old row first to clear it, then the new one.
    const std::vector<DrawRecord> inverted = r.ofKind(DrawRecord::Inversion);
    ASSERT_EQ(inverted.size(), 2u);  // the old row and the new
    const int width = GetClientRect(m_handle).width();
    EXPECT_EQ(inverted[0].rect, PhaseRowStrip(rows, 0, width));
    EXPECT_EQ(inverted[1].rect, PhaseRowStrip(rows, 2, width));
    EXPECT_NE(r.findText(L1("rivillä 2")), nullptr);

    // Above the rows and below the last one nothing changes.
    for (Point at : {Point{5, 40}, Point{5, inRow(rows.count - 1).y + rows.height + 2}}) {
        test::Click(m_handle, at);
        EXPECT_EQ(rows.selected, 2);
    }
    // A double click selects its row just as a single one does.
    test::DoubleClick(m_handle, inRow(1));
    EXPECT_EQ(rows.selected, 1);

    // A smaller window has fewer rows, and the selection stays among them.
    test::SendKey(m_handle, VK_END);
    // End has put the selection on the last row, so it must move when rows disappear. The count is
    // copied because rows changes with the window.
    const int before = rows.count;
    MoveWindow(m_handle, 0, 0, 500, 160);
    test::RunUntilIdle();
    EXPECT_LT(rows.count, before);
    EXPECT_LT(rows.selected, rows.count);
    EXPECT_GE(rows.count, 1);
}

TEST_F(PhaseWindowTest, KeysMoveTheHighlight) {
    const PhaseRows& rows = window()->rows();
    test::SendKey(m_handle, VK_DOWN);
    test::SendKey(m_handle, VK_DOWN);
    EXPECT_EQ(rows.selected, 2);
    EXPECT_EQ(window()->statusText(), L1("rivillä 2"));
    test::SendKey(m_handle, VK_END);
    EXPECT_EQ(rows.selected, rows.count - 1);
    test::SendKey(m_handle, VK_HOME);
    EXPECT_EQ(rows.selected, 0);
    // At row 0 an up key would move the data position instead, but that is already 0, so nothing
    // changes.
    test::SendKey(m_handle, VK_UP);
    EXPECT_EQ(rows.selected, 0);
    EXPECT_EQ(rows.dataPosition, 0);
}

TEST_F(PhaseWindowTest, ListamenuDeleteAndF7) {
    // The choice is laid ready before the click, since the menu takes its answer as soon as it is
    // shown.
    test::ScriptMenuChoice(101);
    test::Click(m_handle, {50, 200}, test::Button::Right);
    test::RunUntilIdle();
    ASSERT_EQ(test::ShownMenus().size(), 1u);
    EXPECT_EQ(test::ShownMenus()[0].menu.textOf(101), L1("Lisää solu"));
    EXPECT_EQ(test::ShownMenus()[0].menu.textOf(180), "Poistu");
    // The click is given in client coordinates and the menu is placed in those of the screen.
    EXPECT_EQ(test::ShownMenus()[0].at, ClientToScreen(m_handle, {50, 200}));
    EXPECT_TRUE(IsWindow(m_handle));  // the command has no action

    // The answer is Yes, and the window must still stand afterwards: the question on its own
    // destroys nothing here.
    test::ScriptMessageBox(IDYES);
    test::SendKey(m_handle, VK_DELETE);
    ASSERT_EQ(test::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(test::ShownMessageBoxes()[0].text, L1("Haluatko tuhota tämän"));
    EXPECT_EQ(test::ShownMessageBoxes()[0].caption, "Hetkinen !");
    EXPECT_EQ(test::ShownMessageBoxes()[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(test::BeepCount(), 1);
    EXPECT_TRUE(IsWindow(m_handle));

    // The printer has to be chosen before F7, which prints at once; the phase window makes a
    // single page.
    setDevice(pdfPrinter("vaihe.pdf"));
    test::SendKey(m_handle, VK_F7);
    EXPECT_EQ(PdfPageCount(readFile("vaihe.pdf")), 1);
}

}  // namespace
}  // namespace taskora
