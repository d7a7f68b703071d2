// The list window as a user meets it: opened on a definition and a group, painted (read
// from the drawing record), driven by keys, clicks, its buttons and its search field.
#include "forms/lists/lista_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/message_catalogue.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/record_holds.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/lists/list_opening.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/mdi.h"
#include "platform/message_box.h"
#include "platform/test_support.h"
#include "shell/controls/menu_class.h"
#include "shell/controls/my_edit_window.h"
#include "shell/controls/nappi_window.h"
#include "shell/dispo_window.h"
#include "shell/current_record.h"
#include "shell/dispatcher.h"
#include "shell/shell_hooks.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

// Log shared by the recording hooks and the tests. recordQuery and recordPage append one line per
// call, and a test compares the whole vector, so both the calls and their order are checked. It is
// a global because a plain function can reach nothing of the fixture. It outlives each test, so
// SetUp empties it, and a test that opens several windows clears it again before each case.
std::vector<std::string> g_events;

// Columns: sukunimi 10 characters (96 px), etunimi with its own header (80 px), a column
// without "pituus", kaupunki 12 (112 px): 288 px in all.
const char* kDefinition =
    "resource {\n listan nimi = \"asiakkaat\"\n listan otsikko = \"Asiakkaat\"\n datatieto = \"asiakas\"\n"
    " otsikko#lista {\n  nimi = \"sukunimi\"\n  pituus = \"10\"\n }\n"
    " otsikko#lista {\n  nimi = \"etunimi\"\n  pituus = \"8\"\n  teksti = \"Etunimi\"\n }\n"
    " otsikko#lista {\n  nimi = \"piilotettu\"\n }\n"
    " otsikko#lista {\n  nimi = \"kaupunki\"\n  pituus = \"12\"\n }\n"
    " haku#lista {\n  nimi = \"sukunimi\"\n }\n"
    " haku#lista {\n  nimi = \"kaupunki\"\n }\n"
    " sorttaus#lista {\n  nimi = \"sukunimi\"\n  lajittelu = \"ascii\"\n }\n"
    " sorttaus#lista {\n  nimi = \"numero\"\n  lajittelu = \"number\"\n }\n"
    " sorttaus#lista {\n  nimi = \"numero\"\n  lajittelu = \"ascii\"\n }\n"
    " sorttaus#lista {\n  nimi = \" \"\n  lajittelu = \"ascii\"\n }\n"
    "}\n";

// Builds one record as source text for loadText. Several of these joined together become
// successive records of the one group "asiakas", in the order written, which is why tests can
// reach the second as AtomsOf(group())->next. The values go in unescaped, so they must not contain
// a quote.
std::string customer(const std::string& surname, const std::string& first = "Aapo", const std::string& city = "Oulu") {
    return "asiakas {\n sukunimi = \"" + surname + "\"\n etunimi = \"" + first + "\"\n kaupunki = \"" + city + "\"\n}\n";
}

// A test loads a definition and records as text, opens the list with open(), drives it with
// simulated input, and reads the result from scroll() or from what a repaint draws. The definition
// must be loaded before open(), which looks it up by name.
class ListaWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_events.clear();
        // A list opens as a child of this frame, so every test needs it first. An ASSERT in SetUp
        // keeps the test body from running on a null frame.
        m_frame = openMdiFrame();
        ASSERT_NE(m_frame, nullptr);
    }
    // Looks the group up from the root on each call and keeps no pointer, so it stays right when
    // the tree gains a new head or the group is replaced during a test.
    Mole* group(const char* name = "asiakas") { return FindMole(Intern(L1(name).c_str()), App().DefinitionRoot); }
    // Opens the list "asiakkaat" (or another) on its top-level group.
    ListaWindow* open(const char* list = "asiakkaat", bool choosing = false, WindowHandle owner = kNoWindow) {
        Node* definition = FindListDefinition(list);
        // EXPECT and not ASSERT: a fatal assertion returns without a value and so does not compile
        // in a function that returns a pointer.
        EXPECT_NE(definition, nullptr);
        // A null parent means the top level. The group is made when no record has been loaded, so
        // a test can open an empty list by loading the definition alone.
        Node* data = FindOrMakeGroup(ValueIn(definition, "datatieto"), nullptr);
        const WindowHandle h = OpenListWindow(m_frame->hwnd(), owner, ValueIn(definition, "listan otsikko"),
                                              definition, data, choosing);
        // Lets the messages posted while opening run, so the caller meets a settled window. The
        // cast then gives null when no list window was opened, which is what the ASSERT_NE after
        // open() catches.
        test::RunUntilIdle();
        return dynamic_cast<ListaWindow*>(WindowFromHandle(h));
    }
    // Starts the recording before the window is invalidated, then forces the paint at once with
    // UpdateWindow, so the recording holds a whole paint when this returns. The result is a
    // reference to the platform's recording, not a copy.
    const DrawRecording& repaint(ListaWindow* w) {
        DrawRecording& r = test::StartRecording(w->hwnd());
        InvalidateRect(w->hwnd());
        UpdateWindow(w->hwnd());
        return r;
    }
    // The texts drawn at the height of row r.
    std::vector<std::string> rowTexts(const DrawRecording& drawn, ListaWindow* w, int row) {
        std::vector<std::string> texts;
        // Rows begin below the header and take one pixel more than the text height, for the
        // separator. With a line height of 16, row 0 is at 62 + 16 = 78 and row 1 at 78 + 17 = 95.
        // Texts are matched on this exact top, so a change in the window's layout must be made
        // here too.
        const int y = 62 + w->lineHeight() + row * (w->lineHeight() + 1);
        for (const DrawRecord& t : drawn.ofKind(DrawRecord::Text))
            if (t.rect.top == y) texts.push_back(t.text);
        return texts;
    }
    // Sums up the first rows as one string of their first drawn texts, joined by commas, with "-"
    // for a row where nothing was drawn. A group holding only Berg gives "Berg,-" for two rows. It
    // repaints first, so it shows the present state and not an older recording.
    std::string firstCells(ListaWindow* w, int rows) {
        const DrawRecording& drawn = repaint(w);
        std::string out;
        for (int r = 0; r < rows; ++r) {
            const auto texts = rowTexts(drawn, w, r);
            out += (r ? "," : "") + (texts.empty() ? std::string("-") : texts[0]);
        }
        return out;
    }
    // Opened in SetUp, and opened again by a test that calls nextRun(), since the old pointer
    // belongs to the run before.
    MdiFrame* m_frame = nullptr;
};

// Checks the layout pixel by pixel. Column starts are running sums of the widths, 0, 96 and 96 +
// 80 = 176, so the column without a width takes no room between the second and the last.
TEST_F(ListaWindowTest, PaintsHeaderRowsSeparatorsAndTheSelection) {
    loadText(kDefinition);
    loadText(customer("Virtanen") + customer("Korhonen", "Bea", "Turku"));
    ListaWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetClassName(w->hwnd()), "ListaWindow");
    EXPECT_EQ(GetWindowText(w->hwnd()), "Asiakkaat");
    const DrawRecording& drawn = repaint(w);
    const int lh = w->lineHeight();
    // The expected positions are all built from the line height. A height of zero would let rows
    // fall together and still match.
    ASSERT_GT(lh, 0);
    struct Want {
        const char* text;
        int x;
        int y;
    } want[] = {
        {"sukunimi", 0, 61}, {"Etunimi", 96, 61}, {"kaupunki", 176, 61},
        {"Virtanen", 0, 62 + lh}, {"Aapo", 96, 62 + lh}, {"Oulu", 176, 62 + lh},
        {"Korhonen", 0, 63 + 2 * lh}, {"Bea", 96, 63 + 2 * lh}, {"Turku", 176, 63 + 2 * lh},
    };
    for (const Want& e : want) {
        const DrawRecord* t = drawn.findText(e.text);
        ASSERT_NE(t, nullptr) << e.text;
        EXPECT_EQ(t->rect.left, e.x) << e.text;
        EXPECT_EQ(t->rect.top, e.y) << e.text;
    }
    EXPECT_EQ(drawn.findText("piilotettu"), nullptr) << "a column without pituus is not drawn";
    const Rect client = GetClientRect(w->hwnd());
    int dotted = 0, solid = 0;
    for (const DrawRecord& l : drawn.ofKind(DrawRecord::Line)) {
        if (l.pen.style == PS_DOT) {
            ++dotted;
            EXPECT_EQ(l.pen.color, RGB(0, 0, 255));
            // The right 20 pixels belong to the vertical bar, so separators and the selection stop
            // short of it.
            EXPECT_EQ(l.to.x, client.width() - 20);
        } else {
            ++solid;
        }
    }
    EXPECT_EQ(solid, 3) << "y 30, y 60 and under the header";
    EXPECT_GT(dotted, 10) << "separators run down the page past the records";
    const auto inversions = drawn.ofKind(DrawRecord::Inversion);
    ASSERT_EQ(inversions.size(), 1u);
    // The selected row is inverted over the text height only, from 62 + lh to 62 + 2 * lh, which
    // leaves the separator pixel below it as it was.
    EXPECT_EQ(inversions[0].rect, (Rect{0, lh + 62, client.width() - 20, 2 * lh + 62}));
    // Counted from zero: two records give 1.
    EXPECT_EQ(w->scroll().last, 1);
    EXPECT_EQ(GetFocus(), w->hwnd()) << "a list that opens takes the keys";
}

// Uses 60 records so that they do not fit on one page. The keys are sent one after another to the
// same window, so each expectation starts from the state the key before it left.
TEST_F(ListaWindowTest, KeysMoveTheSelectionAndScroll) {
    loadText(kDefinition);
    std::string text;
    for (int i = 0; i < 60; ++i) text += customer("N" + std::to_string(i));
    loadText(text);
    ListaWindow* w = open();
    repaint(w);
    // Read after a paint and kept in a local, because the later keys scroll the list and the
    // page-down checks need the value of the first page.
    const int64_t last = w->scroll().last;
    ASSERT_GT(last, 4);
    test::SendKey(w->hwnd(), VK_DOWN);
    EXPECT_EQ(w->scroll().selected, 1);
    test::SendKey(w->hwnd(), VK_END);
    EXPECT_EQ(w->scroll().selectedRecord(), 59) << "End selects the last record";
    test::SendKey(w->hwnd(), VK_HOME);
    test::SendKey(w->hwnd(), VK_HOME);
    EXPECT_EQ(w->scroll().first, 0);
    EXPECT_EQ(w->scroll().selected, 0);
    test::SendKey(w->hwnd(), VK_NEXT);
    // The first page down only moves the selection to the last row of the page. The second one
    // scrolls, and the row that was last becomes the top row, so one record is seen on both pages.
    EXPECT_EQ(w->scroll().selected, last);
    test::SendKey(w->hwnd(), VK_NEXT);
    EXPECT_EQ(w->scroll().first, last);
    EXPECT_EQ(firstCells(w, 1), "N" + std::to_string(last));
}


// A window that stands where a disposition would, hearing the chooser's record.
class Owner : public Window {
public:
    Owner() : Window(ClassNamed("Owner")) {}
    long handle(const Message& m) override {
        if (m.message == kChosenRecord) {
            ++heard;
            chosen = ChosenRecordOf(m);
            return 0;
        }
        return Window::handle(m);
    }
    int heard = 0;
    Node* chosen = nullptr;
};

// Only the definition is loaded, so open() makes an empty group. The texts are compared as a whole
// list, which proves that no record text was drawn, while the separators still fill the page.
TEST_F(ListaWindowTest, AnEmptyGroupPaintsTheHeaderAndSeparatorsOnly) {
    loadText(kDefinition);
    ListaWindow* w = open();
    ASSERT_NE(w, nullptr);
    const DrawRecording& drawn = repaint(w);
    EXPECT_EQ(drawn.texts(), (std::vector<std::string>{"sukunimi", "Etunimi", "kaupunki"}));
    EXPECT_GT(drawn.ofKind(DrawRecord::Line).size(), 10u);
    // With no records there is nowhere to scroll to, so each of these keys must leave the top row
    // at 0, and the bar must show 0 although there is no record count to take a share of.
    for (uint32_t key : {VK_END, VK_NEXT, VK_DOWN}) {
        test::SendKey(w->hwnd(), key);
        EXPECT_EQ(w->scroll().first, 0) << key;
    }
    EXPECT_EQ(GetScrollPos(w->verticalBar(), SB_CTL), 0);
}

TEST_F(ListaWindowTest, TheVerticalBarShowsAndSetsTheTopRow) {
    loadText(kDefinition);
    std::string text;
    for (int i = 0; i < 200; ++i) text += customer("N" + std::to_string(i));
    loadText(text);
    ListaWindow* w = open();
    repaint(w);
    // The high word carries the thumb position. Position 50 puts record 100 of 200 at the top, as
    // a share in hundredths does: 50 * 200 / 100 = 100. Read back, the bar shows 100 * 100 / 200 =
    // 50.
    SendMessage(w->hwnd(), WM_VSCROLL, SB_THUMBPOSITION | (50u << 16), static_cast<intptr_t>(w->verticalBar()));
    EXPECT_EQ(w->scroll().first, 100);
    EXPECT_EQ(firstCells(w, 1), "N100");
    EXPECT_EQ(GetScrollPos(w->verticalBar(), SB_CTL), 50);
}

// Captions are looked up by message number and not spelled out, so the test holds in whichever
// language is installed. Buttons are numbered from 11 and lie side by side, 60 pixels each: button
// 13 spans x 120 to 180.
TEST_F(ListaWindowTest, ButtonsCarryTheCataloguesCaptionsAndTheirKeys) {
    loadText(kDefinition);
    struct Want {
        int number;
        int caption;  // in the installed catalogue's language
        const char* key;
    } browsing[] = {{11, 104, "<ESC>"}, {12, 105, "<F2>"}, {13, 106, "<Ins>"}, {14, 107, "<Del>"},
                    {15, 108, "<F5>"},  {16, 109, "<F6>"}, {17, 103, "<F1>"}};
    ListaWindow* w = open();
    for (const Want& b : browsing) {
        auto* button = dynamic_cast<NappiWindow*>(WindowFromHandle(w->button(b.number)));
        ASSERT_NE(button, nullptr) << b.number;
        // Without this, a message absent from the catalogue could match an empty button caption
        // and the comparison below would still pass.
        EXPECT_FALSE(MessageText(b.caption).empty());
        EXPECT_EQ(button->firstLine(), MessageText(b.caption)) << b.number;
        EXPECT_EQ(button->secondLine(), b.key) << b.number;
        EXPECT_EQ(GetWindowRect(button->hwnd()), (Rect{(b.number - 11) * 60, 0, (b.number - 10) * 60, 30}));
    }
    // In a chooser the first button has another caption and names two keys, since there both Esc
    // and Enter hand back the selected record and close.
    ListaWindow* chooser = open("asiakkaat", true);
    auto* close = dynamic_cast<NappiWindow*>(WindowFromHandle(chooser->button(11)));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->firstLine(), MessageText(110));
    EXPECT_EQ(close->secondLine(), "<ESC,RET>");
    const Rect client = GetClientRect(w->hwnd());
    EXPECT_EQ(GetWindowRect(w->searchField()), (Rect{10, 33, client.width() - 10, 57}));
    EXPECT_EQ(GetWindowRect(w->verticalBar()), (Rect{client.width() - 20, 60, client.width(), client.height() - 20}));
}

// F5 and its button depend on where the focus is: from the list they only move it to the field,
// from the field they search and give it back. A hit becomes the top row, so scroll().first tells
// which record was found, 1 for Virtanen and 3 for A-Ohonen.
TEST_F(ListaWindowTest, F5MovesTheFocusToTheFieldAndSearchesFromThere) {
    loadText(kDefinition);
    loadText(customer("Aalto") + customer("Virtanen") + customer("Berg") + customer("A-Ohonen"));
    struct Case {
        const char* why;
        bool focusInField;
        const char* text;
        bool fromButton;
        int64_t first;
        bool focusInFieldAfter;
    } cases[] = {
        {"F5 on the list only moves the focus", false, "Vir", false, 0, true},
        {"F5 in the field searches, focus back", true, "Vir", false, 1, false},
        {"F5 in an empty field only moves the focus back", true, "", false, 0, false},
        {"the button from the field searches", true, "Vir", true, 1, false},
        {"the button from the list moves the focus", false, "Vir", true, 0, true},
        {"ÄÖ finds A-O", true, "ÄÖ", false, 3, false},
    };
    for (const Case& c : cases) {
        // Each case opens a window of its own and destroys it at the end, so no top row or search
        // state carries over into the next case.
        ListaWindow* w = open();
        repaint(w);
        auto* field = dynamic_cast<MyEditWindow*>(WindowFromHandle(w->searchField()));
        ASSERT_NE(field, nullptr);
        field->setText(L1(c.text));
        // Set explicitly because a list takes the focus when it opens. The focus held at the
        // moment of the key or click decides what F5 does.
        SetFocus(c.focusInField ? w->searchField() : w->hwnd());
        if (c.fromButton) test::Click(w->button(15), {30, 15});
        else test::SendKey(c.focusInField ? w->searchField() : w->hwnd(), VK_F5);
        test::RunUntilIdle();
        EXPECT_EQ(w->scroll().first, c.first) << c.why;
        EXPECT_EQ(GetFocus() == w->searchField(), c.focusInFieldAfter) << c.why;
        DestroyWindow(w->hwnd());
        test::RunUntilIdle();
    }
}

// Follows the searchFromCurrent flag through three searches. The first finds Virtanen, record 0.
// F7 leaves the flag off, so the next search goes on past it to Virta, record 2. Home turns the
// flag on and selects record 0, so the last search finds that record again.
TEST_F(ListaWindowTest, F7PrintsTheScreenAndLeavesTheSearchGoingOnAsF5Does) {
    loadText(kDefinition);
    loadText(customer("Virtanen") + customer("Berg") + customer("Virta"));
    // Static so that the lambda can use it without a capture. A static keeps its value if the test
    // is run again in the same process, hence the separate assignment to 0.
    static int printed = 0;
    printed = 0;
    ShellHooks().printScreen = [](WindowHandle) { ++printed; };
    ListaWindow* w = open();
    repaint(w);
    auto* field = dynamic_cast<MyEditWindow*>(WindowFromHandle(w->searchField()));
    field->setText("Vir");
    SetFocus(w->searchField());
    test::SendKey(w->searchField(), VK_F5);
    EXPECT_EQ(w->scroll().first, 0);
    test::SendKey(w->hwnd(), VK_F7);
    EXPECT_EQ(printed, 1);
    EXPECT_FALSE(w->scroll().searchFromCurrent) << "F7 keeps the search going on";
    SetFocus(w->searchField());
    test::SendKey(w->searchField(), VK_F5);
    EXPECT_EQ(w->scroll().first, 2) << "the next hit";
    test::SendKey(w->hwnd(), VK_HOME);
    EXPECT_TRUE(w->scroll().searchFromCurrent) << "any other key starts at the selected record again";
    SetFocus(w->searchField());
    test::SendKey(w->searchField(), VK_F5);
    EXPECT_EQ(w->scroll().first, 0) << "the selected record itself";
}

// The lower-case "kuo" finds "Kuopio", so case does not matter, and the hit is in the third field,
// so the search is not bound to the first column. Tab in the field searches on as well, and with
// nothing more to find the top row stays where it was.
TEST_F(ListaWindowTest, EnterInTheSearchFieldFindsAValueBeginningWithTheText) {
    loadText(kDefinition);
    loadText(customer("Aalto") + customer("Berg", "Kalle", "Kuopio") + customer("Koski"));
    ListaWindow* w = open();
    repaint(w);
    auto* field = dynamic_cast<MyEditWindow*>(WindowFromHandle(w->searchField()));
    // A click gives the field the focus before typing, as a user would, instead of setting the
    // text directly.
    test::Click(w->searchField(), {5, 5});
    test::SendChars(w->searchField(), "kuo");
    test::SendKey(w->searchField(), VK_RETURN);
    EXPECT_EQ(w->scroll().first, 1) << "any field: the city";
    EXPECT_EQ(GetFocus(), w->hwnd());
    EXPECT_EQ(field->text(), "kuo");
    SetFocus(w->searchField());
    test::SendKey(w->searchField(), VK_TAB);
    EXPECT_EQ(w->scroll().first, 1) << "no further hit, no wrap-around";
}

TEST_F(ListaWindowTest, DeletingTakesTwoYesAnswers) {
    struct Case {
        std::vector<int> answers;
        size_t questions;
        const char* left;
    } cases[] = {
        {{IDNO}, 1, "Aalto,Berg,Koski"},
        {{IDYES, IDNO}, 2, "Aalto,Berg,Koski"},
        {{IDYES, IDYES}, 2, "Aalto,Koski"},
    };
    for (const Case& c : cases) {
        // Starts from an empty state for each case, so that the record list and the count of shown
        // boxes begin anew. The frame of the last run is gone with it and must be opened again
        // before the definition is loaded.
        nextRun();
        m_frame = openMdiFrame();
        ASSERT_NE(m_frame, nullptr);
        loadText(kDefinition);
        loadText(customer("Aalto") + customer("Berg") + customer("Koski"));
        ListaWindow* w = open();
        repaint(w);
        // Moves the selection to Berg, so a deletion leaves a neighbour on both sides and shows
        // that the right record went.
        test::SendKey(w->hwnd(), VK_DOWN);
        // The answers must be queued before the key is sent, because the boxes come up while the
        // Delete key is still being handled.
        for (int answer : c.answers) test::ScriptMessageBox(answer);
        const int beeps = test::BeepCount();
        test::SendKey(w->hwnd(), VK_DELETE);
        // One beep in all, whether one question is asked or two.
        EXPECT_EQ(test::BeepCount(), beeps + 1);
        const auto& boxes = test::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), c.questions);
        EXPECT_EQ(boxes[0].text, L1("Haluatko varmasti tuhota tämän tiedon"));
        EXPECT_EQ(boxes[0].caption, "Hetkinen !");
        EXPECT_EQ(boxes[0].style, MB_YESNO | MB_ICONQUESTION);
        if (c.questions > 1) {
            EXPECT_EQ(boxes[1].text, "Oletko ihan varma");
            EXPECT_EQ(boxes[1].caption, "Mmmmh !");
        }
        // Only the beginning is compared, because three rows are read even when two records are
        // left: after a deletion the string is "Aalto,Koski,-" and the last "-" is not part of the
        // expectation.
        EXPECT_EQ(firstCells(w, 3).substr(0, std::string(c.left).size()), c.left);
    }
}

// The steps build on each other in one window: a refusal before the questions, a refusal after
// them, a record that disappears between them, and a row without a record. Berg stays selected
// from the first Down until the last one.
TEST_F(ListaWindowTest, ARecordInUseIsNotDeletedAndNothingAfterTheLastRecordIs) {
    loadText(kDefinition);
    loadText(customer("Aalto") + customer("Berg"));
    ListaWindow* w = open();
    repaint(w);
    // Row 0 is selected in a new list, so this makes the very record that Delete is about to act
    // on the current one.
    MakeRecordCurrent(AtomsOf(group()));
    test::SendKey(w->hwnd(), VK_DELETE);
    ASSERT_EQ(test::ShownMessageBoxes().size(), 1u) << "no questions for a record that is current";
    EXPECT_EQ(test::ShownMessageBoxes()[0].text, L1(kRecordInUseText));
    EXPECT_EQ(firstCells(w, 2), "Aalto,Berg");

    // A record another window keeps, taken while the questions are up: refused after them.
    HeldNode form(HoldKind::kKeep);
    test::SendKey(w->hwnd(), VK_DOWN);
    // The callback runs while the box is up, so the hold comes after the first check has passed.
    // This shows that the record is checked once more after the last answer, just before it would
    // be freed.
    test::ScriptMessageBox(IDYES, [&] { form.set(AtomsOf(group())->next); });
    test::ScriptMessageBox(IDYES);
    test::SendKey(w->hwnd(), VK_DELETE);
    EXPECT_EQ(test::ShownMessageBoxes().back().text, L1(kRecordInUseText));
    EXPECT_EQ(firstCells(w, 2), "Aalto,Berg");
    // Gives the hold up, so that the next step can free Berg.
    form.set(nullptr);

    // Freed elsewhere while the first question is up: the answers free nothing more.
    test::ScriptMessageBox(IDYES, [&] {
        // Frees the selected record under the open question. A window that kept only a plain
        // pointer would go on to ask about, and free, memory that is gone.
        ASSERT_EQ(ReleaseFromList(&group()->atoms, AtomsOf(group())->next), 1);
    });
    test::ScriptMessageBox(IDYES);
    const size_t shown = test::ShownMessageBoxes().size();
    test::SendKey(w->hwnd(), VK_DELETE);
    EXPECT_EQ(test::ShownMessageBoxes().size(), shown + 1) << "the second question is not asked";
    EXPECT_EQ(firstCells(w, 2), "Aalto,-");

    // The selected row has no record.
    test::SendKey(w->hwnd(), VK_DOWN);
    const size_t before = test::ShownMessageBoxes().size();
    test::SendKey(w->hwnd(), VK_DELETE);
    EXPECT_EQ(test::ShownMessageBoxes().size(), before);
}

// Each way ends in exactly one message to the owner, followed by the close. Down comes first, so
// the answer must be Berg, the second record, and not the one selected at opening. On a row past
// the last record the chooser still answers, with null.
TEST_F(ListaWindowTest, TheChooserReturnsTheSelectedRecordFourWaysAndCloses) {
    loadText(kDefinition);
    loadText(customer("Aalto") + customer("Berg"));
    enum Way { kEnter, kEscape, kButton, kDoubleClick, kEmptyRow };
    for (Way way : {kEnter, kEscape, kButton, kDoubleClick, kEmptyRow}) {
        auto* owner = new Owner;
        ASSERT_EQ(owner->create(m_frame, "owner", 0, 0, 100, 100), 1);
        keep(owner->hwnd());
        ListaWindow* w = open("asiakkaat", true, owner->hwnd());
        ASSERT_NE(w, nullptr);
        repaint(w);
        // The handle is kept because IsWindow can be asked about it after the window has closed,
        // when w must no longer be used.
        const WindowHandle h = w->hwnd();
        const int lh = w->lineHeight();
        test::SendKey(h, VK_DOWN);
        switch (way) {
        case kEnter: test::SendKey(h, VK_RETURN); break;
        case kEscape: test::SendKey(h, VK_ESCAPE); break;
        case kButton: test::Click(w->button(11), {30, 15}); break;
        // Two pixels inside row 1. With a line height of 16 this is 62 + 16 + 17 + 2 = 97, in a
        // row that runs from 95 to 111.
        case kDoubleClick: test::DoubleClick(h, {20, 62 + lh + (lh + 1) + 2}); break;
        case kEmptyRow:
            test::SendKey(h, VK_NEXT);
            test::SendKey(h, VK_NEXT);
            test::SendKey(h, VK_RETURN);
            break;
        }
        test::RunUntilIdle();
        EXPECT_FALSE(IsWindow(h)) << way;
        EXPECT_EQ(owner->heard, 1) << way;
        EXPECT_EQ(owner->chosen, way == kEmptyRow ? nullptr : AtomsOf(group())->next) << way;
    }
}

// Set as the queryWindow hook. It logs the form it was asked for, as "form Potilas asiakas Berg".
// A null record means a new one and gives "form Potilas new " with the space at the end, which the
// expected strings must keep. Returning kNoWindow adds no child to the frame, so counts of its
// children stay exact.
WindowHandle recordQuery(WindowHandle, const char* title, Node*, Node* record) {
    g_events.push_back(std::string("form ") + title + " " + (record ? NodeName(record) : "new") + " " +
                       (record ? ValueIn(record, "sukunimi") : ""));
    return kNoWindow;
}

// Set as the printPageWindow hook. It logs title, page name and the surnames of the two records
// passed, with "none" for a null one, as in "page Kipukuvat kipu Berg none".
WindowHandle recordPage(WindowHandle, const char* title, const char* page, Node* data, Node* second) {
    g_events.push_back(std::string("page ") + title + " " + page + " " + (data ? ValueIn(data, "sukunimi") : "none") +
                       " " + (second ? ValueIn(second, "sukunimi") : "none"));
    return kNoWindow;
}

// The second record passed to the picture page is the other one with the same kyselypäivä. The
// first and third record share 1.2.1995, so each is given the other, whether it stands before or
// after; Berg's date is its own, so it gets none. The expected vectors also fix that the form
// comes before the pictures.
TEST_F(ListaWindowTest, OpeningShowsTheDispositionThenTheFormThenThePictures) {
    loadText("resource {\n listan nimi = \"potilaat\"\n listan otsikko = \"Potilaat\"\n datatieto = \"asiakas\"\n"
             " kyselyn otsikko = \"Potilas\"\n dispositio = \"potilas\"\n"
             " otsikko#lista {\n  nimi = \"sukunimi\"\n  pituus = \"10\"\n }\n"
             " kuva#lista {\n  tuloste = \"kipu\"\n }\n}\n"
             "dispositio {\n nimi = \"potilas\"\n kappale {\n  teksti = \"Tiedot\"\n }\n}\n");
    loadText("asiakas {\n sukunimi = \"Aalto\"\n kyselypäivä = \"1.2.1995\"\n}\n"
             "asiakas {\n sukunimi = \"Berg\"\n kyselypäivä = \"2.2.1995\"\n}\n"
             "asiakas {\n sukunimi = \"Aalto2\"\n kyselypäivä = \"1.2.1995\"\n}\n");
    ShellHooks().queryWindow = &recordQuery;
    ShellHooks().printPageWindow = &recordPage;
    struct Case {
        uint32_t key;
        std::vector<uint32_t> before;
        std::vector<std::string> events;
        const char* current;
    } cases[] = {
        {VK_F2, {}, {"form Potilas asiakas Aalto", "page Kipukuvat kipu Aalto Aalto2"}, "Aalto"},
        {VK_SPACE, {VK_DOWN}, {"form Potilas asiakas Berg", "page Kipukuvat kipu Berg none"}, "Berg"},
        {VK_RETURN, {VK_DOWN, VK_DOWN}, {"form Potilas asiakas Aalto2", "page Kipukuvat kipu Aalto2 Aalto"}, "Aalto2"},
        {VK_INSERT, {}, {"form Potilas new ", "page Kipukuvat kipu none none"}, nullptr},
        // Two pages down the selected row is past the last record: opening makes a new one.
        {VK_RETURN, {VK_NEXT, VK_NEXT}, {"form Potilas new ", "page Kipukuvat kipu none none"}, nullptr},
    };
    for (const Case& c : cases) {
        g_events.clear();
        ListaWindow* w = open("potilaat");
        repaint(w);
        for (uint32_t key : c.before) test::SendKey(w->hwnd(), key);
        // Counted after the list has opened, so the one child added later can only come from
        // opening the record. The newest child stands last, which is how the disposition window is
        // found below.
        const size_t children = m_frame->children().size();
        test::SendKey(w->hwnd(), c.key);
        test::RunUntilIdle();
        EXPECT_EQ(g_events, c.events) << c.key << " " << c.before.size();
        EXPECT_EQ(m_frame->children().size(), children + 1) << "the disposition window";
        auto* disposition = dynamic_cast<DispoWindow*>(WindowFromHandle(m_frame->children().back()));
        ASSERT_NE(disposition, nullptr);
        EXPECT_EQ(GetWindowText(disposition->hwnd()), "Dispositio");
        EXPECT_EQ(disposition->data(), group());
        // Opening an existing record makes it the current one; opening a new one leaves no current
        // record, even if the case before had set one.
        if (c.current) {
            EXPECT_STREQ(ValueIn(App().CurrentRecord, "sukunimi"), c.current);
        } else {
            EXPECT_EQ(App().CurrentRecord, nullptr);
        }
        DestroyWindow(disposition->hwnd());
        DestroyWindow(w->hwnd());
        test::RunUntilIdle();
    }
}

// Holds the arguments of the latest call to recordListForm and the number of calls. Tests reset it
// with g_form = {} before the action, as it lives on between tests.
struct FormCall {
    Node* record = nullptr;
    Node* group = nullptr;
    WindowHandle list = kNoWindow;
    WindowHandle disposition = kNoWindow;
    int calls = 0;
} g_form;

WindowHandle recordListForm(WindowHandle, const char*, Node*, Node* record, Node* group, WindowHandle list,
                            WindowHandle disposition) {
    // The right side is built in full before the assignment, so g_form.calls is still the old
    // count when 1 is added.
    g_form = {record, group, list, disposition, g_form.calls + 1};
    return kNoWindow;
}

// Both form hooks are set, so the test shows which one a list prefers: listQueryWindow is called
// and queryWindow is not. Aalto is made current before the list is opened by name, so the "rivi"
// group is made inside Aalto and a new row belongs there.
TEST_F(ListaWindowTest, AFormOpenedFromAListKnowsItsGroupTheListAndTheDisposition) {
    loadText("resource {\n listan nimi = \"rivit\"\n datatieto = \"rivi\"\n kyselyn otsikko = \"Rivi\"\n"
             " dispositio = \"d\"\n}\n");
    loadText(customer("Aalto"));
    Node* aalto = AtomsOf(group());
    MakeRecordCurrent(aalto);
    ShellHooks().listQueryWindow = &recordListForm;
    ShellHooks().queryWindow = &recordQuery;
    g_form = {};
    g_events.clear();
    ListaWindow* w = dynamic_cast<ListaWindow*>(WindowFromHandle(OpenList(m_frame->hwnd(), "rivit")));
    ASSERT_NE(w, nullptr);
    test::SendKey(w->hwnd(), VK_INSERT);
    test::RunUntilIdle();
    EXPECT_EQ(g_form.calls, 1);
    EXPECT_TRUE(g_events.empty()) << "not the form of a record without a list";
    EXPECT_EQ(g_form.record, nullptr);
    EXPECT_EQ(g_form.group, FindMoleIn(Intern("rivi"), aalto)) << "a new row joins the order's own rows";
    EXPECT_EQ(g_form.list, w->hwnd());
    EXPECT_NE(dynamic_cast<DispoWindow*>(WindowFromHandle(g_form.disposition)), nullptr);
}

// Insert gives up the current record before it opens a form. Here that drops the record's child
// groups, and with them the group this list shows, so the window must notice that its group is
// gone before it uses it for the form.
TEST_F(ListaWindowTest, ANewRecordFromAListInTheCurrentRecordsDetailsOpensNothingOnceTheyAreDropped) {
    loadText("resource {\n listan nimi = \"rivit\"\n datatieto = \"rivi\"\n kyselyn otsikko = \"Rivi\"\n"
             " dispositio = \"d\"\n}\n");
    loadText(customer("Aalto"));
    Node* aalto = AtomsOf(group());
    MakeRecordCurrent(aalto);
    // As the detail files do: the details are written and dropped when the record is given up.
    ShellHooks().saveRecordDetails = [](Node* record) { DropChildGroups(record); };
    ShellHooks().listQueryWindow = &recordListForm;
    g_form = {};
    const WindowHandle h = OpenList(m_frame->hwnd(), "rivit");
    ASSERT_TRUE(IsWindow(h));
    test::RunUntilIdle();
    test::SendKey(h, VK_INSERT);
    test::RunUntilIdle();
    EXPECT_EQ(App().CurrentRecord, nullptr);
    EXPECT_EQ(g_form.calls, 0) << "no form for a group that is gone";
    // The close takes effect once the queue has been run, hence the RunUntilIdle before this
    // check.
    EXPECT_FALSE(IsWindow(h)) << "the list of the dropped group closed";
}

TEST_F(ListaWindowTest, DeletingARecordClosesTheListOfItsOwnData) {
    loadText(kDefinition);
    loadText("resource {\n listan nimi = \"rivit\"\n datatieto = \"rivi\"\n"
             " otsikko#lista {\n  nimi = \"tuote\"\n  pituus = \"10\"\n }\n}\n");
    loadText("asiakas {\n sukunimi = \"Aalto\"\n rivi {\n  tuote = \"Tuoli\"\n }\n}\n" + customer("Berg"));
    Node* aalto = AtomsOf(group());
    MakeRecordCurrent(aalto);
    const WindowHandle rows = OpenList(m_frame->hwnd(), "rivit");
    ASSERT_TRUE(IsWindow(rows));
    // Needed before the deletion, since a current record is refused without any question.
    GiveUpCurrentRecord();  // the rows' list stays open on Aalto's rows
    ListaWindow* w = open();
    repaint(w);
    test::ScriptMessageBox(IDYES);
    test::ScriptMessageBox(IDYES);
    test::SendKey(w->hwnd(), VK_DELETE);
    test::RunUntilIdle();
    EXPECT_EQ(firstCells(w, 2), "Berg,-");
    EXPECT_FALSE(IsWindow(rows));
}

// The menu is reached through the focus, which it takes when it opens. It starts with no item
// chosen: one Down and Enter picks the first field, two Downs the second.
TEST_F(ListaWindowTest, SortMenuOffersTheSortFieldsOnceAndSortsByTheChosenOne) {
    loadText(kDefinition);
    loadText("asiakas {\n sukunimi = \"b\"\n numero = \"10\"\n}\n"
             "asiakas {\n sukunimi = \"c\"\n numero = \"9\"\n}\n"
             "asiakas {\n sukunimi = \"a\"\n numero = \"100\"\n}\n");
    ListaWindow* w = open();
    repaint(w);
    test::SendKey(w->hwnd(), VK_F6);
    auto* menu = dynamic_cast<MenuClass*>(WindowFromHandle(GetFocus()));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->list().items.size(), 2u) << "repeats and blank names left out";
    EXPECT_EQ(menu->list().items[0].text, "sukunimi");
    EXPECT_EQ(menu->list().items[1].text, "numero");
    EXPECT_EQ(GetWindowText(menu->hwnd()), "Menu");
    test::SendKey(menu->hwnd(), VK_DOWN);
    test::SendKey(menu->hwnd(), VK_RETURN);
    test::RunUntilIdle();
    EXPECT_EQ(firstCells(w, 3), "a,b,c");
    // numero takes its first block's type, "number": 9 before 10 before 100 (not "ascii").
    test::Click(w->button(16), {30, 15});
    menu = dynamic_cast<MenuClass*>(WindowFromHandle(GetFocus()));
    ASSERT_NE(menu, nullptr);
    test::SendKey(menu->hwnd(), VK_DOWN);
    test::SendKey(menu->hwnd(), VK_DOWN);
    test::SendKey(menu->hwnd(), VK_RETURN);
    test::RunUntilIdle();
    // By number the order is 9, 10, 100, which is c, b, a. As text it would be "10", "100", "9",
    // which is b, a, c, so the result tells the two types apart.
    EXPECT_EQ(firstCells(w, 3), "c,b,a");
    SendMessage(w->hwnd(), kChoiceMade, 3);  // no such item: nothing
    EXPECT_EQ(firstCells(w, 3), "c,b,a");
}

// A null group is reported in a message box and yields no window, while an unknown list name
// yields no window and no box.
TEST_F(ListaWindowTest, WithoutAGroupMessage1026NamesTheDataAndNothingOpens) {
    loadText(kDefinition);
    Node* definition = FindListDefinition("asiakkaat");
    const size_t children = m_frame->children().size();
    EXPECT_EQ(OpenListWindow(m_frame->hwnd(), kNoWindow, "Asiakkaat", definition, nullptr, false), kNoWindow);
    ASSERT_EQ(test::ShownMessageBoxes().size(), 1u);
    const std::string report = FormatMessageText(1026, {"asiakas"});
    // Checks the message itself: if its text had no place for the name, comparing the box with it
    // would still succeed without naming the data.
    EXPECT_NE(report.find("asiakas"), std::string::npos);
    EXPECT_EQ(test::ShownMessageBoxes()[0].text, report);
    EXPECT_EQ(m_frame->children().size(), children);
    EXPECT_EQ(OpenList(m_frame->hwnd(), "puuttuva"), kNoWindow) << "no definition: nothing, silently";
    EXPECT_EQ(test::ShownMessageBoxes().size(), 1u);
}

// Opens the same list three times. The second time a "rivi" group already stands at the top, yet a
// new one is made inside the current record, so the current record goes before the top level. The
// chooser ignores the current record and shows the top group again.
TEST_F(ListaWindowTest, ByNameTheGroupComesFromTheCurrentRecordOrTheTop) {
    loadText(kDefinition);
    loadText("resource {\n listan nimi = \"rivit\"\n listan otsikko = \"Rivit\"\n datatieto = \"rivi\"\n}\n");
    loadText(customer("Aalto"));
    ListaWindow* top = dynamic_cast<ListaWindow*>(WindowFromHandle(OpenList(m_frame->hwnd(), "rivit")));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->group(), group("rivi")) << "made at the top";
    EXPECT_EQ(App().DefinitionRoot, group("rivi")) << "at the head of the tree";
    Node* aalto = AtomsOf(group());
    MakeRecordCurrent(aalto);
    ListaWindow* inner = dynamic_cast<ListaWindow*>(WindowFromHandle(OpenList(m_frame->hwnd(), "rivit")));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->group(), FindMoleIn(Intern("rivi"), aalto)) << "made in the current record";
    // Aalto has field children from its text, so the chain is not empty and the walk ends at the
    // newest child.
    Node* last = static_cast<Atom*>(aalto)->children;
    while (last->next) last = last->next;
    EXPECT_EQ(last, inner->group()) << "as its last child";
    ListaWindow* chooser =
        dynamic_cast<ListaWindow*>(WindowFromHandle(OpenChooserList(m_frame->hwnd(), "rivit", kNoWindow)));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->group(), group("rivi")) << "a chooser always at the top";
}

TEST_F(ListaWindowTest, InVlmrTheTitleCarriesTheIdentityLine) {
    loadText(kDefinition);
    loadText("sovellus {\n ikkunaluokka = \"vlmr\"\n running = \"YES\"\n}\n");
    char suffix[512] = "  010101-123A  Aapo  Aalto";
    // Must be set before open(), as the title is checked right after opening. The suffix brings
    // its own leading spaces and is joined on directly.
    App().CaptionSuffix = suffix;
    ListaWindow* w = open();
    EXPECT_EQ(GetWindowText(w->hwnd()), "Asiakkaat  010101-123A  Aapo  Aalto");
    // The buffer is local to this test, so the shared pointer is cleared before it goes out of
    // scope.
    App().CaptionSuffix = nullptr;
}

TEST_F(ListaWindowTest, AGroupFreedElsewhereClosesTheWindowAndARebuiltOneIsFollowed) {
    loadText(kDefinition);
    loadText(customer("Aalto"));
    ListaWindow* w = open();
    repaint(w);
    const WindowHandle h = w->hwnd();
    Mole* rebuilt = NewMole("asiakas");
    // The window's reference moves over to the new group by itself. That group has no records yet,
    // so the first row is drawn empty.
    ReplaceHeldRecord(group(), rebuilt);
    EXPECT_EQ(w->group(), rebuilt);
    EXPECT_EQ(firstCells(w, 1), "-");
    // From here until the queue is run the window still exists but has no group. The paint and the
    // keys below are sent in that gap, and each of them must cope with a null group.
    ReleaseChain(rebuilt);
    EXPECT_EQ(w->group(), nullptr);
    repaint(w);  // before the close arrives a paint shows nothing and touches nothing freed
    for (uint32_t key : {VK_DOWN, VK_F5, VK_DELETE, VK_F6, VK_RETURN}) test::SendKey(h, key);
    test::RunUntilIdle();
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(ListaWindowTest, TheRightButtonMenuRunsTheButtonsActions) {
    loadText(kDefinition);
    loadText(customer("Aalto") + customer("Berg"));
    ShellHooks().queryWindow = &recordQuery;
    loadText("resource {\n listan nimi = \"lomake\"\n datatieto = \"asiakas\"\n kyselyn otsikko = \"Lomake\"\n}\n");
    ListaWindow* w = open("lomake");
    repaint(w);
    // Chosen in advance, because the menu comes up and is answered while the right click is being
    // handled.
    test::ScriptMenuChoice(kListButtonNew);
    test::Click(w->hwnd(), {100, 200}, test::Button::Right);
    test::RunUntilIdle();
    ASSERT_EQ(test::ShownMenus().size(), 1u);
    EXPECT_EQ(test::ShownMenus()[0].owner, w->hwnd());
    EXPECT_FALSE(test::ShownMenus()[0].menu.items().empty());
    EXPECT_EQ(g_events, (std::vector<std::string>{"form Lomake new "}));
}

// The border of the first column lies at x = 96, and the pointer is let go at 150. Two moves show
// that the width follows the pointer and does not add up the distances: 96 + 34 + 54 would give
// 184.
TEST_F(ListaWindowTest, DraggingAHeaderBorderWidensTheColumnForTheSession) {
    loadText(kDefinition);
    loadText(customer("Virtanen"));
    ListaWindow* w = open();
    repaint(w);
    const int y = 61 + w->lineHeight() / 2;
    test::MouseDown(w->hwnd(), {96, y});
    test::MouseMove(w->hwnd(), {130, y});
    test::MouseMove(w->hwnd(), {150, y});
    test::MouseUp(w->hwnd(), {150, y});
    const DrawRecording& drawn = repaint(w);
    ASSERT_NE(drawn.findText("Etunimi"), nullptr);
    EXPECT_EQ(drawn.findText("Etunimi")->rect.left, 150);
    EXPECT_EQ(drawn.findText("Aapo")->rect.left, 150);
    EXPECT_EQ(w->scroll().selected, 0) << "a drag selects no row";
    // A second window of the same list starts with the dragged width, so the width is kept outside
    // the first window.
    ListaWindow* again = open();
    EXPECT_EQ(again->columns()[0].width, 150) << "the next window of the list keeps it";
}

// The cases run in one window, and those that expect no change rely on the case before. A click at
// y 40, above the rows, keeps row 2 selected, and a click at the height of row 5, past the three
// records, keeps row 0.
TEST_F(ListaWindowTest, ClicksSelectTheRowUnderThePointerAndF1ShowsTheHelp) {
    loadText(kDefinition);
    loadText("resource {\n listan nimi = \"ohje\"\n datatieto = \"asiakas\"\n docfile = \"lista.hlp\"\n}\n"
             "resource {\n listan nimi = \"ohje2\"\n datatieto = \"asiakas\"\n docfile = \"b.hlp\"\n"
             " doccaption = \"Ohje\"\n}\n");
    loadText(customer("Aalto") + customer("Berg") + customer("Koski"));
    ListaWindow* w = open("ohje");
    repaint(w);
    const int lh = w->lineHeight();
    struct Case {
        int y;
        int64_t selected;
    } cases[] = {{62 + lh + 2 * (lh + 1) + 1, 2}, {40, 2}, {62 + lh + 1, 0}, {62 + lh + 5 * (lh + 1), 0}};
    for (const Case& c : cases) {
        test::Click(w->hwnd(), {50, c.y});
        EXPECT_EQ(w->scroll().selected, c.selected) << c.y;
    }
    test::SendKey(w->hwnd(), VK_F1);
    open("ohje2");
    // The list opened last has taken the focus, so this key reaches the second list and not the
    // first.
    test::SendKey(GetFocus(), VK_F1);
    test::RunUntilIdle();
    // Without a doccaption the page is titled "Help"; otherwise the definition's own caption is
    // used. Both pages stay open side by side.
    EXPECT_EQ(OpenHelpPages(m_frame->hwnd()), (std::vector<std::string>{"Help|lista.hlp", "Ohje|b.hlp"}));
}

}  // namespace
}  // namespace taskora
