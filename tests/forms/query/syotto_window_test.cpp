// The query form as a user meets it: opened on a list definition, laid out and drawn, typed
// into with its range bars and masked fields, its calculated fields following the typing and
// the pick menus, the long-text editor, the pop-up menu, help and sub-lists, and saved,
// cancelled or closed by every way there is.
#include "forms/query/syotto_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "core/dates.h"
#include "core/message_catalogue.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "shell/controls/editor123.h"
#include "shell/controls/menu_class.h"
#include "shell/controls/nappi_window.h"
#include "shell/shell_hooks.h"
#include "forms/forms_functions.h"
#include "tests/forms/query/query_form_fixture.h"

namespace taskora {
namespace {

// A window that counts its paints (a list window the form repaints) and closes when asked
// (a disposition window the form closes).
class Watcher : public Window {
public:
    Watcher() : Window(ClassNamed("Watcher")) {}
    // Only the count matters: a test notes it before an action and expects a higher one after it,
    // so no drawing is needed here.
    void paint(DeviceContext&, const Rect&) override { ++paints; }
    int paints = 0;
};

// Fields of every kind: a pick menu, a numeric range, a masked code, a date, a sub-list and
// two calculations, one of them over the pick.
const char* kEveryKind =
    "resource {\n"
    " listan nimi = \"kaikki#lista\"\n datatieto = \"asiakas\"\n kyselyn otsikko = \"Kaikki\"\n"
    " kysely#lista {\n  nimi = \"tila\"\n  teksti = \"Tila\"\n  col = \"0\"\n  row = \"0\"\n  pituus = \"12\"\n"
    "  menu otsikko = \"Valitse\"\n  menu = \"1\"\n  menu = \"3\"\n  menu leveys = \"150\"\n }\n"
    " kysely#lista {\n  nimi = \"kipu\"\n  teksti = \"Kipu 0-10\"\n  col = \"16\"\n  row = \"0\"\n  pituus = \"10\"\n"
    "  alaraja = \"0\"\n  ylaraja = \"10\"\n }\n"
    " kysely#lista {\n  nimi = \"koodi\"\n  col = \"0\"\n  row = \"1\"\n  pituus = \"10\"\n  secretcode = \"1\"\n }\n"
    " kysely#lista {\n  nimi = \"käynti\"\n  col = \"16\"\n  row = \"1\"\n  pituus = \"10\"\n  alkuarvo = \"date\"\n }\n"
    " kysely#lista {\n  nimi = \"rivit\"\n  teksti = \"Rivit\"\n  col = \"0\"\n  row = \"2\"\n  pituus = \"10\"\n"
    "  alilista = \"TRUE\"\n  datatieto = \"rivi\"\n }\n"
    " laskenta#lista {\n  nimi = \"yhteensä\"\n  col = \"16\"\n  row = \"2\"\n  pituus = \"10\"\n"
    "  laskentatapa = \"summa\"\n  tekijä = \"tila\"\n  tekijä = \"kipu\"\n }\n"
    " laskenta#lista {\n  nimi = \"kriisit\"\n  col = \"30\"\n  row = \"2\"\n  pituus = \"4\"\n"
    "  laskentatapa = \"kriisisumma\"\n  tekijä = \"tila\"\n  tekijä = \"kipu\"\n }\n"
    "}\n";

// At namespace scope because the print hook is a lambda without captures, which can reach only
// such variables. The test that uses it sets it to 0 first.
int g_printed = 0;

// Adds openers for the kEveryKind definition to the base fixture. A test opens a form, drives it
// with keys, clicks and messages, lets the message loop run dry, and then reads either the
// controls or the records behind them.
class SyottoWindowTest : public QueryFormTest {
protected:
    // The Finnish catalogue, whose texts the forms were written with.
    void finnish() {
        // Without TASKORA_SOURCE_DIR the catalogue path stays as it was, so the tests that compare
        // Finnish texts then depend on whatever catalogue is already set.
        if (const char* source = std::getenv("TASKORA_SOURCE_DIR"))
            SetCataloguePath(std::string(source) + "/installation/error100.fi");
    }
    // Loads the definition and opens a form on it. With a record the form edits that record and
    // gets no group; without one it gets the "asiakas" group, to which a save appends the new
    // record.
    SyottoWindow* openEveryKind(Node* record = nullptr) {
        Node* def = definition("kaikki#lista", kEveryKind);
        return open(def, record, record ? nullptr : group("asiakas"));
    }
    // Gives the field's position in the form. The same number indexes fieldControl and
    // layout().fields, and is the last parameter of a kChoiceMade message. The name goes through
    // L1 before interning so that names with ä match.
    int indexOf(SyottoWindow* form, const char* utf8Name) {
        return FieldNamed(form->fields(), Intern(L1(utf8Name).c_str()));
    }
    // An existing patient with a few values.
    Node* patient(const std::string& utf8Items) {
        // The text is loaded before the group is looked up, because the new record is then the
        // group's last member. The items must be given in the definition syntax, each ending in a
        // newline.
        loadText("asiakas {\n" + utf8Items + "}\n");
        return lastMember(group("asiakas"));
    }
};

// Walks through the patient form with the keyboard alone, from the first field to the save, and
// checks where the focus is on the way as well as what ends up in the group.
TEST_F(QueryFormTest, ANewRecordIsTypedTabbedThroughCalculatedAndSavedAtTheEndOfItsGroup) {
    Node* def = definition("potilas#lista", kPatientList);
    Mole* patients = group("asiakas");
    // One member is there beforehand, so that the save shows as a step from 1 to 2 and the new
    // record can be seen to come last.
    AppendToList(&patients->atoms, NewBlock("asiakas"));
    SyottoWindow* form = open(def, nullptr, patients);
    ASSERT_NE(form, nullptr);
    // The handle is taken now because after the save the form is gone, and only the handle is used
    // to ask about it.
    const WindowHandle h = form->hwnd();
    EXPECT_EQ(GetClassName(h), "SyottoWindow");
    EXPECT_EQ(GetWindowText(h), "Potilas");
    EXPECT_TRUE(form->isNewRecord());

    // The first field has the focus as the form opens; Tab goes on to the next, typing lands there.
    EXPECT_EQ(GetFocus(), field(form, "sukunimi")->hwnd());
    // The text is converted with L1 before it is sent, since the control takes one character at a
    // time and the UTF-8 ä is two bytes.
    test::SendChars(GetFocus(), L1("Mäkinen"));
    test::SendKey(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), field(form, "etunimi")->hwnd());
    test::SendChars(GetFocus(), "Aino");
    test::SendKey(GetFocus(), VK_TAB);
    test::SendChars(GetFocus(), "175");
    test::SendKey(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), field(form, "paino")->hwnd());
    test::SendChars(GetFocus(), "70");
    test::RunUntilIdle();
    // 70 kg at 175 cm gives 70 / (1.75 * 1.75) = 22.857, shown with two decimals. The message loop
    // has to run first, as the calculated field follows the typing there.
    EXPECT_EQ(shown(form, "bmi"), "22.86");
    // Tab passes the calculated field and wraps round to the first field.
    test::SendKey(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), field(form, "sukunimi")->hwnd());

    EXPECT_EQ(members(patients), 1) << "the new record is the form's own until it is saved";
    test::SendKey(GetFocus(), VK_F12);
    test::RunUntilIdle();
    EXPECT_FALSE(IsWindow(h));
    // An ASSERT, because the checks below read the last member and would look at the old empty
    // block if nothing had been added.
    ASSERT_EQ(members(patients), 2);
    Node* saved = lastMember(patients);
    EXPECT_EQ(NodeName(saved), std::string("asiakas"));
    EXPECT_EQ(valueOf(saved, "sukunimi"), "Mäkinen");
    EXPECT_EQ(valueOf(saved, "etunimi"), "Aino");
    EXPECT_EQ(valueOf(saved, "pituus"), "175");
    EXPECT_EQ(valueOf(saved, "paino"), "70");
    // The calculated value is stored with the typed ones, not just shown.
    EXPECT_EQ(valueOf(saved, "bmi"), "22.86");
}

// Compares three things for each field: the computed layout, what is really drawn, and where the
// child windows stand. A change to the layout arithmetic has to be made in step with the drawing
// to keep this passing.
TEST_F(SyottoWindowTest, BoxesLabelsFramesBitmapsControlsAndButtonsAreWhereTheLayoutPutsThem) {
    finnish();
    SyottoWindow* form = openEveryKind();
    ASSERT_NE(form, nullptr);
    const WindowHandle h = form->hwnd();
    const FormLayout& l = form->layout();
    EXPECT_EQ(form->windowClass().icon, "ICON_8");
    EXPECT_EQ(form->windowClass().cursor, IDC_CROSS);
    // Double clicks reach a window only if its class has this style.
    EXPECT_TRUE(form->windowClass().style & CS_DBLCLKS);
    // Three rows; the widest field ends at 30 * 8 + 16 + 4 * 8 + 16.
    EXPECT_EQ(l.width, 304);
    EXPECT_EQ(l.gap, 16);
    const Rect outer = GetWindowRect(h);
    // The window is 16 wider than the layout: 304 + 16 = 320.
    EXPECT_EQ(outer.width(), 320);
    // The height counts one line more than the three rows of fields. With a line height of 16, for
    // example, it would be 4 * 46 + 32 = 216.
    EXPECT_EQ(outer.height(), 4 * (l.lineHeight + 30) + 32);
    // The expected place is computed from the current screen size and not written as numbers, so
    // the test does not depend on the screen it runs on.
    const Point at = FormPlace(l.window, {GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)});
    EXPECT_EQ((Point{outer.left, outer.top}), at);

    // Recording has to start before the window is invalidated; UpdateWindow then paints at once,
    // and the whole paint lands in the recording.
    DrawRecording& drawn = test::StartRecording(h);
    InvalidateRect(h);
    UpdateWindow(h);
    const auto fills = drawn.ofKind(DrawRecord::FilledRect);
    const auto lines = drawn.ofKind(DrawRecord::Line);
    const auto bitmaps = drawn.ofKind(DrawRecord::BitmapBlt);
    // form->fields() and l.fields run in parallel: index i means the same field in both, and in
    // fieldControl(i) too.
    for (size_t i = 0; i < form->fields().size(); ++i) {
        const FormField& f = form->fields()[i];
        const FieldPlace& p = l.fields[i];
        // Other rectangles may be filled as well, so it is enough that one fill matches the box
        // exactly in place and in its grey.
        bool box = false;
        for (const DrawRecord& r : fills) box |= r.rect == p.box && r.brush.color == RGB(192, 192, 192);
        EXPECT_TRUE(box) << f.nameText;
        const DrawRecord* label = drawn.findText(f.label);
        // An ASSERT, since the label record is dereferenced on the next line.
        ASSERT_NE(label, nullptr) << f.nameText;
        EXPECT_EQ((Point{label->rect.left, label->rect.top}), p.label) << f.nameText;
        // The sunken frame: black along the left and top, white along the right and bottom.
        struct Edge {
            Point from, to;
            Color color;
        } edges[] = {{{p.box.left, p.box.bottom}, {p.box.left, p.box.top}, kBlack},
                     {{p.box.left, p.box.top}, {p.box.right, p.box.top}, kBlack},
                     {{p.box.right, p.box.top}, {p.box.right, p.box.bottom}, kWhite},
                     {{p.box.right, p.box.bottom}, {p.box.left, p.box.bottom}, kWhite}};
        // Each edge must match in direction as well as place: a line drawn from the other end
        // would not be found. The order is up the left side, along the top, down the right side
        // and back along the bottom.
        for (const Edge& e : edges) {
            bool found = false;
            for (const DrawRecord& r : lines) found |= r.from == e.from && r.to == e.to && r.pen.width == 3 && r.color == e.color;
            EXPECT_TRUE(found) << f.nameText << " edge to " << e.to.x << "," << e.to.y;
        }
        // The bitmaps sit in the top right corner of the box, each in a 16 pixel slot: the text
        // bitmap starts 16 from the right edge and the menu bitmap 32. They are counted, not just
        // looked for, so that one drawn twice fails.
        int textBitmaps = 0, menuBitmaps = 0;
        for (const DrawRecord& r : bitmaps) {
            if (r.rect.left == p.box.right - 16 && r.rect.top == p.box.top) ++textBitmaps;
            if (r.rect.left == p.box.right - 32 && r.rect.top == p.box.top) ++menuBitmaps;
        }
        EXPECT_EQ(textBitmaps, 1) << f.nameText;
        // The slot of the menu bitmap must stay empty when the field has no menu.
        EXPECT_EQ(menuBitmaps, f.hasMenu() ? 1 : 0) << f.nameText;
        // The control inside the box.
        const WindowHandle control = form->fieldControl(i);
        ASSERT_TRUE(IsWindow(control)) << f.nameText;
        EXPECT_EQ(GetWindowRect(control), p.control) << f.nameText;
        // A sub-list field holds a push button in place of an edit control, so the two kinds
        // differ in class and in the width left free: 8 for the button, 20 for the edit control.
        if (f.subList) {
            EXPECT_NE(dynamic_cast<PushButton*>(WindowFromHandle(control)), nullptr);
            EXPECT_EQ(GetWindowText(control), L1("Syöttö"));
            EXPECT_EQ(p.control.width(), p.box.width() - 8);
        } else {
            auto* e = dynamic_cast<MyEditWindow*>(WindowFromHandle(control));
            ASSERT_NE(e, nullptr) << f.nameText;
            EXPECT_EQ(p.control.width(), p.box.width() - 20);
            EXPECT_EQ(p.control.height(), l.lineHeight);
            // In kEveryKind only "kipu" has limits and only "koodi" is secret, so comparing with
            // the name checks both that these have the trait and that the other edit controls do
            // not.
            EXPECT_EQ(e->field().hasRange(), f.nameText == "kipu") << f.nameText;
            EXPECT_EQ(e->field().hidden(), f.nameText == "koodi") << f.nameText;
            EXPECT_EQ(e->firstLabel(), f.longText);
        }
    }
    // The key buttons with their catalogue captions and keys.
    struct Want {
        int id;
        const char* caption;
        const char* key;
    } buttons[] = {{102, "Selvä", "<F12>"}, {103, "Keskeytä", "<ESC>"}, {104, "Tulosta", "<F7>"}, {105, "Apua", "<F1>"}};
    // Here the index is the position in l.buttons, while the id finds the window, so the table
    // must list the buttons in the layout's order.
    for (size_t i = 0; i < 4; ++i) {
        auto* b = dynamic_cast<NappiWindow*>(WindowFromHandle(form->button(buttons[i].id)));
        ASSERT_NE(b, nullptr) << buttons[i].id;
        EXPECT_EQ(b->firstLine(), L1(buttons[i].caption));
        EXPECT_EQ(b->secondLine(), buttons[i].key);
        EXPECT_EQ(GetWindowRect(b->hwnd()), l.buttons[i].rect);
    }
}

// Checks the bar, the sum and the crisis count together for each typed value, as all three depend
// on whether the value lies within 0 to 10.
TEST_F(SyottoWindowTest, ARangeShowsRedOrGreenAndOnlyValuesWithinItCount) {
    SyottoWindow* form = openEveryKind();
    ASSERT_NE(form, nullptr);
    MyEditWindow* pain = field(form, "kipu");
    ASSERT_NE(pain, nullptr);
    // The expected bar widths come from the real client width: the value's share of 10, rounded
    // down. At a width of 76, for example, 5 gives 38 and 1 gives 7.
    const int width = GetClientRect(pain->hwnd()).width();
    struct Case {
        const char* typed;
        int barWidth;
        Color color;
        const char* sum;
        const char* crises;
    } cases[] = {
        {"11", width, RGB(255, 0, 0), "0.00", "0"},
        {"5", width / 2, RGB(0, 255, 0), "5.00", "1"},
        {"10", width, RGB(0, 255, 0), "10.00", "1"},
        {"1", width / 10, RGB(0, 255, 0), "1.00", "0"},
    };
    for (const Case& c : cases) {
        // The form is the same for all the cases, so the field is emptied with backspaces first;
        // otherwise "5" would be added to the "11" before it.
        test::Click(pain->hwnd(), {2, 2});
        while (!pain->text().empty()) test::SendKey(pain->hwnd(), VK_BACK);
        test::SendChars(pain->hwnd(), c.typed);
        test::RunUntilIdle();
        // Started anew after the typing, so that only the paint of the finished value is examined
        // and not those of the characters on the way.
        DrawRecording& drawn = test::StartRecording(pain->hwnd());
        InvalidateRect(pain->hwnd());
        UpdateWindow(pain->hwnd());
        // The bar is known by its raster operation. R2_MASKPEN combines the colour with what is
        // already on the screen, so black text under the bar stays black.
        std::vector<DrawRecord> bars;
        for (const DrawRecord& r : drawn.ofKind(DrawRecord::Rectangle))
            if (r.rop == R2_MASKPEN) bars.push_back(r);
        // Exactly one bar is needed: bars[0] is read below, and a second one would colour the
        // field twice.
        ASSERT_EQ(bars.size(), 1u) << c.typed;
        EXPECT_EQ(bars[0].rect.width(), c.barWidth) << c.typed;
        EXPECT_EQ(bars[0].brush.color, c.color) << c.typed;
        EXPECT_EQ(shown(form, "yhteensä"), c.sum) << c.typed;
        EXPECT_EQ(shown(form, "kriisit"), c.crises) << c.typed;
    }
}

// The mask is a matter of drawing only: the control's text and the saved value both hold the
// characters as typed.
TEST_F(SyottoWindowTest, AMaskedFieldShowsOneStarPerCharacterAndStoresWhatWasTyped) {
    SyottoWindow* form = openEveryKind();
    ASSERT_NE(form, nullptr);
    MyEditWindow* code = field(form, "koodi");
    ASSERT_NE(code, nullptr);
    test::Click(code->hwnd(), {2, 2});
    // The field is repainted and checked after each character, so that no paint between them may
    // show a typed letter.
    for (const char* typed : {"s", "a", "l", "a"}) {
        test::SendChars(code->hwnd(), typed);
        DrawRecording& drawn = test::StartRecording(code->hwnd());
        InvalidateRect(code->hwnd());
        UpdateWindow(code->hwnd());
        // The pieces are joined because the text may be drawn in several calls; only the whole has
        // to be stars, as many as there are characters.
        std::string shownText;
        for (const std::string& t : drawn.texts()) shownText += t;
        EXPECT_EQ(shownText, std::string(code->text().size(), '*'));
    }
    EXPECT_EQ(code->text(), "sala");
    Mole* patients = group("asiakas");
    test::SendKey(code->hwnd(), VK_F12);
    test::RunUntilIdle();
    EXPECT_EQ(valueOf(lastMember(patients), "koodi"), "sala");
}

// Today's date stands in wherever there is no stored text: in a new record, in a record that lacks
// the item, and in one whose item is empty. A stored date is shown unchanged.
TEST_F(SyottoWindowTest, AnEmptyDateFieldShowsTodayAndAStoredOneItsValue) {
    const DateRecord today = DateOfValue(NowValue());
    // Built without leading zeros, in the form of 1.2.2003 for the first of February.
    const std::string todayText =
        std::to_string(today.day) + "." + std::to_string(today.month) + "." + std::to_string(long(today.year));
    struct Case {
        const char* why;
        const char* items;  // none: a new record
        // Null stands for today's date, which is known only when the test runs.
        const char* shown;
    } cases[] = {
        {"a new record", nullptr, nullptr},
        {"an existing record without the field", " sukunimi = \"A\"\n", nullptr},
        {"an empty stored value", " käynti = \"\"\n", nullptr},
        {"a stored value", " käynti = \"1.2.2003\"\n", "1.2.2003"},
    };
    for (const Case& c : cases) {
        // Comes before the record is made, because each case needs a fresh start and the record
        // belongs to the case.
        nextRun();
        Node* record = c.items ? patient(c.items) : nullptr;
        SyottoWindow* form = openEveryKind(record);
        ASSERT_NE(form, nullptr) << c.why;
        EXPECT_EQ(shown(form, "käynti"), c.shown ? c.shown : todayText) << c.why;
        EXPECT_EQ(shown(form, "tila"), "") << c.why << ": only the date field starts filled";
    }
}

// A cancel has to leave nothing behind: the group keeps its one member, although a value was typed
// into the new record before each way out.
TEST_F(SyottoWindowTest, EveryWayToCancelANewRecordLeavesItsGroupAsItWas) {
    struct Case {
        const char* why;
        std::function<void(SyottoWindow*)> act;
    } cases[] = {
        {"Escape in a field", [](SyottoWindow* f) { test::SendKey(f->fieldControl(0), VK_ESCAPE); }},
        {"the Keskeytä button", [](SyottoWindow* f) { test::Click(f->button(103), {5, 5}); }},
        {"Escape on the form itself", [](SyottoWindow* f) { test::SendKey(f->hwnd(), VK_ESCAPE); }},
        {"the pop-up menu's Keskeytä",
         [](SyottoWindow* f) {
             // The choice is set before the click, since the menu that the click opens takes its
             // answer from it. The point near the right edge lies outside the field boxes; inside
             // a box the right button opens the long-text editor instead.
             test::ScriptMenuChoice(kFormMenuCommandBase + 103);
             test::Click(f->hwnd(), {f->layout().width - 4, 4}, test::Button::Right);
         }},
        {"the close box, answered Yes",
         [](SyottoWindow* f) {
             // The answer has to be waiting before the close is asked for, because the question
             // comes up while the close is being handled.
             test::ScriptMessageBox(IDYES);
             CloseWindow(f->hwnd());
         }},
    };
    for (const Case& c : cases) {
        nextRun();
        Mole* patients = group("asiakas");
        // With one member there already, the check below tells an untouched group from one that
        // was emptied.
        AppendToList(&patients->atoms, NewBlock("asiakas"));
        SyottoWindow* form = openEveryKind();
        ASSERT_NE(form, nullptr) << c.why;
        const WindowHandle h = form->hwnd();
        // Something is typed first, so that there is a value that could wrongly reach the group.
        test::SendChars(form->fieldControl(0), "3");
        test::RunUntilIdle();
        c.act(form);
        test::RunUntilIdle();
        EXPECT_FALSE(IsWindow(h)) << c.why;
        EXPECT_EQ(members(patients), 1) << c.why;
        EXPECT_EQ(ItemIn(AtomsOf(patients), "tila"), nullptr) << c.why;
    }
}

// Each way must do the same four things: append the record, store typed and calculated values,
// repaint the list window and close the disposition window. The close box is not among them, as it
// cancels.
TEST_F(SyottoWindowTest, EveryWayToSaveANewRecordAppendsItRepaintsTheListAndClosesTheDisposition) {
    struct Case {
        const char* why;
        std::function<void(SyottoWindow*)> act;
    } cases[] = {
        {"F12 in a field", [](SyottoWindow* f) { test::SendKey(f->fieldControl(1), VK_F12); }},
        {"the Selvä button", [](SyottoWindow* f) { test::Click(f->button(102), {5, 5}); }},
        {"the pop-up menu's Selvä",
         [](SyottoWindow* f) {
             test::ScriptMenuChoice(kFormMenuCommandBase + 102);
             test::Click(f->hwnd(), {f->layout().width - 4, 4}, test::Button::Right);
         }},
    };
    for (const Case& c : cases) {
        nextRun();
        Node* def = definition("kaikki#lista", kEveryKind);
        Mole* patients = group("asiakas");
        for (int i = 0; i < 2; ++i) AppendToList(&patients->atoms, NewBlock("asiakas"));
        auto* list = new Watcher;
        ASSERT_EQ(list->create(m_frame, "Lista", 0, 0, 300, 200), 1);
        // The list window is passed to keep but the disposition window is not, since the save is
        // expected to close that one.
        keep(list->hwnd());
        auto* disposition = new Watcher;
        ASSERT_EQ(disposition->create(m_frame, "Dispositio", 0, 200, 300, 200), 1);
        const WindowHandle dispositionHandle = disposition->hwnd();
        // Lets the new windows do their first paints now, so that they are not mistaken later for
        // the repaint that the save causes.
        test::RunUntilIdle();
        SyottoWindow* form = open(def, nullptr, patients, list->hwnd(), dispositionHandle);
        ASSERT_NE(form, nullptr) << c.why;
        const WindowHandle h = form->hwnd();
        test::SendChars(form->fieldControl(1), "7");
        test::RunUntilIdle();
        // Read as late as possible, after the typing has settled, so that any further paint comes
        // from the save.
        const int paints = list->paints;
        c.act(form);
        test::RunUntilIdle();
        EXPECT_FALSE(IsWindow(h)) << c.why;
        ASSERT_EQ(members(patients), 3) << c.why;
        Node* saved = lastMember(patients);
        EXPECT_EQ(valueOf(saved, "kipu"), "7") << c.why;
        // An empty "tila" adds nothing to the sum, so it is 7.00 from "kipu" alone.
        EXPECT_EQ(valueOf(saved, L1("yhteensä").c_str()), "7.00") << c.why;
        // A field left empty still gets its item in the saved record, with an empty value; valueOf
        // gives "(none)" where there is no item at all.
        EXPECT_EQ(valueOf(saved, "tila"), "") << c.why;
        EXPECT_EQ(valueOf(saved, "rivit"), "(none)") << c.why << ": a sub-list button has no Atom";
        EXPECT_GT(list->paints, paints) << c.why;
        EXPECT_FALSE(IsWindow(dispositionHandle)) << c.why;
    }
}

// Opening the form already changes an existing record by adding the items it lacks, but the values
// it had are replaced only by a save.
TEST_F(SyottoWindowTest, AnExistingRecordGetsItsMissingAtomsAndKeepsItsValuesUntilSaved) {
    Node* record = patient(" tila = \"1\"\n kipu = \"4\"\n");
    SyottoWindow* form = openEveryKind(record);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isNewRecord());
    EXPECT_EQ(form->record(), record);
    EXPECT_EQ(shown(form, "kipu"), "4");
    // Every field with text has its Atom now; the sub-list button none.
    for (const char* name : {"tila", "kipu", "koodi", "käynti", "yhteensä", "kriisit"})
        EXPECT_NE(valueOf(record, name), "(none)") << name;
    EXPECT_EQ(valueOf(record, "rivit"), "(none)");
    // Each missing item goes in front of the others, so the last one added comes first. That is
    // "kriisit", the last field of the definition.
    EXPECT_EQ(NodeName(static_cast<Atom*>(record)->children), L1("kriisit")) << "added at the head";

    type(form, "kipu", "0");  // 40 is out of range: no value
    // The shown "4" became "40", which is above 10 and so counts as none; only the 1 of "tila" is
    // left.
    EXPECT_EQ(shown(form, "yhteensä"), "1.00");
    EXPECT_EQ(valueOf(record, "kipu"), "4") << "nothing is stored before the save";
    // Two backspaces take away the "0" and the "4" before the 9 is typed.
    test::SendKey(field(form, "kipu")->hwnd(), VK_BACK);
    test::SendKey(field(form, "kipu")->hwnd(), VK_BACK);
    test::SendChars(field(form, "kipu")->hwnd(), "9");
    test::SendKey(field(form, "kipu")->hwnd(), VK_F12);
    test::RunUntilIdle();
    EXPECT_EQ(valueOf(record, "kipu"), "9");
    // 1 from "tila" and 9 from "kipu" make 10.00. Only the 9 counts as a crisis, so "kriisit" is
    // 1.
    EXPECT_EQ(valueOf(record, L1("yhteensä").c_str()), "10.00");
    EXPECT_EQ(valueOf(record, "kriisit"), "1");
    EXPECT_EQ(members(group("asiakas")), 1) << "an existing record stays where it is";
}

// The close box is tried twice on one form: No must leave it open and usable, and Yes must then
// close it without storing the typed text.
TEST_F(SyottoWindowTest, TheCloseBoxAsksAndNoKeepsTheFormOpen) {
    finnish();
    Node* record = patient(" kipu = \"4\"\n");
    SyottoWindow* form = openEveryKind(record);
    ASSERT_NE(form, nullptr);
    const WindowHandle h = form->hwnd();
    type(form, "kipu", "2");
    test::ScriptMessageBox(IDNO);
    CloseWindow(h);
    test::RunUntilIdle();
    ASSERT_TRUE(IsWindow(h));
    // Exactly one question may have been asked by now, and the box is read from the front of the
    // list below.
    ASSERT_EQ(test::ShownMessageBoxes().size(), 1u);
    const test::ShownMessageBox& box = test::ShownMessageBoxes()[0];
    EXPECT_EQ(box.text, "Jos haluat todella lopettaa,\n  niin valitse YES");
    EXPECT_EQ(box.caption, "Hetkinen");
    EXPECT_EQ(box.style, MB_YESNO | MB_ICONQUESTION);
    // The close mode is already set although the answer was No, so it alone does not tell that the
    // form is closing.
    EXPECT_EQ(form->closeMode(), kFormClosed);
    test::ScriptMessageBox(IDYES);
    CloseWindow(h);
    test::RunUntilIdle();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(valueOf(record, "kipu"), "4") << "Yes closes as Cancel does";
}

// Follows a choice both ways: through the menu window with the keyboard, and by sending the form
// the message that carries a choice.
TEST_F(SyottoWindowTest, ThePickMenuOpensByKeyAndBitmapAndItsChoiceFeedsTheCalculations) {
    SyottoWindow* form = openEveryKind();
    ASSERT_NE(form, nullptr);
    MyEditWindow* state = field(form, "tila");
    ASSERT_NE(state, nullptr);
    // Gives the calculations a second factor, so that each choice shows as a sum with 4.
    type(form, "kipu", "4");
    // A field without a menu opens none.
    test::SendKey(field(form, "kipu")->hwnd(), VK_DOWN);
    test::RunUntilIdle();
    EXPECT_EQ(FindWindow("MenuClass", ""), kNoWindow);

    test::Click(state->hwnd(), {2, 2});
    test::SendKey(state->hwnd(), VK_DOWN);
    test::RunUntilIdle();
    WindowHandle menu = FindWindow("MenuClass", "Menu");
    ASSERT_NE(menu, kNoWindow);
    auto* choices = dynamic_cast<MenuClass*>(WindowFromHandle(menu));
    ASSERT_NE(choices, nullptr);
    // Three items from two choices: the heading takes the first place and is counted in the
    // positions.
    ASSERT_EQ(choices->list().items.size(), 3u);
    EXPECT_EQ(choices->list().items[0].kind, kChoiceHeading);
    EXPECT_EQ(choices->list().width, 150);
    // The heading cannot be chosen; the next item can.
    test::SendKey(menu, VK_DOWN);
    test::SendKey(menu, VK_DOWN);
    test::SendKey(menu, VK_DOWN);
    test::SendKey(menu, VK_RETURN);
    test::RunUntilIdle();
    EXPECT_FALSE(IsWindow(menu));
    // Three steps down end on the last of the three items, the choice "3".
    EXPECT_EQ(state->text(), "3");
    // 3 + 4 = 7.00, and both values count as crises. The sum follows the choice with no key typed
    // in the field.
    EXPECT_EQ(shown(form, "yhteensä"), "7.00");
    EXPECT_EQ(shown(form, "kriisit"), "2");

    // A click on the menu bitmap in the box's top band opens it too; a heading sent back
    // changes nothing.
    const FieldPlace& p = form->layout().fields[indexOf(form, "tila")];
    // 24 from the right edge is the middle of the menu bitmap, which covers the stretch from 32 to
    // 16 before that edge.
    test::Click(form->hwnd(), {p.box.right - 24, p.box.top + 4});
    test::RunUntilIdle();
    menu = FindWindow("MenuClass", "Menu");
    ASSERT_NE(menu, kNoWindow);
    // The first parameter is the item's position counted from 1, the second the field's index.
    // Position 1 is the heading, so the text must stay "3"; position 2 is the choice "1".
    SendMessage(form->hwnd(), kChoiceMade, 1, indexOf(form, "tila"));
    EXPECT_EQ(state->text(), "3");
    SendMessage(form->hwnd(), kChoiceMade, 2, indexOf(form, "tila"));
    EXPECT_EQ(state->text(), "1");
    // Now 1 + 4. The message is handled at once, so the sum is right without running the message
    // loop.
    EXPECT_EQ(shown(form, "yhteensä"), "5.00");
    // There are three items and far fewer than 99 fields, so both messages point past an end and
    // must leave the text alone.
    SendMessage(form->hwnd(), kChoiceMade, 9, indexOf(form, "tila"));
    SendMessage(form->hwnd(), kChoiceMade, 1, 99);
    EXPECT_EQ(state->text(), "1") << "positions and fields out of range are ignored";
    // The choices above were sent to the form directly and not made in the menu window, so the
    // menu is sent its own Escape here.
    test::SendKey(menu, VK_ESCAPE);
    test::RunUntilIdle();
}

// First checks that four ways open an editor bound to the same field, then that the text it hands
// back reaches the field and the sum.
TEST_F(SyottoWindowTest, TheLongTextEditorOpensForTheFocusedFieldAndWhatItWritesBackIsCalculated) {
    SyottoWindow* form = openEveryKind();
    ASSERT_NE(form, nullptr);
    MyEditWindow* pain = field(form, "kipu");
    struct Case {
        const char* why;
        std::function<void()> act;
    } cases[] = {
        {"Up in the field", [&] { test::SendKey(pain->hwnd(), VK_UP); }},
        {"the text bitmap", [&] {
             const FieldPlace& p = form->layout().fields[indexOf(form, "kipu")];
             // 8 from the right edge is the middle of the text bitmap, which fills the last 16
             // pixels of the box.
             test::Click(form->hwnd(), {p.box.right - 8, p.box.top + 4});
         }},
        {"the right button in the box", [&] {
             const FieldPlace& p = form->layout().fields[indexOf(form, "kipu")];
             test::Click(form->hwnd(), {p.box.left + 2, p.box.top + 2}, test::Button::Right);
         }},
        {"the pop-up menu", [&] {
             // 38 is the key code of the Up arrow: the menu command is the base plus the key's
             // code, and does what Up does in the field.
             test::ScriptMenuChoice(kFormMenuCommandBase + 38);
             test::Click(form->hwnd(), {form->layout().width - 4, 4}, test::Button::Right);
         }},
    };
    for (const Case& c : cases) {
        // Puts the focus on "kipu" before each case, as the pop-up menu names no field and works
        // on the focused one.
        test::Click(pain->hwnd(), {2, 2});
        c.act();
        test::RunUntilIdle();
        // MDI children are not top-level: look among the frame's children.
        Editor123* e = nullptr;
        for (WindowHandle child : m_frame->children())
            if (auto* found = dynamic_cast<Editor123*>(WindowFromHandle(child))) e = found;
        ASSERT_NE(e, nullptr) << c.why;
        EXPECT_EQ(GetWindowText(e->hwnd()), L1("Tekstinsyöttö")) << c.why;
        // The editor holds the handle of the edit control it was opened for, which is how its text
        // finds the way back.
        EXPECT_EQ(e->field(), pain->hwnd()) << c.why;
        // Closed before the next case, so that the search there cannot find this editor and pass
        // without a new one.
        DestroyWindow(e->hwnd());
        test::RunUntilIdle();
    }
    // OK copies the text back; the calculations follow at the form's next step.
    test::SendKey(pain->hwnd(), VK_UP);
    test::RunUntilIdle();
    Editor123* e = nullptr;
    for (WindowHandle child : m_frame->children())
        if (auto* found = dynamic_cast<Editor123*>(WindowFromHandle(child))) e = found;
    ASSERT_NE(e, nullptr);
    e->editControl()->setText("6");
    test::Click(e->button(kEditorOk), {5, 5});
    test::RunUntilIdle();
    EXPECT_EQ(pain->text(), "6");
    // The field has the new text already; it is the Tab that makes the form calculate, so the sum
    // is read only after it.
    test::SendKey(pain->hwnd(), VK_TAB);
    EXPECT_EQ(shown(form, "yhteensä"), "6.00");
}

// Checks the menu's commands, then printing and help by button and by key.
TEST_F(SyottoWindowTest, ThePopUpMenuOffersTheFormsKeysAndHelpOpensTheDocument) {
    SyottoWindow* form = openEveryKind();
    ASSERT_NE(form, nullptr);
    // 0 is the answer of a menu dismissed without a choice.
    test::ScriptMenuChoice(0);
    test::Click(form->hwnd(), {form->layout().width - 4, 4}, test::Button::Right);
    ASSERT_EQ(test::ShownMenus().size(), 1u);
    const std::vector<uint32_t> commands = test::ShownMenus()[0].menu.commands();
    // The button ids 102 to 105, and the key codes of Up (38) and Down (40) for the long text and
    // the pick menu.
    for (int code : {102, 103, 104, 105, 38, 40})
        EXPECT_NE(std::find(commands.begin(), commands.end(), uint32_t(kFormMenuCommandBase + code)), commands.end())
            << code;
    EXPECT_TRUE(IsWindow(form->hwnd())) << "dismissed, the menu does nothing";

    // Tulosta, F7 in a field and on the form print the screen.
    g_printed = 0;
    // Replaces printing by a counter, so that nothing goes to a printer.
    ShellHooks().printScreen = [](WindowHandle) { ++g_printed; };
    test::Click(form->button(104), {5, 5});
    test::SendKey(form->fieldControl(0), VK_F7);
    test::SendKey(form->hwnd(), VK_F7);
    test::RunUntilIdle();
    // One from the button, one from the key in a field and one from the key on the form itself;
    // each must print exactly once.
    EXPECT_EQ(g_printed, 3);
    EXPECT_TRUE(IsWindow(form->hwnd()));

    // This definition has no help document: F1 opens nothing.
    test::SendKey(form->fieldControl(0), VK_F1);
    test::RunUntilIdle();
    EXPECT_TRUE(OpenHelpPages(m_frame->hwnd()).empty());
    nextRun();
    // The patient definition names a help document, so the same key opens a page here.
    SyottoWindow* patientForm = open(definition("potilas#lista", kPatientList), nullptr, group("asiakas"));
    ASSERT_NE(patientForm, nullptr);
    test::SendKey(patientForm->fieldControl(0), VK_F1);
    test::Click(patientForm->button(105), {5, 5});
    test::RunUntilIdle();
    // F1 and the button open a page each: the second request does not reuse the first page, so the
    // same entry comes twice.
    EXPECT_EQ(OpenHelpPages(m_frame->hwnd()),
              (std::vector<std::string>{"Potilaan tiedot|potilas.hlp", "Potilaan tiedot|potilas.hlp"}));
}

// Sub-list buttons and calculated fields are left out of the round, so going back from the first
// field leads to the date field and not to the last field of the definition.
TEST_F(SyottoWindowTest, FocusComesBackToTheFieldThatHadItAndShiftGoesBackwards) {
    SyottoWindow* form = openEveryKind();
    ASSERT_NE(form, nullptr);
    const WindowHandle h = form->hwnd();
    const std::vector<std::string> order = {"tila", "kipu", "koodi", L1("käynti")};  // the fields that take it
    // The form does not keep the focus for itself but passes it on to a field.
    SetFocus(h);
    EXPECT_EQ(GetFocus(), form->fieldControl(0)) << "the first field at first";
    struct Case {
        // The steps depend on each other, as each starts where the one before ended. From "tila"
        // they go back round to "käynti", back to "koodi", on to "käynti", on round to "tila" and
        // back to "käynti" again. Enter moves as Tab does.
        uint32_t key;
        unsigned modifiers;
        const char* to;
    } steps[] = {{VK_TAB, test::kShift, "käynti"}, {VK_RETURN, test::kShift, "koodi"}, {VK_TAB, test::kNone, "käynti"},
                 {VK_RETURN, test::kNone, "tila"}, {VK_TAB, test::kShift, "käynti"}};
    for (const Case& c : steps) {
        test::SendKey(GetFocus(), c.key, c.modifiers);
        EXPECT_EQ(GetFocus(), field(form, c.to)->hwnd()) << c.to;
    }
    // A click takes the focus to a field; after another window had it, the form gives it back.
    test::Click(field(form, "kipu")->hwnd(), {2, 2});
    // The form keeps the field's index, and uses it below to give the focus back after the frame
    // has had it.
    EXPECT_EQ(form->focusField(), FieldNamed(form->fields(), Intern("kipu")));
    SetFocus(m_frame->hwnd());
    SetFocus(h);
    EXPECT_EQ(GetFocus(), field(form, "kipu")->hwnd());
}

// The arguments of one call to the list window hook, kept so that the test can compare them after
// the click.
struct OpenedList {
    WindowHandle frame, owner;
    std::string title;
    Node* definition;
    Node* group;
    bool choosing;
};
// At namespace scope for the hook lambdas, which have no captures. It outlives a test, so a test
// that uses it empties it first.
std::vector<OpenedList> g_lists;

// The button looks for a list definition named as the field, "rivit", but the group it opens takes
// its name from the field's "datatieto", "rivi".
TEST_F(SyottoWindowTest, ASubListButtonOpensTheListOfItsNameOnTheGroupInsideTheRecord) {
    g_lists.clear();
    ShellHooks().listWindow = [](WindowHandle frame, WindowHandle owner, const char* title, Node* def, Node* group,
                                 bool choosing) -> WindowHandle {
        // Records the call and opens no window, so the form must manage with kNoWindow as the
        // answer.
        g_lists.push_back({frame, owner, title, def, group, choosing});
        return kNoWindow;
    };
    loadText("resource {\n listan nimi = \"rivit\"\n datatieto = \"rivi\"\n}\n");
    Node* record = patient(" tila = \"1\"\n");
    SyottoWindow* form = openEveryKind(record);
    ASSERT_NE(form, nullptr);
    const WindowHandle button = form->fieldControl(indexOf(form, "rivit"));
    test::Click(button, {5, 5});
    test::RunUntilIdle();
    ASSERT_EQ(g_lists.size(), 1u);
    EXPECT_EQ(g_lists[0].frame, m_frame->hwnd());
    EXPECT_EQ(g_lists[0].owner, form->hwnd());
    EXPECT_EQ(g_lists[0].title, "Rivit");
    EXPECT_EQ(g_lists[0].definition, FindListDefinition("rivit"));
    EXPECT_FALSE(g_lists[0].choosing);
    // The record had no such group before the click: it is made when first needed, inside the
    // record and not at the top level.
    Node* rows = g_lists[0].group;
    ASSERT_NE(NodeAs<Mole>(rows), nullptr);
    EXPECT_EQ(NodeName(rows), std::string("rivi"));
    EXPECT_EQ(static_cast<Atom*>(record)->children, rows) << "made at the head of the record's children";
    test::Click(button, {5, 5});
    test::RunUntilIdle();
    ASSERT_EQ(g_lists.size(), 2u);
    // The group must be found again by the second click; a new one each time would leave the rows
    // entered before out of sight.
    EXPECT_EQ(g_lists[1].group, rows) << "the second time the same group";
    // Without a list of the field's name nothing opens.
    nextRun();
    ShellHooks().listWindow = [](WindowHandle, WindowHandle, const char*, Node*, Node*, bool) -> WindowHandle {
        g_lists.push_back({});
        return kNoWindow;
    };
    g_lists.clear();
    // In this run only the form's own definition is loaded and no list named "rivit", so the click
    // must end before the hook is called.
    SyottoWindow* other = openEveryKind(patient(" tila = \"1\"\n"));
    ASSERT_NE(other, nullptr);
    test::Click(other->fieldControl(indexOf(other, "rivit")), {5, 5});
    test::RunUntilIdle();
    EXPECT_TRUE(g_lists.empty());
}

// Opens forms through the hooks alone, as the rest of the program does, and checks which group
// each kind of call puts its new record in.
TEST_F(SyottoWindowTest, TheHooksOpenFormsForDispositionsFramesAndLists) {
    // This fills in the hooks; the two checks after it stop the test before an empty one would be
    // called.
    RegisterFormsFunctions();
    ASSERT_NE(ShellHooks().queryWindow, nullptr);
    ASSERT_NE(ShellHooks().listQueryWindow, nullptr);
    Node* def = definition("kaikki#lista", kEveryKind);
    // The identity line is added to the title only while an application of this window class is
    // marked as running.
    loadText("sovellus {\n running = \"YES\"\n ikkunaluokka = \"vlmr\"\n}\n");
    // The buffer has the 512 bytes that the title code may read at most. The test owns it and must
    // free it itself.
    std::strcpy(App().CaptionSuffix = new char[512], "  010101-123A  Aino  Mäki");
    // Without a record: a new record of the top-level "datatieto" group, made there.
    ASSERT_EQ(FindMole(Intern("asiakas"), App().DefinitionRoot), nullptr);
    const WindowHandle h = ShellHooks().queryWindow(m_frame->hwnd(), "Kaikki", def, nullptr);
    ASSERT_NE(h, kNoWindow);
    keep(h);
    EXPECT_EQ(GetWindowText(h), "Kaikki  010101-123A  Aino  Mäki");
    Mole* patients = FindMole(Intern("asiakas"), App().DefinitionRoot);
    ASSERT_NE(patients, nullptr);
    test::SendChars(dynamic_cast<SyottoWindow*>(WindowFromHandle(h))->fieldControl(1), "2");
    test::SendKey(dynamic_cast<SyottoWindow*>(WindowFromHandle(h))->fieldControl(1), VK_F12);
    // The save is finished only when the message loop has run, so the group is counted after that.
    test::RunUntilIdle();
    EXPECT_EQ(members(patients), 1);
    delete[] App().CaptionSuffix;
    // Cleared together with the delete, because the next form opened would otherwise read freed
    // memory for its title.
    App().CaptionSuffix = nullptr;

    // From a list: the group given, not the top one.
    Mole* rows = NewMole("asiakas");
    Atom* holder = NewBlock("tilaus");
    AppendToList(&holder->children, rows);
    AppendToList(&App().DefinitionRoot, holder);
    const WindowHandle fromList =
        ShellHooks().listQueryWindow(m_frame->hwnd(), "Kaikki", def, nullptr, rows, kNoWindow, kNoWindow);
    ASSERT_NE(fromList, kNoWindow);
    keep(fromList);
    test::SendKey(dynamic_cast<SyottoWindow*>(WindowFromHandle(fromList))->fieldControl(1), VK_F12);
    test::RunUntilIdle();
    // Saved with nothing typed, the record is added all the same: an empty form is not taken for a
    // cancel.
    EXPECT_EQ(members(rows), 1);
    EXPECT_EQ(members(patients), 1);
    // Nothing opens without a definition.
    EXPECT_EQ(ShellHooks().queryWindow(m_frame->hwnd(), "x", nullptr, nullptr), kNoWindow);
}

// The suffix is added whole or not at all. 250 + 5 = 255 characters fit, while 250 + 6 = 256 leave
// the bare title, with no part of the suffix cut to size.
TEST_F(SyottoWindowTest, TheTitleCarriesTheIdentityLineOnlyInVlmrAndOnlyWhileUnder256) {
    std::string unterminated(512, 'x');  // a full suffix buffer without its terminator
    struct Case {
        const char* why;
        std::string title;
        const char* application;  // null: no running application block
        const char* suffix;       // null: no suffix buffer
        std::string caption;
    } cases[] = {
        {"vlmr", "Potilas", "vlmr", "  1  Aino  Mäki", "Potilas  1  Aino  Mäki"},
        {"another application", "Potilas", "zelva", "  1  Aino  Mäki", "Potilas"},
        {"no application", "Potilas", nullptr, "  1", "Potilas"},
        {"no suffix", "Potilas", "vlmr", nullptr, "Potilas"},
        {"255 in all", std::string(250, 't'), "vlmr", "sssss", std::string(250, 't') + "sssss"},
        {"256 in all", std::string(250, 't'), "vlmr", "ssssss", std::string(250, 't')},
        {"an unterminated buffer is read to its end only", "T", "vlmr", unterminated.data(), "T"},
    };
    for (const Case& c : cases) {
        nextRun();
        Node* def = definition("kaikki#lista", kEveryKind);
        // Without a block loaded no application is running, and the suffix is left out even though
        // its buffer is filled.
        if (c.application)
            loadText(std::string("sovellus {\n running = \"YES\"\n ikkunaluokka = \"") + c.application + "\"\n}\n");
        char buffer[512];
        // Copies the terminator too when it fits. The 512 characters of the unterminated case need
        // 513 bytes, so the copy stops at 512 and the buffer stays without one.
        if (c.suffix) std::memcpy(buffer, c.suffix, std::min<size_t>(std::strlen(c.suffix) + 1, sizeof buffer));
        App().CaptionSuffix = c.suffix ? buffer : nullptr;
        // The request is filled in by hand so that the title comes from the case.
        QueryFormRequest request;
        request.title = c.title;
        request.definition = def;
        request.group = group("asiakas");
        SyottoWindow* form = OpenSyottoWindow(m_frame->hwnd(), request);
        // The buffer is local to this pass of the loop, so the pointer is cleared before it goes.
        // The caption checked below was made when the form opened.
        App().CaptionSuffix = nullptr;
        ASSERT_NE(form, nullptr) << c.why;
        keep(form->hwnd());
        EXPECT_EQ(GetWindowText(form->hwnd()), c.caption) << c.why;
    }
}

// Such a form is saved with F12 like the others, but its record never joins the group. The
// listener is therefore the place where the typed values can be taken.
TEST_F(SyottoWindowTest, AUserNameFormKeepsNoRecordButItsListenerHearsWhatWasTyped) {
    Node* def = definition("käyttäjätunnus#lista",
                           "resource {\n listan nimi = \"käyttäjätunnus#lista\"\n datatieto = \"käyttäjätunnus\"\n"
                           " kyselyn otsikko = \"Käyttäjä\"\n"
                           " kysely#lista {\n  nimi = \"nimi\"\n  pituus = \"20\"\n }\n"
                           " kysely#lista {\n  nimi = \"koodi\"\n  row = \"1\"\n  pituus = \"20\"\n  secretcode\n }\n"
                           "}\n");
    Mole* users = group("käyttäjätunnus");
    SyottoWindow* form = open(def, nullptr, users);
    ASSERT_NE(form, nullptr);
    std::vector<std::string> heard;
    // Called as the form closes, while its fields and record can still be read. It holds a
    // reference to "heard", which must live until the form is gone.
    form->setClosingListener([&heard](SyottoWindow& f, int mode) {
        // A missing value is written as "-", because a null pointer cannot be added to a string.
        heard.push_back(std::to_string(mode) + " " + f.fieldTextNamed("nimi") + " " + f.fieldTextNamed("koodi") + " " +
                        (ValueIn(f.record(), "koodi") ? ValueIn(f.record(), "koodi") : "-"));
    });
    test::SendChars(form->fieldControl(0), "aino");
    test::SendKey(form->fieldControl(0), VK_RETURN);
    test::SendChars(GetFocus(), "s3cret");
    test::SendKey(GetFocus(), VK_RETURN);
    EXPECT_EQ(GetFocus(), form->fieldControl(0)) << "Enter wraps round";
    test::SendKey(GetFocus(), VK_F12);
    test::RunUntilIdle();
    // One call only, with mode 1 for the save. The typed code appears twice, from the field and
    // from the record, which shows that the values are stored before the listener is called.
    EXPECT_EQ(heard, (std::vector<std::string>{"1 aino s3cret s3cret"}));
    EXPECT_EQ(members(users), 0);
}

}  // namespace
}  // namespace taskora
