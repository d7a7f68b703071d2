// The list window as a user meets it: opened on a definition and a group, painted (read
// from the drawing record), driven by keys, clicks, its buttons and its search field.
#include "forms/lists/lista_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/latin1.h"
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
#include "shell/controls/my_edit_window.h"
#include "shell/current_record.h"
#include "shell/dispatcher.h"
#include "shell/shell_hooks.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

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

std::string customer(const std::string& surname, const std::string& first = "Aapo", const std::string& city = "Oulu") {
    return "asiakas {\n sukunimi = \"" + surname + "\"\n etunimi = \"" + first + "\"\n kaupunki = \"" + city + "\"\n}\n";
}

class ListaWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_events.clear();
        m_frame = new MdiFrame();
        ASSERT_EQ(m_frame->create(nullptr, "frame", 0, 0, 1024, 768), 1);
        keep(m_frame->hwnd());
    }
    Mole* group(const char* name = "asiakas") { return FindMole(Intern(L1(name).c_str()), App().DefinitionRoot); }
    // Opens the list "asiakkaat" (or another) on its top-level group.
    ListaWindow* open(const char* list = "asiakkaat", bool choosing = false, WindowHandle owner = kNoWindow) {
        Node* definition = FindListDefinition(list);
        EXPECT_NE(definition, nullptr);
        Node* data = FindOrMakeGroup(ValueIn(definition, "datatieto"), nullptr);
        const WindowHandle h = OpenListWindow(m_frame->hwnd(), owner, ValueIn(definition, "listan otsikko"),
                                              definition, data, choosing);
        test::RunUntilIdle();
        return dynamic_cast<ListaWindow*>(WindowFromHandle(h));
    }
    const DrawRecording& repaint(ListaWindow* w) {
        DrawRecording& r = test::StartRecording(w->hwnd());
        InvalidateRect(w->hwnd());
        UpdateWindow(w->hwnd());
        return r;
    }
    // The texts drawn at the height of row r.
    std::vector<std::string> rowTexts(const DrawRecording& drawn, ListaWindow* w, int row) {
        std::vector<std::string> texts;
        const int y = 62 + w->lineHeight() + row * (w->lineHeight() + 1);
        for (const DrawRecord& t : drawn.ofKind(DrawRecord::Text))
            if (t.rect.top == y) texts.push_back(t.text);
        return texts;
    }
    std::string firstCells(ListaWindow* w, int rows) {
        const DrawRecording& drawn = repaint(w);
        std::string out;
        for (int r = 0; r < rows; ++r) {
            const auto texts = rowTexts(drawn, w, r);
            out += (r ? "," : "") + (texts.empty() ? std::string("-") : texts[0]);
        }
        return out;
    }
    MdiFrame* m_frame = nullptr;
};

TEST_F(ListaWindowTest, PaintsHeaderRowsSeparatorsAndTheSelection) {
    loadText(kDefinition);
    loadText(customer("Virtanen") + customer("Korhonen", "Bea", "Turku"));
    ListaWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetClassName(w->hwnd()), "ListaWindow");
    EXPECT_EQ(GetWindowText(w->hwnd()), "Asiakkaat");
    const DrawRecording& drawn = repaint(w);
    const int lh = w->lineHeight();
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
            EXPECT_EQ(l.to.x, client.width() - 20);
        } else {
            ++solid;
        }
    }
    EXPECT_EQ(solid, 3) << "y 30, y 60 and under the header";
    EXPECT_GT(dotted, 10) << "separators run down the page past the records";
    const auto inversions = drawn.ofKind(DrawRecord::Inversion);
    ASSERT_EQ(inversions.size(), 1u);
    EXPECT_EQ(inversions[0].rect, (Rect{0, lh + 62, client.width() - 20, 2 * lh + 62}));
    EXPECT_EQ(w->scroll().last, 1);
}

TEST_F(ListaWindowTest, KeysMoveTheSelectionAndScroll) {
    loadText(kDefinition);
    std::string text;
    for (int i = 0; i < 60; ++i) text += customer("N" + std::to_string(i));
    loadText(text);
    ListaWindow* w = open();
    repaint(w);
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
    EXPECT_EQ(w->scroll().selected, last);
    test::SendKey(w->hwnd(), VK_NEXT);
    EXPECT_EQ(w->scroll().first, last);
    EXPECT_EQ(firstCells(w, 1), "N" + std::to_string(last));
}

}  // namespace
}  // namespace taskora
