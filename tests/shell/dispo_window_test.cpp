/*
 * Runs disposition windows from their definition text through painting, keys, messages and
 * closing. A test loads blocks into the tree at App().DefinitionRoot, opens a window on it and
 * then looks at the recorded drawing, the scroll state, the files or the traces left by its hooks.
 * Painting and closing may wait for the message loop, so RunUntilIdle stands between many actions
 * and their checks. The last tests free or replace nodes under an open window, where the order of
 * release, replacement and loop decides whether the window closes or goes on.
 */
#include "shell/dispo_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/record_holds.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "platform/mdi.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "platform/test_support.h"
#include "shell/builtin_functions.h"
#include "shell/shell_hooks.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

// Shared by recordFunction, recordList and recordQuery, which are free functions and cannot reach
// the fixture. Their order in here is the order in which the window acted.
std::vector<std::string> g_events;

class DispoWindowTest : public ShellTest {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use m_frame without
    // checking it.
    void SetUp() override {
        ShellTest::SetUp();
        g_events.clear();
        m_frame = openMdiFrame();
        ASSERT_NE(m_frame, nullptr);
    }
    // Opens on the whole main tree, with the record as an optional extra, and lets the loop settle
    // so that the caller sees a finished window.
    DispoWindow* open(const char* name, Node* record = nullptr) {
        DispoWindow* w = OpenDisposition(m_frame, "Valikko", App().DefinitionRoot, record, name, true);
        // ASSERT_NE would not compile in a function that returns a value, so a null window is only
        // reported here and the caller still gets it.
        EXPECT_NE(w, nullptr);
        test::RunUntilIdle();
        return w;
    }
    // Paints the window again and yields what it drew.
    const DrawRecording& repaint(DispoWindow* w) {
        // The recording starts before the window is invalidated, and UpdateWindow paints without
        // waiting for the loop, so the drawing is complete on return.
        DrawRecording& r = test::StartRecording(w->hwnd());
        InvalidateRect(w->hwnd());
        UpdateWindow(w->hwnd());
        return r;
    }
    Node* firstBlockOf(const char* mole) { return AtomsOf(FindMole(Intern(L1(mole).c_str()), App().DefinitionRoot)); }

    MdiFrame* m_frame = nullptr;
};

// Drawn depth first this gives five rows: Mittaukset, Lue, Kolmiulotteinen, Tuntematon, Loppu. The
// fourth has no text of its own and names a value that does not exist, which shows as
// "Tuntematon". The third depends on a Mole "3DGrap" that is not loaded yet, so it starts out
// grey.
const char* kMenu =
    "dispositio {\n nimi = \"valikko\"\n tekstikoko = \"6\"\n"
    " kappale {\n  teksti = \"Mittaukset\"\n"
    "  kappale {\n   teksti = \"Lue\"\n  }\n"
    "  kappale {\n   teksti = \"Kolmiulotteinen\"\n   aktiivi = \"3DGrap\"\n  }\n"
    " }\n"
    " kappale {\n  näyttö = \"puuttuva\"\n }\n"
    " kappale {\n  teksti = \"Loppu\"\n }\n"
    "}\n";

TEST_F(DispoWindowTest, EntriesAreDrawnIndentedWithConnectorsAndGreyWhenInactive) {
    loadText(kMenu);
    DispoWindow* w = open("valikko");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->textSizeMm(), 6);
    const DrawRecording& drawn = repaint(w);
    const double ppm = w->pixelsPerMm();
    // Each length is cut to whole pixels before it is used, and the second level is twice the cut
    // value. At 3.78 pixels per millimetre that is 2 * 37 = 74, whereas 20 mm cut once would be
    // 75.
    const int mm10 = static_cast<int>(10 * ppm), mm5 = static_cast<int>(5 * ppm);
    const int line = w->lineHeight();
    ASSERT_GT(line, 0);
    struct Want {
        const char* text;
        int x;
        int row;
        Color color;
    } want[] = {
        {"Mittaukset", mm10, 0, kBlack},
        {"Lue", 2 * mm10, 1, kBlack},
        {"Kolmiulotteinen", 2 * mm10, 2, RGB(192, 192, 192)},
        {"Tuntematon", mm10, 3, kBlack},
        {"Loppu", mm10, 4, kBlack},
    };
    for (const Want& e : want) {
        const DrawRecord* t = drawn.findText(e.text);
        // Stops the test before a missing text is read through a null pointer.
        ASSERT_NE(t, nullptr) << e.text;
        EXPECT_EQ(t->rect.left, e.x) << e.text;
        EXPECT_EQ(t->rect.top, mm10 + e.row * line) << e.text;
        EXPECT_EQ(t->color, e.color) << e.text;
        EXPECT_EQ(t->font.weight, 700) << e.text;
        EXPECT_EQ(t->font.height, static_cast<int>(6 * ppm)) << e.text;
    }
    // The first entry's stub and arm, and the line joining it past its sub-entries.
    bool stub = false, arm = false, join = false;
    for (const DrawRecord& r : drawn.ofKind(DrawRecord::Line)) {
        if (r.from == (Point{mm10 - mm5, mm10}) && r.to == (Point{mm10 - mm5, mm10 + line})) stub = true;
        if (r.from == (Point{mm10 - mm5, mm10 + line / 2}) && r.to == (Point{mm10, mm10 + line / 2})) arm = true;
        // Rows 1 and 2 are the two sub-entries, so the join starts at the foot of row 0 and ends
        // at the top of row 3, which is 3 * line below the margin.
        if (r.from == (Point{mm10 - mm5, mm10 + line}) && r.to == (Point{mm10 - mm5, mm10 + 3 * line})) join = true;
    }
    EXPECT_TRUE(stub && arm && join);
    // The highlight of entry 0 is its text extent, inverted.
    const auto inversions = drawn.ofKind(DrawRecord::Inversion);
    ASSERT_EQ(inversions.size(), 1u);
    EXPECT_EQ(inversions[0].rect.left, mm10);
    EXPECT_EQ(inversions[0].rect.top, mm10);

    // With a Mole "3DGrap" holding a block the entry is active.
    loadText("3DGrap {\n x = \"1\"\n}\n");
    // The window was not opened again: whether an entry is active shows in the next paint after
    // the tree has changed.
    EXPECT_EQ(repaint(w).findText("Kolmiulotteinen")->color, kBlack);
}

// Sizes that are not finite, are negative or are no number fall back to 5, while 2 is still
// accepted. For 1e300 the size itself is left open and just the font height is checked, since such
// a product does not fit an int.
TEST_F(DispoWindowTest, TextSizesThatAreNoSizeAreFiveAndHugeOnesStillDraw) {
    struct Case {
        const char* size;
        double mm;  // 0: only that it draws within a font height the screen can have
    } cases[] = {{"6", 6}, {"2", 2}, {"nan", 5}, {"inf", 5}, {"-inf", 5}, {"-3", 5}, {"x", 5}, {"1e300", 0}};
    for (const Case& c : cases) {
        // The first row uses the state SetUp has just made; each later row starts afresh, so its
        // "koko" is not mixed up with the one before.
        if (&c != cases) nextRun();
        loadText(std::string("dispositio {\n nimi = \"koko\"\n tekstikoko = \"") + c.size +
                 "\"\n kappale {\n  teksti = \"a\"\n }\n}\n");
        DispoWindow* w = open("koko");
        ASSERT_NE(w, nullptr) << c.size;
        if (c.mm > 0) {
            EXPECT_EQ(w->textSizeMm(), c.mm) << c.size;
        }
        const DrawRecording& drawn = repaint(w);
        for (const DrawRecord& t : drawn.ofKind(DrawRecord::Text)) {
            EXPECT_GT(t.font.height, 0) << c.size;
            EXPECT_LE(t.font.height, 32767) << c.size;
        }
    }
}

TEST_F(DispoWindowTest, PlaceFocusAndCommands) {
    loadText(kMenu);
    DispoWindow* w = open("valikko");
    // On a full-screen area of 1920 by 1080 the window would stand at left 1080 / 4 = 270 and top
    // 10, with width 768 and height 1030.
    const int fullWidth = GetSystemMetrics(SM_CXFULLSCREEN), fullHeight = GetSystemMetrics(SM_CYFULLSCREEN);
    const Rect place = GetWindowRect(w->hwnd());
    EXPECT_EQ(place.left, fullHeight / 4) << "the left edge comes from the height";
    EXPECT_EQ(place.top, 10);
    EXPECT_EQ(place.width(), static_cast<int>(fullWidth / 2.5));
    EXPECT_EQ(place.height(), fullHeight - 50);
    // The last argument chooses between a normal window and one that opens as an icon.
    DispoWindow* small = OpenDisposition(m_frame, "Valikko", App().DefinitionRoot, nullptr, "valikko", false);
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(IsIconic(small->hwnd()));

    // The highlight has to be on the screen first, or losing the focus would have nothing to take
    // away.
    repaint(w);
    const DrawRecording& focus = test::StartRecording(w->hwnd());
    SendMessage(w->hwnd(), WM_KILLFOCUS);
    EXPECT_EQ(focus.ofKind(DrawRecord::Inversion).size(), 1u) << "the highlight goes";
    // Inverting twice restores the picture, so a second inversion here would bring the highlight
    // back without the focus. The recording keeps adding up: the count stays 1 now and reaches 2
    // after the repaint.
    SendMessage(w->hwnd(), WM_KILLFOCUS);
    EXPECT_EQ(focus.ofKind(DrawRecord::Inversion).size(), 1u) << "and is not inverted back";
    SendMessage(w->hwnd(), WM_SETFOCUS);
    test::RunUntilIdle();
    EXPECT_FALSE(focus.ofKind(DrawRecord::Text).empty()) << "repainted";
    EXPECT_EQ(focus.ofKind(DrawRecord::Inversion).size(), 2u) << "with the highlight once";

    // These two commands must leave the window standing; the close command below ends it.
    for (uint32_t command : {101u, 102u}) test::SendCommand(w->hwnd(), command);
    test::RunUntilIdle();
    ASSERT_TRUE(IsWindow(w->hwnd()));
    // The handle is copied while the window exists, so that the check after closing does not go
    // through w.
    const WindowHandle h = w->hwnd();
    test::SendCommand(h, kCmdCloseDisposition);
    test::RunUntilIdle();
    EXPECT_FALSE(IsWindow(h));
}

// Size 1 and a missing size both give 5. A name that matches no disposition still opens a window,
// one with a null disposition that draws no text.
TEST_F(DispoWindowTest, TextSizeBelowTwoMillimetresIsFive) {
    loadText("dispositio {\n nimi = \"pieni\"\n tekstikoko = \"1\"\n kappale {\n  teksti = \"a\"\n }\n}\n"
             "dispositio {\n nimi = \"tyhja\"\n}\n");
    EXPECT_EQ(open("pieni")->textSizeMm(), 5);
    EXPECT_EQ(open("tyhja")->textSizeMm(), 5);
    DispoWindow* none = open("eiole");
    EXPECT_EQ(none->disposition(), nullptr);
    EXPECT_TRUE(repaint(none).texts().empty());
}

// 30 top-level entries, each with two sub-entries: 90 entries, far more than fit.
std::string longMenu() {
    std::string text = "dispositio {\n nimi = \"pitka\"\n";
    // Entry Ei takes rows 3i to 3i + 2, so E29.2 is row 3 * 29 + 2 = 89, the last of the 90.
    for (int i = 0; i < 30; ++i) {
        text += " kappale {\n  teksti = \"E" + std::to_string(i) + "\"\n";
        text += "  kappale {\n   teksti = \"E" + std::to_string(i) + ".1\"\n  }\n";
        text += "  kappale {\n   teksti = \"E" + std::to_string(i) + ".2\"\n  }\n }\n";
    }
    return text + "}\n";
}

TEST_F(DispoWindowTest, KeysMoveTheSelectionAndScrollALongNestedList) {
    loadText(longMenu());
    DispoWindow* w = open("pitka");
    repaint(w);
    // Read after a paint, because lastDrawn depends on how many rows fitted on the screen.
    const int64_t last = w->scroll().lastDrawn;
    // The bounds make sure that the list does not fit and that the short moves in the steps below
    // stay inside the first page.
    ASSERT_GT(last, 3);
    ASSERT_LT(last, 89);
    EXPECT_EQ(w->scroll().count, 90);

    test::SendKey(w->hwnd(), VK_DOWN);
    EXPECT_EQ(w->scroll().selection, 1) << "Down walks into the sub-entries first";
    const DrawRecording& afterDown = test::StartRecording(w->hwnd());
    test::SendKey(w->hwnd(), VK_DOWN);
    test::RunUntilIdle();
    const auto inverted = afterDown.ofKind(DrawRecord::Inversion);
    // Moving from row 1 to row 2 inverts the old row and then the new one, which lies lower. The
    // exact count also guards the two index reads below.
    ASSERT_EQ(inverted.size(), 2u) << "the old highlight goes, the new one comes";
    EXPECT_GT(inverted[1].rect.top, inverted[0].rect.top);

    struct Step {
        uint32_t key;
        int64_t selection;
        int64_t top;
    };
    // Back to top 0, where lastDrawn is the page length itself.
    test::SendKey(w->hwnd(), VK_HOME);
    test::RunUntilIdle();
    const int64_t page = w->scroll().lastDrawn;  // last drawn - top, at top 0
    // Each step starts where the one before ended. With a page of 20, Page Down gives 20 and 20,
    // Page Up gives 19 and 0, End gives 89 with top 89 - 10 = 79, and Up gives 88 under the same
    // top.
    const Step steps[] = {
        {VK_NEXT, page, page},
        {VK_PRIOR, page - 1, 0},  // the selection is one page down, not more: it steps to the top
        {VK_END, 89, 89 - page / 2},
        {VK_UP, 88, 89 - page / 2},
        {VK_HOME, 0, 0},
        {VK_UP, 0, 0},
        {VK_INSERT, 0, 0},
        {VK_TAB, 1, 0},
        {VK_RIGHT, 2, 0},
        {VK_DELETE, 2, 0},
        {VK_LEFT, 1, 0},
        {VK_BACK, 0, 0},
        {VK_BACK, 0, 0},
    };
    for (const Step& s : steps) {
        test::SendKey(w->hwnd(), s.key);
        // Lets the paint renew lastDrawn, from which the next step takes its page length.
        test::RunUntilIdle();
        EXPECT_EQ(w->scroll().selection, s.selection) << "key " << s.key;
        EXPECT_EQ(w->scroll().top, s.top) << "key " << s.key;
    }
    // Far more presses than the 89 needed, with no wait for a paint between them: the selection
    // must still stop at the last entry.
    for (int i = 0; i < 200; ++i) test::SendKey(w->hwnd(), VK_DOWN);
    test::RunUntilIdle();
    EXPECT_EQ(w->scroll().selection, 89);
    // The last text drawn is the last entry, so the view has followed the selection to the end.
    EXPECT_EQ(repaint(w).texts().back(), "E29.2");
}

// Escape closes an ordinary disposition. With escape = "none" the window stays, the selection
// returns to the first entry, and the current record is saved once and then let go.
TEST_F(DispoWindowTest, EscapeClosesUnlessTheDispositionSaysNone) {
    loadText("dispositio {\n nimi = \"sulkeutuva\"\n kappale {\n  teksti = \"a\"\n }\n kappale {\n  teksti = \"b\"\n }\n}\n"
             "dispositio {\n nimi = \"pysyva\"\n escape = \"none\"\n kappale {\n  teksti = \"a\"\n }\n"
             " kappale {\n  teksti = \"b\"\n }\n}\nasiakas {\n nimi = \"Aapo\"\n}\n");
    DispoWindow* closing = open("sulkeutuva");
    const WindowHandle closingHandle = closing->hwnd();
    test::SendKey(closingHandle, VK_ESCAPE);
    test::RunUntilIdle();
    EXPECT_FALSE(IsWindow(closingHandle));

    static int saved = 0;
    // A static keeps its value when the test is repeated in one process, so it is cleared on each
    // run. The hook captures nothing and can reach it because it is static.
    saved = 0;
    ShellHooks().saveRecordDetails = [](Node*) { ++saved; };
    DispoWindow* staying = open("pysyva", firstBlockOf("asiakas"));
    ASSERT_EQ(App().CurrentRecord, firstBlockOf("asiakas"));
    // Moves off entry 0 first, so that the return to it shows.
    test::SendKey(staying->hwnd(), VK_DOWN);
    test::SendKey(staying->hwnd(), VK_ESCAPE);
    test::RunUntilIdle();
    EXPECT_TRUE(IsWindow(staying->hwnd()));
    EXPECT_EQ(staying->scroll().selection, 0);
    EXPECT_EQ(App().CurrentRecord, nullptr);
    EXPECT_EQ(saved, 1);
}

void recordFunction(EntryCall&) { g_events.push_back("function"); }

// The resource ties the list name "asiakas#lista" to its data group and titles, and the entries
// refer to it by that name. The first entry has two actions, the second a query behind a
// prefunction, and the third a function that is not registered.
const char* kRunMenu =
    "resource {\n listan nimi = \"asiakas#lista\"\n datatieto = \"asiakas\"\n listan otsikko = \"Asiakkaat\"\n"
    " kyselyn otsikko = \"Uusi\"\n}\n"
    "dispositio {\n nimi = \"ajo\"\n"
    " kappale {\n  teksti = \"Molemmat\"\n  käynnistä = \"asiakas#lista\"\n  function = \"testin merkintä\"\n }\n"
    " kappale {\n  teksti = \"Uusi asiakas\"\n  käynnistä kysely = \"asiakas#lista\"\n  prefunction = \"uusi asiakas\"\n }\n"
    " kappale {\n  teksti = \"Tuntematon funktio\"\n  function = \"ei tällaista\"\n }\n"
    "}\n";

// Takes the place of the list window and notes the title, the mode and whether a data node was
// passed. It opens nothing and so returns kNoWindow.
WindowHandle recordList(WindowHandle, WindowHandle, const char* title, Node*, Node* data, bool choosing) {
    g_events.push_back(std::string("list ") + title + (choosing ? " choosing" : " browsing") + (data ? " data" : ""));
    return kNoWindow;
}

WindowHandle recordQuery(WindowHandle, const char* title, Node*, Node* record) {
    g_events.push_back(std::string("query ") + title + (record ? " record" : ""));
    return kNoWindow;
}

TEST_F(DispoWindowTest, DoubleClickRunsTheEntryAndEveryKeyActsInOrder) {
    loadText(kRunMenu);
    RegisterBuiltinFunction("testin merkintä", &recordFunction);
    ShellHooks().listWindow = &recordList;
    DispoWindow* w = open("ajo");
    repaint(w);
    // The first row starts 10 mm down, and half a line more hits its middle. The x of 12 mm falls
    // just inside the text, which starts at 10 mm.
    const int y = static_cast<int>(10 * w->pixelsPerMm()) + w->lineHeight() / 2;
    test::DoubleClick(w->hwnd(), {static_cast<int>(12 * w->pixelsPerMm()), y});
    test::RunUntilIdle();
    // Both actions of the entry run, the list before the function. The data is already there,
    // although the menu text defines no "asiakas" block.
    ASSERT_EQ(g_events, (std::vector<std::string>{"list Asiakkaat browsing data", "function"}));
    EXPECT_NE(FindMole(Intern("asiakas"), App().DefinitionRoot), nullptr) << "the missing data Mole is made";

    g_events.clear();
    // Two line heights below the first row is row 2. A single click selects without running
    // anything; Return then tries the entry.
    test::Click(w->hwnd(), {20, y + 2 * w->lineHeight()});
    EXPECT_EQ(w->scroll().selection, 2);
    test::SendKey(w->hwnd(), VK_RETURN);
    EXPECT_TRUE(g_events.empty()) << "an unknown function does nothing";
    EXPECT_TRUE(test::ShownMessageBoxes().empty());
}

TEST_F(DispoWindowTest, PrefunctionAnsweredNoOpensNothingAndKeepsTheRecord) {
    loadText(kRunMenu);
    loadText("asiakas {\n nimi = \"Aapo\"\n}\n");
    ShellHooks().queryWindow = &recordQuery;
    Node* aapo = firstBlockOf("asiakas");
    DispoWindow* w = open("ajo", aapo);
    // Selects row 1 directly; the row travels in the last argument.
    SendMessage(w->hwnd(), kSetSelection, 0, 1);

    // The answer is set up before the key, because the box is asked and answered while the key is
    // being handled.
    test::ScriptMessageBox(IDNO);
    test::SendKey(w->hwnd(), VK_SPACE);
    ASSERT_EQ(test::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(test::ShownMessageBoxes()[0].text, L1("Haluatko tehdä nyt uuden asiakkaan!"));
    EXPECT_EQ(test::ShownMessageBoxes()[0].caption, "Uusi asiakas");
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(App().CurrentRecord, aapo);

    // The same entry again, now answered Yes: the record is made, becomes current, and is handed
    // to the query, hence "record" in the event.
    test::ScriptMessageBox(IDYES);
    test::SendKey(w->hwnd(), VK_SPACE);
    EXPECT_EQ(g_events, (std::vector<std::string>{"query Uusi record"}));
    Node* created = firstBlockOf("asiakas");
    EXPECT_NE(created, aapo) << "the new record is the first of its Mole";
    EXPECT_EQ(created->next, aapo);
    EXPECT_EQ(App().CurrentRecord, created);
}

// Opening on another record saves the old one before loading the new; opening on the same one
// again does neither. A null record saves what was current and loads nothing, so the four openings
// leave four calls.
TEST_F(DispoWindowTest, OpeningMakesTheRecordCurrentByTheRule) {
    loadText("dispositio {\n nimi = \"d\"\n}\nasiakas {\n nimi = \"A\"\n}\nasiakas {\n nimi = \"B\"\n}\n");
    static std::vector<std::string> calls;
    calls.clear();
    ShellHooks().saveRecordDetails = [](Node* r) { calls.push_back(std::string("save ") + ValueIn(r, "nimi")); };
    ShellHooks().loadRecordDetails = [](Node* r) { calls.push_back(std::string("load ") + ValueIn(r, "nimi")); };
    Node* a = firstBlockOf("asiakas");
    Node* b = a->next;
    open("d", a);
    open("d", b);
    open("d", b);
    open("d", nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"load A", "save A", "load B", "save B"}));
    EXPECT_EQ(App().CurrentRecord, nullptr);
}

const char* kDataMenu =
    "dispositio {\n nimi = \"tiedot\"\n datatextfile = \"tilaus.txt\"\n datatieto = \"tilaus\"\n"
    " kappale {\n  teksti = \"a\"\n }\n}\n";

// The first opening reads two orders, the second deletes one and writes the file on closing, and
// the third shows that the tree is used as it stands.
TEST_F(DispoWindowTest, DataTextFileIsReadOnceAndWrittenBackOnClosing) {
    loadText(kDataMenu);
    writeScrambled("tilaus.txt", "tilaus {\n nro = \"1\"\n}\ntilaus {\n nro = \"2\"\n}\n");
    for (int i = 0; i < 3; ++i) {
        DispoWindow* w = open("tiedot");
        const WindowHandle h = w->hwnd();
        if (i == 1) {
            // A record deleted with no record current: the closing writes it away too.
            Mole* orders = FindMole(Intern("tilaus"), App().DefinitionRoot);
            // The link is set from the result of the release, so the remaining order does not
            // point at freed nodes.
            orders->atoms->next = ReleaseChain(orders->atoms->next);
        }
        CloseWindow(h);
        test::RunUntilIdle();
        ASSERT_FALSE(IsWindow(h));
    }
    Mole* orders = FindMole(Intern("tilaus"), App().DefinitionRoot);
    int count = 0;
    for (Node* n = AtomsOf(orders); n; n = n->next) ++count;
    // A later reading would have added an order from the file to the one still in the tree.
    EXPECT_EQ(count, 1) << "reopening did not read the file again";
    EXPECT_EQ(readScrambled("tilaus.txt"), "tilaus {\r\n nro=\"1\"\r\n}\r\n");
}

// An office keeps its customers, orders and reserved words in one file: each group named by
// "datatieto" goes back in the order of the keys, a group that does not exist is passed
// over, and the file reads back into the same groups.
TEST_F(DispoWindowTest, EveryDataGroupNamedGoesIntoTheOneDataTextFile) {
    loadText("dispositio {\n nimi = \"toimisto\"\n datatextfile = \"toimisto.txt\"\n datatieto = \"asiakas\"\n"
             " datatieto = \"puuttuva\"\n datatieto = \"tilaus\"\n}\n");
    // The file starts with "tilaus" while the keys name "asiakas" first, so the order found after
    // closing can come only from the keys.
    writeScrambled("toimisto.txt", "tilaus {\n nro = \"1\"\n}\nasiakas {\n nimi = \"A\"\n}\n");
    DispoWindow* w = open("toimisto");
    const WindowHandle h = w->hwnd();
    // Loaded while the window is open, B joins the group after A and is written with it.
    loadText("asiakas {\n nimi = \"B\"\n}\n");
    CloseWindow(h);
    test::RunUntilIdle();
    EXPECT_EQ(readScrambled("toimisto.txt"),
              "asiakas {\r\n nimi=\"A\"\r\n}\r\nasiakas {\r\n nimi=\"B\"\r\n}\r\ntilaus {\r\n nro=\"1\"\r\n}\r\n");
}

// An empty file counts as read, unlike one that fails to read, so closing may write to it.
TEST_F(DispoWindowTest, AnEmptyDataTextFileTakesTheRecordsMadeSince) {
    loadText(kDataMenu);
    writeScrambled("tilaus.txt", "");
    DispoWindow* w = open("tiedot");
    const WindowHandle h = w->hwnd();
    loadText("tilaus {\n nro = \"7\"\n}\n");
    CloseWindow(h);
    test::RunUntilIdle();
    EXPECT_EQ(readScrambled("tilaus.txt"), "tilaus {\r\n nro=\"7\"\r\n}\r\n");
}

TEST_F(DispoWindowTest, DataTextFileThatFailedToReadIsNeverOverwritten) {
    loadText(kDataMenu);
    // A long file whose first piece lies inside one block: the reader stops without the rest.
    const std::string damaged = "tilaus {\n nro = \"1\"\n muistio = \"" + std::string(70000, 'x') + "\"\n}\n";
    writeScrambled("tilaus.txt", damaged);
    // The raw bytes are compared, so even a rewrite of the same records in another layout would be
    // noticed.
    const std::string before = readFile("tilaus.txt");
    // Gives the closing something it could write, so an unchanged file shows that the write was
    // held back.
    loadText("tilaus {\n nro = \"9\"\n}\n");
    DispoWindow* w = open("tiedot");
    const WindowHandle h = w->hwnd();
    CloseWindow(h);
    test::RunUntilIdle();
    EXPECT_EQ(readFile("tilaus.txt"), before);
}

}  // namespace
}  // namespace taskora

namespace taskora {
namespace {

// The first disposition has no doccaption, so its help page is titled "Help"; the second brings
// the title "Ohje". Both ways are checked with F1.
const char* kMessagesMenu =
    "dispositio {\n nimi = \"viestit\"\n docfile = \"doc\\dispo.txt\"\n"
    " kappale {\n  teksti = \"Ryhmät\"\n  käynnistä menu = \"x\"\n  prefunction = \"tee_ryhmä\"\n }\n}\n"
    "dispositio {\n nimi = \"otsikoitu\"\n docfile = \"doc\\a.txt\"\n doccaption = \"Ohje\"\n}\n"
    "asiakas {\n nimi = \"A\"\n}\nasiakas {\n nimi = \"B\"\n}\n";

TEST_F(DispoWindowTest, MessagesFromListsMenusAndHelp) {
    loadText(kMessagesMenu);
    static std::vector<std::string> seen;
    seen.clear();
    ShellHooks().buildGroupList = []() -> Node* { return AtomsOf(FindMole(Intern("asiakas"), App().DefinitionRoot)); };
    // Positions count from 1. For 2 the counter reaches 0 at the second node; past the end, or for
    // 0, it gives null.
    ShellHooks().groupAt = [](Node* list, int position) -> Node* {
        for (Node* n = list; n; n = n->next)
            if (--position == 0) return n;
        return nullptr;
    };
    ShellHooks().runGroupSummary = [](Node* group) { seen.push_back(std::string("summary ") + ValueIn(group, "nimi")); };
    DispoWindow* w = open("viestit");
    test::SendKey(w->hwnd(), VK_F1);
    test::SendKey(w->hwnd(), VK_RETURN);
    // The group menu: the choice list titled "Menu", whose pick comes back as kChosenGroup.
    const WindowHandle menu = FindWindow("MenuClass", "Menu");
    ASSERT_NE(menu, kNoWindow);
    // Two presses and Return pick position 2, the group B, which the summary hook then receives.
    test::SendKey(menu, VK_DOWN);
    test::SendKey(menu, VK_DOWN);
    test::SendKey(menu, VK_RETURN);
    EXPECT_FALSE(IsWindow(menu));
    SendMessage(w->hwnd(), kChosenGroup, 5);  // no such group: nothing
    EXPECT_EQ(seen, (std::vector<std::string>{"summary B"}));
    EXPECT_EQ(OpenHelpPages(m_frame->hwnd()), (std::vector<std::string>{"Help|doc\\dispo.txt"}));
    // Position 5 found no group and left the earlier choice in place.
    EXPECT_EQ(w->chosenGroup(), w->groupList()->next);
    w->setGroupList(nullptr);  // the tree's own blocks, not a list of the window's (no release hook here)

    Node* a = firstBlockOf("asiakas");
    // The record travels as a pointer in the last argument.
    SendMessage(w->hwnd(), kChosenRecord, 0, reinterpret_cast<intptr_t>(a));
    EXPECT_EQ(App().CurrentRecord, a);
    SendMessage(w->hwnd(), kChosenRecord, 0, 0);
    EXPECT_EQ(App().CurrentRecord, a) << "a null record is ignored";

    test::SendKey(open("otsikoitu")->hwnd(), VK_F1);
    EXPECT_EQ(OpenHelpPages(m_frame->hwnd()),
              (std::vector<std::string>{"Help|doc\\dispo.txt", "Ohje|doc\\a.txt"}));
}


// The entry shows the value "nimi" of the node the window is opened on, so the drawn text tells
// which node the window is reading.
const char* kShownData =
    "dispositio {\n nimi = \"kortti\"\n kappale {\n  näyttö = \"nimi\"\n }\n}\n"
    "asiakas {\n nimi = \"A\"\n}\nasiakas {\n nimi = \"B\"\n}\n";

// The window's data is held: a record it shows that is freed elsewhere is not read again
// (the window closes); a group it was opened on that is rebuilt is followed.
TEST_F(DispoWindowTest, DataFreedElsewhereClosesTheWindowAndDataRebuiltIsFollowed) {
    loadText(kShownData);
    Mole* customers = FindMole(Intern("asiakas"), App().DefinitionRoot);
    Node* a = customers->atoms;
    DispoWindow* w = OpenDisposition(m_frame, "Dispositio", a, nullptr, "kortti", true);
    ASSERT_NE(w, nullptr);
    const WindowHandle shown = w->hwnd();
    EXPECT_NE(repaint(w).findText("A"), nullptr);

    // The window is told of the release at once and drops its pointer, but it closes only when the
    // loop runs. A paint can fall in between, and it shows "Tuntematon".
    ASSERT_EQ(ReleaseFromList(&customers->atoms, a), 1);  // a list delete
    EXPECT_EQ(w->data(), nullptr);
    EXPECT_NE(repaint(w).findText("Tuntematon"), nullptr) << "a paint before the close reads nothing freed";
    test::RunUntilIdle();
    EXPECT_FALSE(IsWindow(shown));

    Node* b = customers->atoms;
    w = OpenDisposition(m_frame, "Dispositio", b, nullptr, "kortti", true);
    ASSERT_NE(w, nullptr);
    keep(w->hwnd());
    Node* rebuilt = CopyNode(b, 1);
    // Cuts the copy off from any sibling, so that the release at the end frees this one record
    // alone.
    rebuilt->next = nullptr;
    SetChildValue(rebuilt, "nimi", "B2");
    // Must come before the old record is released: the window then already holds the copy. In the
    // other order it would lose its data and close, as in the first half.
    ReplaceHeldRecord(b, rebuilt);
    ASSERT_EQ(ReleaseFromList(&customers->atoms, b), 1);
    test::RunUntilIdle();
    ASSERT_TRUE(IsWindow(w->hwnd()));
    EXPECT_EQ(w->data(), rebuilt);
    EXPECT_NE(repaint(w).findText("B2"), nullptr);
    // The window goes first because it still shows the copy, which was never linked into the tree
    // and is therefore freed by the test.
    DestroyWindow(w->hwnd());
    test::RunUntilIdle();
    ReleaseChain(rebuilt);
}

// A window on the main tree outlives the tree it was opened on: it shows the tree that
// replaced it.
TEST_F(DispoWindowTest, AWindowOnTheMainTreeFollowsTheTreeThatReplacesIt) {
    loadText(kMenu);
    DispoWindow* w = open("valikko");
    keep(w->hwnd());
    // The new tree is loaded before the loop runs again, so the window finds a root to move to
    // when it deals with the loss of the old one.
    App().DefinitionRoot = ReleaseChain(App().DefinitionRoot);
    loadText(kMenu);
    test::RunUntilIdle();
    ASSERT_TRUE(IsWindow(w->hwnd()));
    EXPECT_EQ(w->data(), App().DefinitionRoot);
    EXPECT_NE(repaint(w).findText("Mittaukset"), nullptr);
}

// The group menu's list and the group picked from it are held too: freed elsewhere they are
// forgotten, never released a second time when the window goes.
TEST_F(DispoWindowTest, AGroupListFreedElsewhereIsForgotten) {
    loadText(kMessagesMenu);
    static int released;
    released = 0;
    // Here the list is a copy belonging to the window, not the tree's own blocks, so the window
    // would normally hand it to the release hook.
    ShellHooks().buildGroupList = []() -> Node* { return CopyChain(AtomsOf(FindMole(Intern("asiakas"), App().DefinitionRoot))); };
    ShellHooks().releaseGroupList = [](Node* list) -> Node* {
        ++released;
        return ReleaseChain(list);
    };
    ShellHooks().groupAt = [](Node* list, int position) -> Node* {
        for (Node* n = list; n; n = n->next)
            if (--position == 0) return n;
        return nullptr;
    };
    DispoWindow* w = open("viestit");
    const WindowHandle shown = w->hwnd();
    test::SendKey(shown, VK_RETURN);
    SendMessage(shown, kChosenGroup, 2);
    ASSERT_NE(w->chosenGroup(), nullptr);

    Node* list = w->groupList();
    ReleaseChain(list->next);  // the chosen group goes by itself
    // The freed node is unlinked at once, or releasing the list below would free it a second time.
    list->next = nullptr;
    EXPECT_EQ(w->chosenGroup(), nullptr);
    EXPECT_EQ(w->groupList(), list);
    ReleaseChain(list);
    EXPECT_EQ(w->groupList(), nullptr);
    DestroyWindow(shown);
    test::RunUntilIdle();
    // Both holds were already cleared, so destroying the window leaves nothing to hand to the
    // hook.
    EXPECT_EQ(released, 0);
}

}  // namespace
}  // namespace taskora
