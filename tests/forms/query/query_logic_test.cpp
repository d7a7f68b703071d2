// The query form's logic without a window: the fields read from a definition, the layout
// with its width and gap rules, the focus order, a field's numeric value, the six
// calculations and their recomputation, what the form does to its record, and the title.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/query/query_calculations.h"
#include "forms/query/query_fields.h"
#include "forms/query/query_layout.h"
#include "forms/query/query_record.h"
#include "shell/dispatcher.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

// Checks the form's plain functions by handing them small field lists and comparing the results
// with tables of worked cases. Where the keys matter, a definition text goes through the fixture
// into a vector of fields, and that vector feeds the recomputation and record functions; geometry
// and focus tests build their fields by hand. A field's index in that vector ties the parts
// together: places in a layout, focus positions, texts on show and texts to store run parallel to
// it. Suites that need no loaded definition or name table are plain tests without the fixture.
class QueryLogicTest : public ShellTest {
protected:
    // The fields of a list "l" whose definition holds body (UTF-8 definition text).
    std::vector<FormField> fieldsOf(const std::string& body) {
        // The body goes inside a resource block named "l", so it holds just the kysely#lista and
        // laskenta#lista blocks, with the closing brace added here. The text is UTF-8, which is
        // why expectations with letters outside ASCII go through L1.
        loadText("resource {\n listan nimi = \"l\"\n" + body + "}\n");
        return FormFieldsOf(FindListDefinition("l"));
    }
    // Sets the geometry alone, in grid units; the other members keep their defaults, so the result
    // is an ordinary input field without menu or sub-list.
    static FormField input(int col, int row, int width) {
        FormField f;
        f.col = static_cast<int16_t>(col);
        f.row = static_cast<int16_t>(row);
        f.width = static_cast<int16_t>(width);
        return f;
    }
};

// The keys are spread over five fields so that a default can be told from a value read: "a" has
// nothing but a name, "b" has nearly every input key, "c" and "d" try the sub-list variants and
// "tulos" is calculated.
TEST_F(QueryLogicTest, FieldsTakeTheirKeysAndDefaultsInputFieldsBeforeCalculatedOnes) {
    // The calculated field stands first in the text and is expected last, so the order checked
    // below can't come from the text order alone.
    const std::vector<FormField> fields = fieldsOf(
        " laskenta#lista {\n  nimi = \"tulos\"\n  laskentatapa = \"prosentti\"\n  tekijä = \"b\"\n  tekijä = \"a\"\n"
        "  maksimiarvo = \"5\"\n }\n"
        " kysely#lista {\n  nimi = \"a\"\n }\n"
        " kysely#lista {\n  nimi = \"b\"\n  teksti = \"Bee\"\n  pitkäteksti = \"Pitkä bee\"\n  pitkätekstikoko = \"8\"\n"
        "  col = \"3\"\n  row = \"70000\"\n  pituus = \"-2.7\"\n  alaraja = \"1\"\n  ylaraja = \"9\"\n"
        "  alkuarvo = \"date\"\n  secretcode\n  menu otsikko = \"Valitse\"\n  menu = \"yksi\"\n  menu = \"kaksi\"\n"
        "  menu leveys = \"300\"\n  menu korkeus = \"50\"\n }\n"
        " kysely#lista {\n  nimi = \"c\"\n  teksti = \"Cee\"\n  alilista = \"TRUE\"\n  datatieto = \"rivi\"\n"
        "  alkuarvo = \"today\"\n  menu leveys = \"1000\"\n }\n"
        " kysely#lista {\n  nimi = \"d\"\n  alilista = \"FALSE\"\n  laskentatapa = \"summa\"\n }\n");
    // An assertion that stops the test, since the lines below index up to fields[4].
    ASSERT_EQ(fields.size(), 5u);
    const char* order[] = {"a", "b", "c", "d", "tulos"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(fields[i].nameText, order[i]);

    const FormField& a = fields[0];
    // From here the defaults of a field with a name only: label and long text both fall back on
    // the name, the long text size is 5, and missing col, row and pituus read as 0.
    EXPECT_EQ(a.kind, FieldKind::kInput);
    EXPECT_EQ(a.label, "a");
    EXPECT_EQ(a.longText, "a");
    EXPECT_EQ(a.longTextSize, 5.0);
    EXPECT_EQ(a.col + a.row + a.width, 0);
    EXPECT_FALSE(a.subList || a.secret || a.todayWhenEmpty || a.numeric() || a.hasMenu());
    EXPECT_TRUE(a.takesFocus());

    const FormField& b = fields[1];
    EXPECT_EQ(b.label, "Bee");
    EXPECT_EQ(b.longText, L1("Pitkä bee"));
    EXPECT_EQ(b.longTextSize, 8.0);
    EXPECT_EQ(b.col, 3);
    // 70000 - 65536 = 4464: the number wraps round instead of being clamped to the largest 16-bit
    // value.
    EXPECT_EQ(b.row, 4464) << "16-bit fields keep their low 16 bits";
    EXPECT_EQ(b.width, -2) << "truncated toward zero";
    // Bounds make a field numeric: "b" has 1 and 9, while "a" above has none and is not.
    EXPECT_TRUE(b.numeric());
    EXPECT_TRUE(b.todayWhenEmpty);
    EXPECT_TRUE(b.secret) << "secretcode without a value";
    // The menu otsikko becomes an item of its own at the front, so one heading and two choices
    // make three items and the first real choice has index 1.
    ASSERT_EQ(b.menu.items.size(), 3u);
    EXPECT_EQ(b.menu.items[0].text, "Valitse");
    EXPECT_EQ(b.menu.items[0].kind, kChoiceHeading);
    EXPECT_EQ(b.menu.items[2].text, "kaksi");
    EXPECT_EQ(b.menu.items[2].kind, 0);
    EXPECT_EQ(b.menu.width, 300);
    EXPECT_EQ(b.menuHeight, 50.0);
    EXPECT_EQ(b.calculation, Calculation::kNone) << "input fields calculate nothing";

    const FormField& c = fields[2];
    EXPECT_EQ(c.longText, "Cee") << "the long text falls back on the label";
    EXPECT_TRUE(c.subList);
    EXPECT_FALSE(c.hasText());
    // A sub-list field shows a button instead of text, which is why it is left out of the focus
    // order even though it is an input field.
    EXPECT_FALSE(c.takesFocus());
    EXPECT_EQ(c.dataName, "rivi");
    EXPECT_FALSE(c.todayWhenEmpty) << "only \"date\" fills in today";
    EXPECT_EQ(c.menu.width, 0) << "a width of 1000 or more is no width";

    EXPECT_FALSE(fields[3].subList) << "alilista FALSE";
    // This field does have laskentatapa "summa"; being a kysely#lista block outweighs the key.
    EXPECT_EQ(fields[3].calculation, Calculation::kNone);

    const FormField& t = fields[4];
    EXPECT_EQ(t.kind, FieldKind::kCalculated);
    EXPECT_FALSE(t.takesFocus());
    EXPECT_EQ(t.calculation, Calculation::kProsentti);
    // Factors keep the order of their tekijä lines, here b before a, not the order of the fields.
    // Calculations such as erotus and bmijako depend on it, because they tell their factors apart
    // by position.
    EXPECT_EQ(t.factors, (std::vector<NameId>{Intern("b"), Intern("a")}));
    EXPECT_EQ(t.maximum, 5.0);
    // A missing definition gives an empty list, so a caller may pass on a failed lookup unchecked.
    EXPECT_TRUE(FormFieldsOf(nullptr).empty());
}

// The match is exact: a capital letter or a trailing blank is enough to give kNone, and so are an
// empty text and a null pointer.
TEST(QueryCalculationNames, EachNameAndNoOther) {
    struct Case {
        const char* text;
        Calculation calculation;
    } cases[] = {{"erotus", Calculation::kErotus},     {"bmijako", Calculation::kBmijako},
                 {"summa", Calculation::kSumma},       {"kriisisumma", Calculation::kKriisisumma},
                 {"maksimisumma", Calculation::kMaksimisumma}, {"prosentti", Calculation::kProsentti},
                 {"Summa", Calculation::kNone},        {"summa ", Calculation::kNone},
                 {"", Calculation::kNone},             {nullptr, Calculation::kNone}};
    for (const Case& c : cases) EXPECT_EQ(CalculationNamed(c.text), c.calculation) << (c.text ? c.text : "null");
}

// A field's right edge is col * 8 + 16 plus its box width, pituus * 8 + 16. With col 0 and pituus
// 26 that is 16 + 224 = 240, the least width a form has and exactly what four 60-pixel buttons
// take. What exceeds 240 is shared out as four gaps: 400 gives (400 - 240) / 4 = 40. The window is
// 16 wider than the form.
TEST_F(QueryLogicTest, FormWidthsGapsAndButtonPlaces) {
    constexpr int lh = 18;
    struct Case {
        const char* why;
        std::vector<FormField> fields;
        int width, gap, windowWidth;
    } cases[] = {
        {"no fields", {}, 240, 0, 256},
        {"fields within 240", {input(0, 0, 10), input(10, 1, 5)}, 240, 0, 256},
        {"exactly 240", {input(0, 0, 26)}, 240, 0, 256},
        {"one pixel wider", {input(0, 0, 26), input(1, 2, 26)}, 248, 2, 264},
        {"400 wide", {input(20, 0, 26)}, 400, 40, 416},
        {"the widest field counts, not the last", {input(40, 0, 10), input(0, 3, 1)}, 432, 48, 448},
    };
    for (const Case& c : cases) {
        const FormLayout l = LayOutForm(c.fields, lh);
        EXPECT_EQ(l.width, c.width) << c.why;
        EXPECT_EQ(l.gap, c.gap) << c.why;
        EXPECT_EQ(l.window.cx, c.windowWidth) << c.why;
        // Starting from 0 makes the empty list count as having row 0, so such a form still has a
        // window height of 2 * 48 + 32 = 128.
        int maxRow = 0;
        for (const FormField& f : c.fields) maxRow = std::max<int>(maxRow, f.row);
        // The buttons take one more row below the lowest field, hence + 2 on a row number that
        // starts at 0. With lowest row 3 and line height 18 the height is 5 * 48 + 32 = 272.
        EXPECT_EQ(l.window.cy, (maxRow + 2) * (lh + 30) + 32) << c.why;
        ASSERT_EQ(l.buttons.size(), 4u);
        const int ids[] = {102, 103, 104, 105};
        const char* keys[] = {"<F12>", "<ESC>", "<F7>", "<F1>"};
        for (int i = 0; i < 4; ++i) {
            // A gap comes before a button, none after the last. With gap 40 the buttons start at
            // 40, 140, 240 and 340, and the last one ends at 400, flush with the form's width.
            const int x = (i + 1) * c.gap + i * 60;
            EXPECT_EQ(l.buttons[i].id, ids[i]);
            EXPECT_STREQ(l.buttons[i].keyLabel, keys[i]);
            // Caption messages run from 100 while the button ids run from 102, so button 102 takes
            // message 100; the two numbers must not be used for one another.
            EXPECT_EQ(l.buttons[i].captionMessage, 100 + i);
            const int y = (maxRow + 1) * (lh + 30) + 16;
            EXPECT_EQ(l.buttons[i].rect, (Rect{x, y, x + 60, y + 30})) << c.why << " button " << ids[i];
        }
    }
}

// Line height 20 makes the row pitch 50 and the box height 42. For the plain field, col 2 gives x
// = 32, row 1 gives y = 66, and pituus 10 a box 96 wide, ending at 128.
TEST_F(QueryLogicTest, FieldBoxesControlsAndBitmapsSitOnTheGrid) {
    constexpr int lh = 20;
    FormField plain = input(2, 1, 10);
    FormField menu = input(0, 3, 4);
    // One item is enough to make the field count as having a menu, which turns on its menu bitmap.
    menu.menu.items.push_back({"yksi", 0});
    FormField sub = input(30, 0, 6);
    sub.subList = true;
    const FormLayout l = LayOutForm({plain, menu, sub}, lh);
    // The control sits 4 in from the left, 18 down and one line high. A text control stops 16
    // short of the box's right edge, a sub-list button 4 short. The menu bitmap's place is worked
    // out even where the flag says it isn't drawn.
    struct Want {
        const char* why;
        Rect box;
        Rect control;
        Point textBitmap;
        bool menuBitmap;
        Point menuBitmapAt;
    } want[] = {
        // x = col * 8 + 16, y = row * (lh + 30) + 16, box width = pituus * 8 + 16
        {"plain", {32, 66, 128, 108}, {36, 84, 112, 104}, {112, 66}, false, {96, 66}},
        {"pick menu", {16, 166, 64, 208}, {20, 184, 48, 204}, {48, 166}, true, {32, 166}},
        {"sub-list button, 8 narrower than its box", {256, 16, 320, 58}, {260, 34, 316, 54}, {304, 16}, false, {288, 16}},
    };
    ASSERT_EQ(l.fields.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const FieldPlace& p = l.fields[i];
        EXPECT_EQ(p.box, want[i].box) << want[i].why;
        EXPECT_EQ(p.label, (Point{want[i].box.left + 4, want[i].box.top + 1})) << want[i].why;
        EXPECT_EQ(p.control, want[i].control) << want[i].why;
        EXPECT_EQ(p.textBitmap, want[i].textBitmap) << want[i].why;
        EXPECT_EQ(p.menuBitmap, want[i].menuBitmap) << want[i].why;
        EXPECT_EQ(p.menuBitmapAt, want[i].menuBitmapAt) << want[i].why;
    }
    // A box too narrow for its field still gives the control a pixel.
    EXPECT_EQ(LayOutForm({input(0, 0, -3)}, lh).fields[0].control.width(), 1);
}

// The preferred place is half the screen width across and 30 down. A window that would stick out
// is moved back by the excess: 512 + 700 passes 1024, so x becomes 1024 - 700 = 324. One larger
// than the screen would get a negative place and is held at 0, keeping its top left corner
// visible.
TEST(QueryFormPlace, HalfTheScreenAcrossMovedToFitNeverBelowZero) {
    struct Case {
        Size window, screen;
        Point at;
    } cases[] = {
        {{256, 200}, {1024, 740}, {512, 30}},
        {{700, 200}, {1024, 740}, {324, 30}},
        {{256, 730}, {1024, 740}, {512, 10}},
        {{2000, 900}, {1024, 740}, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(FormPlace(c.window, c.screen), c.at) << c.window.cx << "x" << c.window.cy;
}

// The two bitmaps are 16 by 16 at the box's top right: x 184 to 199 opens the long text, 168 to
// 183 the menu. Right and bottom edges are exclusive, so x = 200 and y = 66 miss. Without a menu
// the second area does nothing.
TEST(QueryFormClicks, TheBitmapsAtTheBoxEndAndTheRightButtonsArea) {
    FieldPlace p;
    p.box = {100, 50, 200, 92};  // line height 20
    struct Case {
        Point at;
        bool hasMenu;
        BoxAction action;
    } cases[] = {
        {{199, 50}, true, BoxAction::kLongText},  {{184, 65}, false, BoxAction::kLongText},
        {{183, 50}, true, BoxAction::kPickMenu},  {{168, 60}, true, BoxAction::kPickMenu},
        {{170, 60}, false, BoxAction::kNone},     {{167, 60}, true, BoxAction::kNone},
        {{190, 66}, true, BoxAction::kNone},      {{200, 55}, true, BoxAction::kNone},
        {{120, 70}, true, BoxAction::kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeftClickInBox(p, c.hasMenu, c.at), c.action) << c.at.x << "," << c.at.y;

    // The layout is filled in by hand because a right click needs the line height as well as the
    // box: the area runs from y = 50 up to, but not including, 50 + 20 + 32 = 102.
    FormLayout l;
    l.lineHeight = 20;
    l.fields = {p};
    EXPECT_EQ(FieldUnderRightClick(l, {100, 50}), 0);
    EXPECT_EQ(FieldUnderRightClick(l, {199, 101}), 0) << "the right button reaches line height + 32 down";
    EXPECT_EQ(FieldUnderRightClick(l, {150, 102}), -1);
    EXPECT_EQ(FieldUnderRightClick(l, {99, 60}), -1);
    // This point lies in the ten pixels between the box's end at 92 and the end of the right-click
    // area at 102, so the two hit tests must not be swapped.
    EXPECT_EQ(FieldUnderPoint(l, {150, 95}), -1) << "the box itself ends at line height + 22";
}

// A starting index of -1 stands for no current field: forward it gives the first focusable field,
// backward the last. Starting on a field that can't take the focus also works, as from 1, where
// the neighbours are 2 and 0.
TEST_F(QueryLogicTest, EnterAndTabPassOverSubListsAndCalculatedFieldsAndWrapRound) {
    std::vector<FormField> f(6);
    f[1].subList = true;
    f[3].kind = FieldKind::kCalculated;
    f[5].kind = FieldKind::kCalculated;
    // focusable: 0, 2, 4
    struct Case {
        int from, next, previous;
    } cases[] = {{-1, 0, 4}, {0, 2, 4}, {2, 4, 0}, {4, 0, 2}, {1, 2, 0}, {3, 4, 2}, {5, 0, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(NextFocusField(f, c.from), c.next) << c.from;
        EXPECT_EQ(PreviousFocusField(f, c.from), c.previous) << c.from;
    }
    // With nothing to focus the search has to end with -1 rather than go round for ever, and
    // callers must check for it before indexing.
    std::vector<FormField> none(2);
    none[0].subList = true;
    none[1].kind = FieldKind::kCalculated;
    EXPECT_EQ(NextFocusField(none, -1), -1);
    EXPECT_EQ(PreviousFocusField(none, 0), -1);
}

// Bounds are inclusive, and equal bounds mean no range at all: -123.25 passes with 4 and 4.
// Reversed bounds such as 10 and 0 let nothing through. Leading blanks are skipped, but text after
// the number rejects it, and a number too large for a double has no value even without a range.
TEST(QueryFieldValue, NumbersWithinTheBoundsOnly) {
    struct Case {
        const char* text;
        double lower, upper;
        bool has;
        double value;
    } cases[] = {
        {"5", 0, 10, true, 5},      {"11", 0, 10, false, 0},   {"10", 0, 10, true, 10},
        {"-0.5", -1, 0, true, -0.5}, {" \t7", 0, 10, true, 7},  {"7 kpl", 0, 0, false, 0},
        {"1.2.3", 0, 0, false, 0},  {"abc", 0, 0, false, 0},   {"", 0, 0, false, 0},
        {"1e3", 0, 0, true, 1000},  {"1e999", 0, 0, false, 0}, {"5", 10, 0, false, 0},
        {"-123.25", 4, 4, true, -123.25},
    };
    for (const Case& c : cases) {
        const std::optional<double> v = FieldValue(c.text, c.lower, c.upper);
        EXPECT_EQ(v.has_value(), c.has) << '"' << c.text << "\" " << c.lower << "..." << c.upper;
        // The value is read only when there is one and one was expected; a mismatch has already
        // been reported by the line above.
        if (v && c.has) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
        }
    }
}

// Three outcomes are kept apart. Unchanged leaves the field's text alone, for too few factors or
// an unknown calculation; empty clears it, when a needed value is missing or unusable; text
// replaces it. Worked cases: bmijako 70 / 1.75² = 22.86, maksimisumma two answered factors * 5 =
// 10.00 (an answer of 0 counts), prosentti 6 / (2 * 4) = 75.00. A sum with no values is 0.00, not
// empty.
TEST(QueryCalculations, ResultsFormatsAndEmptyingRules) {
    using V = std::vector<std::optional<double>>;
    // An optional without a value is a factor whose field holds no usable number, which differs
    // from a factor of 0.
    const std::optional<double> none;
    const CalcOutcome unchanged{};
    const CalcOutcome empty{CalcOutcome::kEmpty, ""};
    auto text = [](const char* t) { return CalcOutcome{CalcOutcome::kText, t}; };
    struct Case {
        const char* why;
        Calculation calculation;
        V factors;
        double maximum;
        CalcOutcome outcome;
    } cases[] = {
        {"bmijako 70 kg, 175 cm", Calculation::kBmijako, {70, 175}, 0, text("22.86")},
        {"bmijako over a height of 0", Calculation::kBmijako, {70, 0}, 0, empty},
        {"bmijako over a negative height", Calculation::kBmijako, {70, -175}, 0, empty},
        {"bmijako without a weight", Calculation::kBmijako, {none, 175}, 0, empty},
        {"bmijako with one factor", Calculation::kBmijako, {70}, 0, unchanged},
        {"erotus", Calculation::kErotus, {10, 2.5, 99}, 0, text("7.50")},
        {"erotus without its second value", Calculation::kErotus, {10, none}, 0, empty},
        {"erotus with one factor", Calculation::kErotus, {10}, 0, unchanged},
        {"summa over what has values", Calculation::kSumma, {1.5, none, 2}, 0, text("3.50")},
        {"summa with no value", Calculation::kSumma, {none, none}, 0, text("0.00")},
        {"kriisisumma over 1, 2 and 3", Calculation::kKriisisumma, {1, 2, 3}, 0, text("2")},
        {"kriisisumma with no value", Calculation::kKriisisumma, {none}, 0, text("0")},
        {"maksimisumma", Calculation::kMaksimisumma, {0, none, 3}, 5, text("10.00")},
        {"maksimisumma with no value", Calculation::kMaksimisumma, {none}, 5, text("0.00")},
        {"prosentti over 2 and 4 of 4 each", Calculation::kProsentti, {2, 4}, 4, text("75.00")},
        {"prosentti with no answered factor", Calculation::kProsentti, {none, none}, 4, empty},
        {"prosentti without a maximum", Calculation::kProsentti, {2, 4}, 0, empty},
        {"no factors", Calculation::kSumma, {}, 0, unchanged},
        {"another laskentatapa", Calculation::kNone, {1, 2}, 0, unchanged},
    };
    for (const Case& c : cases) EXPECT_EQ(Calculate(c.calculation, c.factors, c.maximum), c.outcome) << c.why;
    // A huge value is formatted whole, not cut.
    EXPECT_EQ(Calculate(Calculation::kSumma, {1e300}, 0).text.size(), 304u);
}

// Field indexes used below: a, b, c are 0 to 2, ab 3, "c only" 4, osuus 5, ring1 6, ring2 7 and
// nothing 8. Only a has a range, 0 to 10.
TEST_F(QueryLogicTest, RecomputingFollowsTheChangedFieldThroughFieldsThatReadCalculatedOnes) {
    const std::vector<FormField> fields = fieldsOf(
        " kysely#lista {\n  nimi = \"a\"\n  alaraja = \"0\"\n  ylaraja = \"10\"\n }\n"
        " kysely#lista {\n  nimi = \"b\"\n }\n"
        " kysely#lista {\n  nimi = \"c\"\n }\n"
        " laskenta#lista {\n  nimi = \"ab\"\n  laskentatapa = \"summa\"\n  tekijä = \"a\"\n  tekijä = \"b\"\n }\n"
        " laskenta#lista {\n  nimi = \"c only\"\n  laskentatapa = \"summa\"\n  tekijä = \"c\"\n }\n"
        " laskenta#lista {\n  nimi = \"osuus\"\n  laskentatapa = \"prosentti\"\n  tekijä = \"ab\"\n"
        "  maksimiarvo = \"20\"\n }\n"
        " laskenta#lista {\n  nimi = \"ring1\"\n  laskentatapa = \"summa\"\n  tekijä = \"ring2\"\n  tekijä = \"c\"\n }\n"
        " laskenta#lista {\n  nimi = \"ring2\"\n  laskentatapa = \"summa\"\n  tekijä = \"ring1\"\n }\n"
        " laskenta#lista {\n  nimi = \"nothing\"\n  laskentatapa = \"summa\"\n  tekijä = \"puuttuu\"\n }\n");
    ASSERT_EQ(fields.size(), 9u);
    std::vector<std::string> texts = {"4", "6", "", "old", "old", "old", "old", "old", "old"};
    // a changed: ab and then osuus, which reads ab; the rest stay as they are.
    EXPECT_EQ(Recalculate(fields, texts, Intern("a")), (std::vector<size_t>{3, 5}));
    // ab is 4 + 6 = 10.00, and osuus then reads that new text: 10 / 20 = 50.00. Recomputing osuus
    // before ab would have met "old", which is no number.
    EXPECT_EQ(texts, (std::vector<std::string>{"4", "6", "", "10.00", "old", "50.00", "old", "old", "old"}));
    // Out of its range a has no value; summa counts only b.
    texts[0] = "11";
    // Losing a's value doesn't empty the sum: ab falls to 6.00, and osuus follows with 6 / 20 =
    // 30.00.
    Recalculate(fields, texts, Intern("a"));
    EXPECT_EQ(texts[3], "6.00");
    EXPECT_EQ(texts[5], "30.00");
    // A ring of fields reading each other ends: each is recomputed once.
    texts[2] = "2";
    // c feeds "c only" and ring1, and ring1 feeds ring2. ring2 would feed ring1 again, but that
    // one is already done; a second round would make it 2 + 2 = 4.00 and the ring would keep
    // growing.
    EXPECT_EQ(Recalculate(fields, texts, Intern("c")), (std::vector<size_t>{4, 6, 7}));
    EXPECT_EQ(texts[4], "2.00");
    EXPECT_EQ(texts[6], "2.00") << "ring2 still showed \"old\", which has no value";
    EXPECT_EQ(texts[7], "2.00");
    EXPECT_EQ(texts[8], "old") << "a factor that names no field has no value, but nothing changed it";
}

// Follows one record through a form's life: missing Atoms added, first texts worked out, texts
// stored back, and last a new record built from the same fields.
TEST_F(QueryLogicTest, TheRecordGetsItsMissingAtomsAtItsHeadAndStoresOnlyWhereItHasOne) {
    const std::vector<FormField> fields = fieldsOf(
        " kysely#lista {\n  nimi = \"sukunimi\"\n }\n"
        " kysely#lista {\n  nimi = \"tilaukset\"\n  alilista = \"1\"\n  datatieto = \"tilaus\"\n }\n"
        " kysely#lista {\n  nimi = \"käyntipäivä\"\n  alkuarvo = \"date\"\n }\n"
        " kysely#lista {\n  nimi = \"syntynyt\"\n  alkuarvo = \"date\"\n }\n"
        " laskenta#lista {\n  nimi = \"bmi\"\n }\n");
    // The record starts with one field's Atom, syntynyt, and one item that no field names,
    // henkilötunnus, which must survive untouched.
    loadText("asiakas {\n henkilötunnus = \"1\"\n syntynyt = \"1.2.1960\"\n}\n");
    Node* record = AtomsOf(FindMole(Intern("asiakas"), App().DefinitionRoot));
    ASSERT_NE(record, nullptr);
    // The result is 1 although three Atoms are added, so it tells success and is not a count.
    ASSERT_EQ(AddMissingAtoms(record, fields), 1);
    std::vector<std::string> names;
    for (Node* c = static_cast<Atom*>(record)->children; c; c = c->next) names.push_back(NodeName(c));
    // Adding at the head one by one turns the field order round: sukunimi goes in first and ends
    // up behind käyntipäivä and bmi.
    EXPECT_EQ(names, (std::vector<std::string>{"bmi", L1("käyntipäivä"), "sukunimi", L1("henkilötunnus"), "syntynyt"}))
        << "each missing one at the head, the sub-list button none";

    DateRecord day;
    day.day = 24;
    day.month = 12;
    day.year = 2026;
    const TimeValue today = ValueOfDate(day);
    EXPECT_EQ(FormDateText(today), "24.12.2026");
    EXPECT_EQ(InitialFieldText(record, fields[2], today), "24.12.2026") << "empty with alkuarvo date";
    // syntynyt has alkuarvo "date" too, so this shows that today's date fills in for an empty
    // value without overwriting a stored one.
    EXPECT_EQ(InitialFieldText(record, fields[3], today), "1.2.1960") << "a stored value stays";
    EXPECT_EQ(InitialFieldText(record, fields[0], today), "");

    // The record lost its "bmi" Atom while the form was open: that text is dropped.
    Atom* bmi = FieldAtomOf(record, Intern("bmi"));
    ASSERT_NE(bmi, nullptr);
    // Unlinked before it is released, so the record's list doesn't point at freed memory when the
    // texts are stored.
    ASSERT_EQ(UnlinkFromList(&static_cast<Atom*>(record)->children, bmi), 1);
    ReleaseChain(bmi);
    // The texts are matched to the fields by index, so the sub-list field needs an entry too, here
    // "ignored". The result is 0 because bmi has no Atom to go to, yet the other texts are stored
    // all the same: a 0 doesn't mean the record is unchanged.
    EXPECT_EQ(StoreFieldTexts(record, fields, {L1("Männistö"), "ignored", "", "2.2.1960", "22.86"}), 0);
    EXPECT_STREQ(ValueIn(record, "sukunimi"), L1("Männistö").c_str());
    EXPECT_EQ(ValueIn(record, L1("käyntipäivä").c_str()), nullptr) << "an empty text is an item without value";
    EXPECT_STREQ(ValueIn(record, "syntynyt"), "2.2.1960");
    EXPECT_EQ(ItemIn(record, "bmi"), nullptr);
    EXPECT_EQ(ItemIn(record, "tilaukset"), nullptr);

    // A new record gets its Atoms in field order, unlike the reversed order above, and again none
    // for the sub-list button.
    Atom* fresh = NewFormRecord("asiakas", fields);
    ASSERT_NE(fresh, nullptr);
    names.clear();
    for (Node* c = fresh->children; c; c = c->next) names.push_back(NodeName(c));
    EXPECT_EQ(names, (std::vector<std::string>{"sukunimi", L1("käyntipäivä"), "syntynyt", "bmi"}));
    EXPECT_EQ(NodeName(fresh), std::string("asiakas"));
    // The new record has joined no group, so the test still owns it and has to release it.
    ReleaseChain(fresh);
}

}  // namespace
}  // namespace taskora
