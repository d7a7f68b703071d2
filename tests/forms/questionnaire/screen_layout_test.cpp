/*
 * Checks the layout of questionnaire screens as plain data, with no window or drawing surface.
 * Definition text is loaded into the tree, an area or a screen is laid out, and the resulting draw
 * steps are compared with pixel values worked out by hand. Fixed scales and a simple text measure
 * keep those values exact. Tests that index into the steps also fix the drawing order.
 */
#include "forms/questionnaire/screen_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "forms/questionnaire/screen_areas.h"
#include "tests/forms/questionnaire/questionnaire_fixture.h"

namespace taskora {
namespace {

using test::Area;
using test::Screen;

// Stands in for font measuring: ten pixels a byte, whatever the height. "Paljon" is 60 wide, so
// label positions can be worked out by hand.
int tenEach(const std::string& text, int) { return static_cast<int>(text.size()) * 10; }

class ScreenLayoutTest : public ShellTest {
protected:
    Atom* screen(const std::string& body) {
        loadText(Screen("s", body));
        return FindScreen("s");
    }
    // Five pixels a millimetre across and two down; the difference makes swapped axes show up.
    const Scales m_scales{5, 2, 2};
};

// Keeps the steps in drawing order, so tests can tell lines and texts apart by index.
std::vector<DrawStep> ofKind(const std::vector<DrawStep>& steps, DrawStep::Kind kind) {
    std::vector<DrawStep> found;
    for (const DrawStep& s : steps)
        if (s.kind == kind) found.push_back(s);
    return found;
}

TEST_F(ScreenLayoutTest, AreasScaleFromMillimetresAndMissingKeysTakeTheirDefaults) {
    struct Case {
        const char* keys;
        Rect rect;
        // The first row gives left 10 x 5 = 50, top 20 x 2 = 40, right (10 + 30) x 5 = 200 and
        // bottom (20 + 40) x 2 = 120. With no keys an area is 100 by 100 mm at the origin with
        // font size 5. Words and "inf" count as missing, and huge numbers end at a limit, so they
        // cannot overflow an int.
        int textHeight;
    } cases[] = {
        {"  vasen x = \"10\"\n  ylä y = \"20\"\n  leveys = \"30\"\n  korkeus = \"40\"\n  fontsize = \"6\"\n", {50, 40, 200, 120}, 12},
        {"", {0, 0, 500, 200}, 10},
        {"  leveys = \"leveä\"\n  fontsize = \"inf\"\n", {0, 0, 500, 200}, 10},
        {"  leveys = \"1e300\"\n  fontsize = \"1e300\"\n", {0, 0, 1000000, 200}, 4000},
    };
    for (const Case& c : cases) {
        // Each row needs a tree without the previous row's "alue". The first uses gtest's own
        // SetUp, and the last SetUp here is matched by gtest's TearDown.
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        loadText(std::string("alue {\n") + c.keys + "}\n");
        Atom* area = NodeAs<Atom>(AtomsOf(FindMole(Intern("alue"), App().DefinitionRoot)));
        EXPECT_EQ(AreaRect(area, m_scales), c.rect) << c.keys;
        EXPECT_EQ(AreaTextHeight(area, m_scales), c.textHeight) << c.keys;
    }
    // On a printer the margins of 21 and 20 mm come first, and positions are rounded.
    loadText("paperilla {\n vasen x = \"10\"\n ylä y = \"0\"\n leveys = \"1\"\n korkeus = \"1\"\n}\n");
    Atom* paper = NodeAs<Atom>(AtomsOf(FindMole(Intern("paperilla"), App().DefinitionRoot)));
    // Across, (21 + 10) x 11.81 = 366.11 gives 366 and (21 + 11) x 11.81 = 377.92 gives 378, where
    // cutting would give 377. The second argument is 0, yet the height is not lost: 50 and 53 fit
    // 2.5 pixels a millimetre, as 21 x 2.5 = 52.5 rounds up.
    EXPECT_EQ(AreaRect(paper, PrinterScales(11.81, 0)), (Rect{366, 50, 378, 53}));
}

TEST_F(ScreenLayoutTest, AScaleLineItsTicksLabelsAndItsMark) {
    struct Case {
        const char* start;
        const char* end;
        double value;
        // The line runs from pixel 150 to 550, so a mark lies at 150 + 400 x (value - start) /
        // (end - start). For 100 down to 0, the value 75 gives -25 / -100, a quarter, hence 250.
        // Equal ends would divide by zero, so they get no mark.
        int markX;  // 0: no mark
    } cases[] = {
        {"0", "100", 25, 250},
        {"10", "20", 15, 350},
        {"10", "20", 25, 0},   // outside the ends: no mark
        {"5", "5", 5, 0},      // equal ends: no mark
        {"100", "0", 75, 250}, // a line that runs downwards
    };
    for (const Case& c : cases) {
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        Atom* s = screen(Area("jana-alue", 20, 50, 100, 40,
                              std::string("  janan alkupiste = \"") + c.start + "\"\n  janan loppupiste = \"" + c.end +
                                  "\"\n  janan alkuteksti = \"Ei\"\n  janan lopputeksti = \"Paljon\"\n"));
        Atom* scale = AreasOf(s, AreaKind::kScale)[0];
        const std::vector<DrawStep> steps = LayOutArea(AreaKind::kScale, scale, m_scales, &tenEach, c.value);
        const std::vector<DrawStep> lines = ofKind(steps, DrawStep::kLine);
        // The base line and the two end ticks are there with or without a mark, and the checks
        // below index them.
        ASSERT_GE(lines.size(), 3u);
        // The area covers 100 to 600 across and 100 to 180 down. The line is inset by a tenth of
        // the width at both ends, and the ticks take the middle half of the height, 120 to 160.
        EXPECT_EQ(lines[0].from, (Point{150, 140}));  // the line at mid height
        EXPECT_EQ(lines[0].to, (Point{550, 140}));
        EXPECT_EQ(lines[1].from, (Point{150, 120}));  // the end ticks from y0 to y1
        EXPECT_EQ(lines[2].to, (Point{550, 160}));
        const std::vector<DrawStep> texts = ofKind(steps, DrawStep::kText);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].at, (Point{100, 160}));               // the start label at (x, y1)
        EXPECT_EQ(texts[1].at, (Point{600 - 60, 160}));          // the end label right-aligned
        EXPECT_EQ(ofKind(steps, DrawStep::kOutline).size(), 1u);
        if (c.markX == 0) {
            // Exactly three lines means that no X was added.
            EXPECT_EQ(lines.size(), 3u) << c.start << "-" << c.end << " " << c.value;
            continue;
        }
        ASSERT_EQ(lines.size(), 5u);
        // An X of 4-pixel lines, half size (y1 - y0) / 2, centred on the value.
        EXPECT_EQ(lines[3].from, (Point{c.markX - 20, 120}));
        EXPECT_EQ(lines[3].to, (Point{c.markX + 20, 160}));
        EXPECT_EQ(lines[4].from, (Point{c.markX - 20, 160}));
        EXPECT_EQ(lines[3].penWidth, 4);
    }
}

TEST_F(ScreenLayoutTest, AChoiceBoxHasItsSquareAtTheRightEndCrossedWhenChosen) {
    Atom* s = screen(Area("valinta-alue", 10, 10, 100, 20, "  teksti = \"Kyllä\"\n  valinta = \"1\"\n") +
                     Area("valinta-alue", 10, 40, 100, 20, "  teksti = \"Ei\"\n"));
    const std::vector<Atom*> boxes = AreasOf(s, AreaKind::kChoice);
    const std::vector<DrawStep> chosen = LayOutArea(AreaKind::kChoice, boxes[0], m_scales, &tenEach);
    const std::vector<DrawStep> outlines = ofKind(chosen, DrawStep::kOutline);
    // One outline is the area's frame and the other the square, in that order.
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(outlines[0].rect, (Rect{50, 20, 550, 60}));
    EXPECT_EQ(outlines[1].rect, (Rect{510, 20, 550, 60}));  // a square of the area's height
    const std::vector<DrawStep> cross = ofKind(chosen, DrawStep::kLine);
    ASSERT_EQ(cross.size(), 2u);
    // The cross is inset by 3 pixels from the square, half its 6-pixel pen.
    EXPECT_EQ(cross[0].from, (Point{513, 23}));
    EXPECT_EQ(cross[0].to, (Point{547, 57}));
    EXPECT_EQ(cross[0].penWidth, 6);
    // The text is centred in the area less the square.
    const std::vector<DrawStep> texts = ofKind(chosen, DrawStep::kText);
    ASSERT_EQ(texts.size(), 1u);
    // The square takes 40 of the 500 pixels, leaving 460. The text measures 50, so "Kyllä" has one
    // byte a letter by then, and it starts at 50 + 205 = 255.
    EXPECT_EQ(texts[0].at.x, 50 + (460 - 50) / 2);
    // The second box has no "valinta" key, so it gets no cross.
    EXPECT_TRUE(ofKind(LayOutArea(AreaKind::kChoice, boxes[1], m_scales, &tenEach), DrawStep::kLine).empty());
}

TEST_F(ScreenLayoutTest, KindsAreDrawnInTheirOrderWhateverTheDefinitionsOrder) {
    // The areas are defined out of drawing order on purpose, with the clearing area near the end.
    // It has to be drawn first, or its white would cover the rest.
    Atom* s = screen(Area("koodinäppäin", 10, 10, 40, 16, "  teksti = \"1\"\n") + Area("tekstialue", 0, 0, 160, 10, "  teksti = \"Otsikko\"\n") +
                     Area("kuva-alue", 0, 20, 80, 200, "  bitmap = \"takakuva\"\n") +
                     Area("kuva-alue", 0, 20, 80, 200, "  bitmap = \"muu\"\n") + Area("puhdista-alue", 0, 0, 160, 260) +
                     Area("inputalue", 0, 230, 160, 20, "  muoto = \"daymonth\"\n"));
    const std::vector<DrawStep> steps = LayOutScreen(s, m_scales, &tenEach);
    std::vector<DrawStep::Kind> kinds;
    for (const DrawStep& step : steps) kinds.push_back(step.kind);
    // Six areas give six steps: the key makes two, its shape and its label, while the picture with
    // bitmap "muu" makes none.
    EXPECT_EQ(kinds, (std::vector<DrawStep::Kind>{DrawStep::kWhiteFill, DrawStep::kText, DrawStep::kPicture,
                                                  DrawStep::kText, DrawStep::kKeyShape, DrawStep::kText}));
    EXPECT_FALSE(steps[2].front);
    EXPECT_EQ(steps[3].text, "__/__");  // an input never typed into shows its empty form
    // The key is 40 by 16 mm, so 200 by 32 pixels, and an eighth of that is 25 by 4.
    EXPECT_EQ(steps[4].corner, (Size{25, 4}));  // corners of width / 8 by height / 8
}

}  // namespace
}  // namespace taskora
