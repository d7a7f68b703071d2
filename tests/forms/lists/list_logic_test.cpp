// The list window's logic without a window: where it stands, what a cell shows, what the
// keys do to the selection and the top row, the two searches and the sort, the last checked
// against the list's own walk written out literally.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <algorithm>

#include "core/app_context.h"
#include "core/dates.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/numbers.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/lists/list_definition.h"
#include "forms/lists/list_layout.h"
#include "forms/lists/list_navigation.h"
#include "forms/lists/list_search.h"
#include "forms/lists/list_sort.h"
#include "platform/messages.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

// Builds small record groups by hand. Each group's head is kept in m_lists and released after the
// test, so a test that sorts a group must put the new head back there.
class ListLogicTest : public ShellTest {
protected:
    void TearDown() override {
        for (Node* list : m_lists) ReleaseChain(list);
        ShellTest::TearDown();
    }
    // A group's records from (field, value) pairs per record; a null value makes an item
    // without value, a record of no pairs has no fields at all.
    Node* records(const std::vector<std::vector<std::pair<const char*, const char*>>>& rows) {
        Node* head = nullptr;
        for (const auto& row : rows) {
            Atom* record = NewBlock("asiakas");
            for (const auto& [field, value] : row) AppendToList(&record->children, NewItem(L1(field).c_str(), value ? L1(value).c_str() : nullptr));
            AppendToList(&head, record);
        }
        // A group without rows has a null head, which is stored as well, so the last slots of
        // m_lists are always those of the latest groups.
        m_lists.push_back(head);
        return head;
    }
    // One record for each value, each with this field and no other.
    Node* oneField(const char* field, const std::vector<const char*>& values) {
        std::vector<std::vector<std::pair<const char*, const char*>>> rows;
        for (const char* v : values) rows.push_back({{field, v}});
        return records(rows);
    }
    // Joins one field's values with commas in list order. "-" stands for a record without the
    // field, and an item without a value adds no characters, so the two cases can be told apart in
    // an expected text.
    static std::string valuesOf(Node* head, const char* field) {
        std::string out;
        for (Node* r = head; r; r = r->next) {
            const char* v = ValueIn(r, field);
            out += (out.empty() ? "" : ",") + std::string(ItemIn(r, field) ? (v ? v : "") : "-");
        }
        return out;
    }
    std::vector<Node*> m_lists;
};

// --- where the window stands, what a cell shows -------------------------------------

TEST_F(ListLogicTest, WindowIsAsWideAsItsColumnsButAtLeast420AndStaysOnAShortScreen) {
    // The window is 400 pixels high in every case. On a screen 300 high it starts at 0 and reaches
    // below the edge.
    struct Case {
        std::vector<int> characters;
        int screenHeight;
        Rect place;
    } cases[] = {
        {{10, 8, 12}, 768, {0, 30, 420, 430}},          // 96 + 80 + 112 = 288: the least width
        {{30, 20}, 768, {0, 30, 432, 430}},             // 256 + 176 = 432
        {{50}, 768, {0, 30, 420, 430}},                 // 416 < 420
        {{51}, 768, {0, 30, 424, 430}},                 // 424
        {{}, 768, {0, 30, 420, 430}},                   // no columns at all
        {{10}, 420, {0, 20, 420, 420}},                 // 420 < 30 + 400: y = 420 - 400
        {{10}, 300, {0, 0, 420, 400}},                  // never above 0
        {{2000}, 768, {0, 30, 8016, 430}},              // held at 1,000 characters
        {{-5}, 768, {0, 30, 420, 430}},                 // a negative width counts as none
    };
    for (const Case& c : cases) {
        std::vector<ListColumn> columns;
        // A column takes 8 pixels a character and 16 more, so 10 characters give 96. A width of
        // 2000 is held at 1,000, which gives 8016, and -5 counts as 0, which gives 16. The header
        // and the field play no part in the place.
        for (int n : c.characters) columns.push_back({0, "", ColumnPixelWidth(n)});
        EXPECT_EQ(ListWindowPlace(columns, c.screenHeight), c.place) << c.characters.size() << " " << c.screenHeight;
    }
}

TEST_F(ListLogicTest, ColumnsWithoutPituusAreLeftOutAndHeadersComeFromTekstiOrNimi) {
    loadText("resource {\n listan nimi = \"l\"\n"
         " otsikko#lista {\n  nimi = \"a\"\n  pituus = \"3\"\n }\n"
         " otsikko#lista {\n  nimi = \"b\"\n }\n"
         " otsikko#lista {\n  nimi = \"c\"\n  pituus = \"x\"\n  teksti = \"Cee\"\n }\n"
         " otsikko#lista {\n  pituus = \"1\"\n }\n}\n");
    // Blocks are grouped by name in the tree, so the definition is the first Atom of the resource
    // Mole.
    Node* definition = AtomsOf(FindMole(Intern("resource"), App().DefinitionRoot));
    const std::vector<ListColumn> columns = ListColumns(definition);
    // Four otsikko#lista blocks are given and three columns come back: b has no pituus and is
    // dropped.
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].header, "a");
    // 3 characters x 8 + 16 = 40.
    EXPECT_EQ(columns[0].width, 40);
    EXPECT_EQ(columns[1].header, "Cee");
    EXPECT_EQ(columns[1].width, 16) << "a pituus that is no number is 0 characters";
    // teksti replaces only the header; the values still come from the field that nimi names.
    EXPECT_EQ(columns[1].field, Intern("c"));
    EXPECT_EQ(columns[2].field, 0u) << "a column without nimi shows no field";
    EXPECT_EQ(columns[2].header, "");
}

TEST_F(ListLogicTest, CellsShowTheValueOrTheSubstituteForWhatIsMissing) {
    Atom* record = NewBlock("asiakas");
    m_lists.push_back(record);
    AppendToList(&record->children, NewItem("arvo", "Virtanen"));
    AppendToList(&record->children, NewItem("tyhja", nullptr));
    AppendToList(&record->children, NewItem("blankot", "  \t "));
    // The item is given one character so that it owns a buffer, and that buffer is then cut to
    // length zero.
    Atom* empty = NewItem("nolla", "x");
    empty->value[0] = '\0';  // a value of no characters, as no reader makes but a program can
    AppendToList(&record->children, empty);
    // The substitutes differ by what is missing: three stars for no such item, four for an item
    // without a value, five for an empty value, and ten hashes for one of blanks and tabs only.
    struct Case {
        const char* field;
        const char* shown;
    } cases[] = {
        {"arvo", "Virtanen"}, {"puuttuu", "***"}, {"tyhja", "****"}, {"nolla", "*****"}, {"blankot", "##########"},
    };
    for (const Case& c : cases) EXPECT_EQ(CellText(record, Intern(c.field)), c.shown) << c.field;
    // Field number 0 means no field, and a null record has no items, so both count as a missing
    // item.
    EXPECT_EQ(CellText(record, 0), "***");
    EXPECT_EQ(CellText(nullptr, Intern("arvo")), "***");
}

TEST_F(ListLogicTest, TextsAreCutFromTheirEndToFitTheColumn) {
    // A made-up measure of 10 pixels a character keeps the results independent of fonts.
    const ListTextWidth tenEach = [](const std::string& s) { return static_cast<int>(s.size()) * 10; };
    struct Case {
        const char* text;
        int width;
        const char* shown;
    } cases[] = {{"Virtanen", 80, "Virtanen"}, {"Virtanen", 79, "Virtane"}, {"Virtanen", 35, "Vir"},
                 {"Virtanen", 5, ""}, {"", 0, ""}};
    // "Virtanen" needs 80 pixels. At 79 only seven characters fit, at 35 three, and at 5 none,
    // which gives an empty text.
    for (const Case& c : cases) EXPECT_EQ(FitText(c.text, c.width, tenEach), c.shown) << c.text << " " << c.width;
    const std::string longValue(32000, 'x');
    // Nine characters take 90 of the 96 pixels and a tenth would need 100, so 32,000 characters
    // come down to 9.
    EXPECT_EQ(FitText(longValue, 96, tenEach), std::string(9, 'x'));
}

TEST_F(ListLogicTest, TheRowUnderThePointer) {
    struct Case {
        int y;
        int64_t lastRow;
        int64_t row;
    } cases[] = {
        {61 + 16, 5, -1},            // on the header's line
        {61 + 16 + 1, 5, 0},         // the first pixel of row 0
        {61 + 16 + 17, 5, 1},        // row 1 begins a separator lower
        {61 + 16 + 17 * 5 + 16, 5, 5},
        {61 + 16 + 17 * 6, 5, -1},   // beyond the last row drawn
        {10, 5, -1},
    };
    // Rows are 17 pixels apart, 16 of text and 1 of separator, counted from y = 77. y = 94 is 17
    // below and gives row 1, y = 178 is 101 below and 101 / 17 = 5. y = 179 would be row 6, past
    // lastRow 5, so the answer is -1.
    for (const Case& c : cases) EXPECT_EQ(ListRowAt(c.y, 16, c.lastRow), c.row) << c.y;
}

TEST_F(ListLogicTest, TitleGetsTheIdentityLineInVlmrWhileUnder256Characters) {
    const std::string suffix = "  010101-123A  Aapo  Virtanen";
    struct Case {
        const char* app;
        std::string title;
        bool appended;
    } cases[] = {
        {"vlmr", "Asiakkaat", true},
        {"zelva", "Asiakkaat", false},
        {nullptr, "Asiakkaat", false},
        {"vlmr", std::string(255 - suffix.size() - 1, 'a'), true},  // 254 characters
        {"vlmr", std::string(256 - suffix.size(), 'a'), false},      // would be 256
    };
    for (const Case& c : cases) {
        const std::string caption = ListCaption(c.title, c.app, suffix.c_str());
        // The suffix is added whole or not at all: a caption that would reach 256 characters keeps
        // the plain title and no cut-off identity line.
        EXPECT_EQ(caption, c.appended ? c.title + suffix : c.title) << (c.app ? c.app : "none") << c.title.size();
        EXPECT_LT(caption.size(), 256u);
    }
    std::vector<char> unterminated(600, 'x');  // a suffix buffer that lost its terminator
    // There is no terminator in the 600 bytes, so the length has to be looked for within a limit.
    // The suffix is then left out and the title stands alone.
    EXPECT_EQ(ListCaption("A", "vlmr", unterminated.data()), "A");
}

// --- the keys -------------------------------------------------------------------------

TEST_F(ListLogicTest, KeysMoveTheSelectionOrTheTopRow) {
    using E = ListEffect;
    struct Case {
        const char* why;
        // first is the record in the top row, selected is a row counted from there, and last is
        // the number of the last row on the page. The selected record is therefore first +
        // selected.
        ListScroll before;  // first, selected, last, count
        uint32_t key;
        // When a key scrolls by half a page, the selected row moves against it. Down at row 10
        // goes from 0 + 10 to 5 + 5, so record 10 stays selected in the middle of the page. Up at
        // the top row goes from 7 + 0 to 2 + 4, which is record 6. End puts record 99 on row 5
        // with 94 at the top, as 99 - 10 / 2 = 94.
        int64_t first, selected;
        E effect;
    } cases[] = {
        {"down within the page", {0, 3, 10, 100}, VK_DOWN, 0, 4, E::kMoveSelection},
        {"down at the last row scrolls half a page", {0, 10, 10, 100}, VK_DOWN, 5, 5, E::kRepaint},
        {"tab as down", {0, 10, 10, 100}, VK_TAB, 5, 5, E::kRepaint},
        {"down near the end stops", {95, 10, 10, 100}, VK_DOWN, 95, 10, E::kNone},
        {"down with room for one row still scrolls", {0, 0, 0, 3}, VK_DOWN, 1, 0, E::kRepaint},
        {"but not past the last record", {2, 0, 0, 3}, VK_DOWN, 2, 0, E::kNone},
        {"up within the page", {5, 3, 10, 100}, VK_UP, 5, 2, E::kMoveSelection},
        {"up at the top row scrolls back", {7, 0, 10, 100}, VK_UP, 2, 4, E::kRepaint},
        {"up scrolls back at most to the first record", {2, 0, 10, 100}, VK_BACK, 0, 1, E::kRepaint},
        {"up at the very top", {0, 0, 10, 100}, VK_UP, 0, 0, E::kNone},
        {"left at the top row steps one back", {7, 0, 10, 100}, VK_LEFT, 6, 0, E::kRepaint},
        {"right as down", {0, 3, 10, 100}, VK_RIGHT, 0, 4, E::kMoveSelection},
        {"page up selects row 0", {20, 4, 10, 100}, VK_PRIOR, 20, 0, E::kMoveSelection},
        {"page up pages back", {20, 0, 10, 100}, VK_PRIOR, 10, 0, E::kRepaint},
        {"page up not below 0", {4, 0, 10, 100}, VK_PRIOR, 0, 0, E::kRepaint},
        {"page down selects the last row", {0, 2, 10, 100}, VK_NEXT, 0, 10, E::kMoveSelection},
        {"page down pages on", {0, 10, 10, 100}, VK_NEXT, 10, 10, E::kRepaint},
        {"page down past the end", {95, 10, 10, 100}, VK_NEXT, 95, 10, E::kNone},
        {"page down past the end of a short group", {0, 10, 10, 4}, VK_NEXT, 0, 10, E::kNone},
        {"home selects row 0", {30, 4, 10, 100}, VK_HOME, 30, 0, E::kMoveSelection},
        {"home goes to the top", {30, 0, 10, 100}, VK_HOME, 0, 0, E::kRepaint},
        {"end selects the last record", {0, 0, 10, 100}, VK_END, 94, 5, E::kRepaint},
        {"end in a short group", {0, 0, 10, 3}, VK_END, 0, 2, E::kMoveSelection},
        {"end past 65,535 records", {0, 0, 16, 100000}, VK_END, 99991, 8, E::kRepaint},
        {"another key", {0, 3, 10, 100}, VK_F9, 0, 3, E::kNone},
    };
    for (const Case& c : cases) {
        // The key changes the state in place, so each case works on a copy. The returned effect
        // tells the window how much to redraw: nothing, the selection alone, or all rows.
        ListScroll s = c.before;
        EXPECT_EQ(ApplyListKey(s, c.key), c.effect) << c.why;
        EXPECT_EQ(s.first, c.first) << c.why;
        EXPECT_EQ(s.selected, c.selected) << c.why;
    }
}

TEST_F(ListLogicTest, AnEmptyGroupStaysAtTheTop) {
    for (uint32_t key : {VK_END, VK_NEXT, VK_DOWN, VK_UP, VK_HOME, VK_PRIOR, VK_LEFT}) {
        // A new ListScroll stands for a group without records. End and Page Down must not work out
        // a last record of -1 from it.
        ListScroll s;
        s.last = 0;
        EXPECT_EQ(ApplyListKey(s, key), ListEffect::kNone) << key;
        EXPECT_EQ(s.first, 0) << key;
        EXPECT_EQ(s.selected, 0) << key;
    }
    ListScroll s;
    // Halfway along a group of 0 records is still the top.
    EXPECT_EQ(ApplyListScrollBar(s, SB_THUMBPOSITION, 50), ListEffect::kNone);
    EXPECT_EQ(s.first, 0);
}

TEST_F(ListLogicTest, TheVerticalBarSetsTheTopRow) {
    struct Case {
        int code;
        // The thumb's position is a percentage of the group and not a record number, so a group of
        // any size fits the bar's range.
        int position;
        int64_t firstBefore;
        int64_t first;
    } cases[] = {
        {SB_THUMBPOSITION, 50, 0, 100}, {SB_THUMBTRACK, 33, 0, 66},  // 200 x 33 / 100
        {SB_THUMBTRACK, 100, 0, 199},                                // stays on a record
        {SB_TOP, 0, 120, 0},          {SB_BOTTOM, 0, 0, 199},
        {SB_LINEDOWN, 0, 10, 11},      {SB_LINEUP, 0, 0, 0},
        {SB_PAGEDOWN, 0, 10, 20},      {SB_PAGEUP, 0, 15, 5},
        {SB_ENDSCROLL, 0, 42, 42},
    };
    for (const Case& c : cases) {
        // The page's last row is 10 and the group has 200 records. Page Down and Page Up move by
        // those 10 rows, from 10 to 20 and from 15 to 5. A thumb at 100 would give 200 x 100 / 100
        // = 200 and is held at 199, the last record.
        ListScroll s{c.firstBefore, 0, 10, 200};
        ApplyListScrollBar(s, c.code, c.position);
        EXPECT_EQ(s.first, c.first) << c.code << " " << c.position;
    }
}

// --- the searches ---------------------------------------------------------------------

TEST_F(ListLogicTest, FoldedSearchFindsSpellingsThatFoldAlike) {
    // Case, the dots and the ring are folded away and signs such as "-" are skipped. Q matches O
    // and W matches V. The comparison ends with the shorter text, so a long search text also finds
    // a shorter value that begins it.
    struct Case {
        const char* text;
        const char* value;
        bool found;
    } cases[] = {
        {"ÄÖ", "AO", true},  {"ÄÖ", "A-O", true}, {"äö", "ao", true}, {"QW", "OV", true},
        {"qw", "Ov", true},  {"Vir", "Virtanen", true}, {"Virtanen", "Vir", true},  // a prefix either way
        {"Virtanen", "Korhonen", false}, {"Å", "a", true}, {"ÄÖ", "AU", false},
    };
    for (const Case& c : cases) {
        Node* head = oneField("sukunimi", {"Ensimmäinen", c.value});
        // The search starts at record 1, the one under test, so the first record cannot give the
        // hit. The result is the record's place in the whole group and not its distance from the
        // start.
        const int64_t hit = FindFolded(head, 1, {Intern("sukunimi")}, L1(c.text).c_str());
        EXPECT_EQ(hit, c.found ? 1 : -1) << c.text << " in " << c.value;
    }
}

TEST_F(ListLogicTest, FoldedSearchLooksOnlyAtTheSearchedFields) {
    Node* head = records({{{"kaupunki", "Virrat"}}, {{"muistio", "Virtanen"}}, {{"sukunimi", "Virtanen"}}});
    // Record 0 has "Virrat" under a field that is not searched, and record 1 has the right text
    // under muistio. Only record 2 has it under sukunimi.
    EXPECT_EQ(FindFolded(head, 0, {Intern("sukunimi")}, "Virta"), 2);
    // With kaupunki searched as well, the first record that matches in either field wins, and that
    // is record 0.
    EXPECT_EQ(FindFolded(head, 0, {Intern("sukunimi"), Intern("kaupunki")}, "Vir"), 0);
    EXPECT_EQ(FindFolded(head, 0, {}, "Vir"), -1) << "without haku#lista nothing is searched";
}

TEST_F(ListLogicTest, SearchRestartsAtTheTopOnceAndContinuesAfterAHit) {
    // 0 Aalto, 1 Virtanen, 2 Berg, 3 Virtala, 4 Nieminen
    Node* head = oneField("sukunimi", {"Aalto", "Virtanen", "Berg", "Virtala", "Nieminen"});
    const std::vector<NameId> fields{Intern("sukunimi")};
    // The steps share one state and their order matters, as each search goes on from where the one
    // before left the view.
    struct Step {
        const char* why;
        const char* text;
        int64_t first;
    } steps[] = {
        {"from the selected record (row 0 of the top)", "Vir", 1},
        {"again: after the hit", "Vir", 3},
        {"again: nothing after, so from the top", "Vir", 1},
        {"a text found only before: the restart finds it", "Aal", 0},
        {"nothing anywhere: the view goes to the top", "Zz", 0},
    };
    ListScroll s{0, 0, 10, 5};
    // While this is set, a search looks at the selected record first. The search clears it, so the
    // next one starts at the record after. Here "Vir" is sought from record 0 and finds 1, then
    // from 2 and finds 3, then from 4, finds nothing and starts over at 0, which gives 1 again.
    s.searchFromCurrent = true;
    for (const Step& step : steps) {
        RunFoldingSearch(s, head, fields, step.text);
        EXPECT_EQ(s.first, step.first) << step.why;
        // A hit is shown by bringing its record to the top row, so the selected row is 0 after
        // each search.
        EXPECT_EQ(s.selected, 0) << step.why;
        EXPECT_FALSE(s.searchFromCurrent) << step.why;
    }
    // A key between two searches makes the next one start at the selected record again.
    s = {3, 0, 10, 5};
    s.searchFromCurrent = true;
    RunFoldingSearch(s, head, fields, "Vir");
    EXPECT_EQ(s.first, 3) << "the selected record itself is a hit";
}

TEST_F(ListLogicTest, QuickSearchFindsAValueBeginningWithTheTextWithoutWrapping) {
    // Each record has its value under a different field, so the hits show that the quick search
    // takes no account of field names.
    Node* head = records({{{"kaupunki", "oulu"}}, {{"sukunimi", "Öljy"}}, {{"x", "ÿksi"}}, {{"nimi", "Oulunen"}}});
    struct Case {
        const char* text;
        int64_t selectedRecord;
        bool fromCurrent;
        int64_t first;  // -1: no hit, the view stays
    } cases[] = {
        {"OUL", 0, true, 0},    // any field, case-insensitive
        {"OUL", 0, false, 3},   // from the record after the selected one
        {"öL", 0, true, 1},     // Latin-1 letters by their capitals
        {"\x9FK", 0, true, 2},  // ÿ as Windows capitalises it (Ÿ of its code page)
        {"Oulu", 3, false, -1}, // no wrap-around
        {"ulu", 0, true, -1},   // the value must begin with it
    };
    for (const Case& c : cases) {
        // The selected row is 0, so the selected record is the same as the top one.
        ListScroll s{c.selectedRecord, 0, 10, 4};
        s.searchFromCurrent = c.fromCurrent;
        RunQuickSearch(s, head, L1(c.text).c_str());
        // A miss leaves the view where it was, unlike the folding search, which goes to the top.
        EXPECT_EQ(s.first, c.first < 0 ? c.selectedRecord : c.first) << c.text;
        // The mark is cleared after a miss as well, so a repeated search goes on from the next
        // record.
        EXPECT_FALSE(s.searchFromCurrent) << c.text;
    }
}

// --- the sort -------------------------------------------------------------------------

TEST_F(ListLogicTest, NumbersSortByValueAndAsciiByBytes) {
    struct Case {
        const char* type;
        std::vector<const char*> values;
        // The field's values joined by commas in the order wanted after the sort, as valuesOf
        // writes them.
        const char* sorted;
    } cases[] = {
        {"number", {"10", "9", "100", "-1", "abc"}, "-1,abc,9,10,100"},  // no number: 0
        {"ascii", {"10", "9", "100", "-1"}, "-1,10,100,9"},
        {"ascii", {"b", "B", "ä", "a"}, "B,a,b,ä"},                       // bytes, not letters
        {"pvm", {"1.2.1995", "12:00:00 1.2.1995", "31.12.1994", "x"}, "x,31.12.1994,1.2.1995,12:00:00 1.2.1995"},
        {"pvm", {"1.1.2000", "1.1", "15.3.1999"}, "1.1,15.3.1999,1.1.2000"},  // a date without year: year 0
        {"muu", {"3", "1", "2"}, "3,1,2"},                                 // an unknown type moves nothing
    };
    for (const Case& c : cases) {
        Node* head = oneField("arvo", c.values);
        // The head is passed by address because another record may come first after the sort. The
        // new head then replaces the old one in m_lists; releasing from the old head would miss
        // the records now in front of it.
        SortRecords(&head, Intern("arvo"), SortTypeOf(c.type));
        m_lists.back() = head;
        EXPECT_EQ(valuesOf(head, "arvo"), L1(c.sorted)) << c.type;
    }
}

TEST_F(ListLogicTest, RecordsWithoutTheFieldStayAndEqualValuesKeepTheirOrder) {
    // The field n carries a letter for each record, so the two records with the value 1 can be
    // told apart. The third record has no fields and shows as "-".
    Node* head = records({{{"arvo", "3"}, {"n", "a"}},
                          {{"arvo", "1"}, {"n", "b"}},
                          {},
                          {{"arvo", "1"}, {"n", "c"}},
                          {{"arvo", "0"}, {"n", "d"}},
                          {{"arvo", "5"}, {"n", "e"}}});
    SortRecords(&head, Intern("arvo"), SortType::kNumber);
    m_lists.back() = head;
    // "1 b" moves before 3; the record without the field stays and stops the moves behind
    // it: "1 c" stays (nothing is compared with a record without the field), "0 d" is smaller
    // than "1 c" and goes from the head before the first greater, "5 e" stays.
    EXPECT_EQ(valuesOf(head, "n"), "d,b,a,-,c,e");
}

// The list's walk, written out as it reads: each record in turn stays when it lacks the
// field, when no record was kept yet or the last one kept lacks it, or when it is not
// smaller than that record; otherwise it is unlinked and put, from the head, before the
// first record that lacks the field or is greater.
struct Walk {
    // The walk moves the records themselves by their links and copies nothing. Each record that
    // moves sends it back to the head, so the time grows with the square of the group, which is no
    // matter for groups of under 40.
    NameId field;
    SortType type;
    // An item without a value still counts as having the field; only a missing item does not.
    bool has(Node* r) const { return ItemInNumber(r) != nullptr; }
    Atom* ItemInNumber(Node* r) const {
        // Names are compared by their numbers, and the first item with the name decides when there
        // are several.
        for (Node* c = static_cast<Atom*>(r)->children; c; c = c->next)
            if (static_cast<Atom*>(c)->name == field) return static_cast<Atom*>(c);
        return nullptr;
    }
    // The record must have the field, as the item is used without a check; run() tests has()
    // first. A missing value is read as an empty text.
    double number(Node* r) const {
        const char* v = ItemInNumber(r)->value;
        if (type == SortType::kNumber) return ParseNumber(v ? v : "");
        DateRecord d;
        // The result of the parse is not looked at. A text that is no date is compared by the
        // value of whatever the record holds after the parse.
        ParseDateText(v ? v : "", d);
        return ValueOfDate(d);
    }
    bool less(Node* a, Node* b) const {
        if (type == SortType::kAscii) {
            const char* x = ItemInNumber(a)->value;
            const char* y = ItemInNumber(b)->value;
            // strcmp compares bytes as unsigned values, so in Latin-1 "ä" comes after "b" and the
            // capitals come before the small letters.
            return std::strcmp(x ? x : "", y ? y : "") < 0;
        }
        return number(a) < number(b);
    }
    // kept is the last record that stayed in place. A record that moves forward does not become
    // kept, so the next one is compared with the same record again.
    void run(Node** head) const {
        Node* kept = nullptr;
        for (Node* cur = *head; cur;) {
            // Taken before the move, because cur->next is overwritten when cur is linked in at its
            // new place.
            Node* next = cur->next;
            // The order of the tests matters: less() may only be asked about two records that both
            // have the field, so the has() tests come before it.
            if (!has(cur) || !kept || !has(kept) || !less(cur, kept)) {
                kept = cur;
                cur = next;
                continue;
            }
            UnlinkFromList(head, cur);
            // link is the address of the pointer that will lead to cur, so a place at the very
            // front needs no case of its own. Equal records are passed over, which keeps equal
            // values in their first order. cur is smaller than kept, so the search stops at kept
            // at the latest.
            Node** link = head;
            while (*link && has(*link) && !less(cur, *link)) link = &(*link)->next;
            cur->next = *link;
            *link = cur;
            cur = next;
        }
    }
};

// Notes the nodes in list order. Taken before a sort, it is the key that orderOf uses to name each
// node by its old place.
std::vector<Node*> nodesOf(Node* head) {
    std::vector<Node*> nodes;
    for (Node* n = head; n; n = n->next) nodes.push_back(n);
    return nodes;
}

// The records of head by their places before the sort.
std::vector<size_t> orderOf(Node* head, const std::vector<Node*>& before) {
    std::vector<size_t> order;
    // Sorting 3, 1, 2 gives 1, 2, 3 and the order {1, 2, 0}. Places can be compared between two
    // copies of a group, while node addresses cannot.
    for (Node* n = head; n; n = n->next) order.push_back(std::find(before.begin(), before.end(), n) - before.begin());
    return order;
}

TEST_F(ListLogicTest, SortGivesTheWalksOrderOnRandomGroups) {
    // The seed is fixed and the standard lays down this generator's numbers, so each run builds
    // the same groups and a failing round can be repeated. The remainders below are used because
    // the results of the library's distributions may differ between implementations.
    std::mt19937 random(20241224);
    // Each of the three tables has ten texts, as pick runs from 0 to 9 for them. Repeated texts
    // test that equal values keep their order, and texts that are no proper number or date test
    // how those are ranked.
    const char* numbers[] = {"1", "2", "2", "10", "9", "-3", "x", "2.5", "1e2", " 7"};
    const char* dates[] = {"1.1.1990", "2.1.1990", "1.1.1990", "12:30 1.1.1990", "31.13.1990", "x.y.z", "5.5",
                           "", "99:99 3.3.2000", "3.3.2000"};
    const char* texts[] = {"a", "B", "b", "ä", "", "10", "9", "a", "Aa", "zz"};
    struct Type {
        SortType type;
        const char* const* values;
    } types[] = {{SortType::kNumber, numbers}, {SortType::kDate, dates}, {SortType::kAscii, texts}};
    const NameId field = Intern("arvo");
    for (const Type& t : types) {
        for (int round = 0; round < 300; ++round) {
            // From 0 to 39 records, so the empty group, with its null head, comes up too.
            const int size = static_cast<int>(random() % 40);
            std::vector<std::vector<std::pair<const char*, const char*>>> rows;
            for (int i = 0; i < size; ++i) {
                const unsigned pick = random() % 12;
                if (pick == 10) rows.push_back({{"muu", "1"}});            // without the field
                else if (pick == 11) rows.push_back({{"arvo", nullptr}});  // the field without a value
                else rows.push_back({{"muu", "1"}, {"arvo", t.values[pick]}});
            }
            // Two separate copies of the same rows, because each sort changes the links of the
            // nodes it is given.
            Node* fast = records(rows);
            Node* literal = records(rows);
            // The places have to be noted before the sorts, while both copies still are in the
            // order of rows.
            const std::vector<Node*> fastNodes = nodesOf(fast), literalNodes = nodesOf(literal);
            SortRecords(&fast, field, t.type);
            Walk{field, t.type}.run(&literal);
            // The two latest slots belong to these copies, the fast one first. The new heads are
            // stored before the assertion, because a failing ASSERT leaves the test at once and
            // TearDown would then release from heads that may no longer be first.
            m_lists[m_lists.size() - 2] = fast;
            m_lists.back() = literal;
            const std::vector<size_t> fastOrder = orderOf(fast, fastNodes), literalOrder = orderOf(literal, literalNodes);
            ASSERT_EQ(fastOrder, literalOrder) << "type " << static_cast<int>(t.type) << " round " << round;
        }
    }
}

}  // namespace
}  // namespace taskora
