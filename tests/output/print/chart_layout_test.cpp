// The chart and table row definitions as read from an "alue" block, their placing on a page,
// and the decimals that axis labels and table cells take from the step.
#include "output/print/chart_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "output/print/page_blocks.h"
#include "tests/output/print/print_page_fixture.h"

namespace taskora {
namespace {

// Checks how a chart's definition block turns into a box on the page, and how many decimals a step
// calls for. The plain tests call the decimal helpers directly; the fixture tests load a text,
// take "alue" out of "taulukko" and let readChartLayout fill a ChartLayout. placeChart then
// rewrites that same structure, so the values as read are checked before it runs.
class ChartLayoutTest : public test::PrintPageTest {};

TEST(ChartDecimals, ComeFromTheStepAndStayWithinZeroToTen) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double step;
        int axis;
        int table;
        const char* why;
    } cases[] = {
        {1, 0, 1, "log10 1 - 0.9 truncates to 0"},
        {0.5, 1, 2, ""},
        {0.05, 2, 3, ""},
        {10, 0, 1, "1 - 0.9 truncates to 0 as well"},
        {100, 0, 0, "k = 1 is above 0"},
        {0, 0, 0, "no step: log10 would give minus infinity"},
        {-2, 0, 0, "a negative step has no logarithm"},
        {std::nan(""), 0, 0, "not a number"},
        {inf, 0, 0, "an infinite step"},
        {1e-300, 10, 10, "held at ten decimals"},
    };
    // For 0.05 the logarithm is -1.301; less 0.9 that is -2.201, truncated to -2, which gives two
    // decimals on the axis and one more in the table.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " " + c.why);
        EXPECT_EQ(AxisDecimals(c.step), c.axis);
        EXPECT_EQ(TableDecimals(c.step), c.table);
    }
}

TEST(ChartDecimals, FormatKeepsToItsBuffer) {
    char text[8];
    // Eight bytes hold seven characters and the terminator, so the longer results below are cut to
    // seven characters.
    EXPECT_STREQ(FormatDecimal(text, sizeof text, 2.345, 2), "2.35");
    EXPECT_STREQ(FormatDecimal(text, sizeof text, 1e300, 0), "1000000");
    EXPECT_STREQ(FormatDecimal(text, sizeof text, 3, 99), "3.00000") << "decimals held at ten, then cut";
}

TEST_F(ChartLayoutTest, ReadsTheKeysAndPlacesTheBoxOnThePage) {
    loadText(
        "taulukko {\n alue {\n  leveys = \"80\"\n  korkeus = \"50\"\n  vasen x = \"5\"\n  ylä y = \"7\"\n"
        "  otsikko = \"Oswestry\"\n  xotsikko = \"kerta\"\n  yotsikko = \"%\"\n"
        "  startx = \"1\"\n  incrx = \"1\"\n  countx = \"6\"\n  starty = \"  10abc\"\n  incry = \"0.5\"\n"
        "  county = \"70000\"\n }\n}\n");
    ChartLayout l;
    readChartLayout(FirstBlockNamed(top("taulukko"), "alue"), l);
    EXPECT_EQ(l.width, 80);
    EXPECT_EQ(l.height, 50);
    EXPECT_EQ(l.x, 5);
    EXPECT_EQ(l.y, 7);
    EXPECT_STREQ(l.title, "Oswestry");
    EXPECT_STREQ(l.xTitle, "kerta");
    EXPECT_STREQ(l.yTitle, "%");
    EXPECT_EQ(l.startx, 1);
    EXPECT_EQ(l.countx, 6);
    EXPECT_EQ(l.starty, 10) << "blanks skipped, reading stops at the first letter";
    EXPECT_EQ(l.incry, 0.5);
    // The value wraps: 70000 - 65536 = 4464.
    EXPECT_EQ(l.county, 4464) << "a 16-bit field";
    EXPECT_EQ(l.fontSize, 64);
    EXPECT_EQ(l.fontWidthRatio, 0.382);

    // The box comes out scaled: x is (20 + 5) * 2 = 50 and y is (30 + 7) * 3 = 111. The returned
    // 57 is 7 + 50, without the offset of 30.
    EXPECT_EQ(placeChart(l, 20, 30, 2, 3), 57) << "the area's bottom: y offset + height, page units";
    EXPECT_EQ(l.width, 160);
    EXPECT_EQ(l.height, 150);
    EXPECT_EQ(l.x, 50);
    EXPECT_EQ(l.y, 111);
}

TEST_F(ChartLayoutTest, MissingKeysReadAsZeroAndLongTitlesAreCut) {
    loadText("taulukko {\n alue {\n  otsikko = \"" + std::string(200, 'T') + "\"\n }\n}\n");
    ChartLayout l;
    // Set beforehand, so that the zero below proves the reader overwrites an old value when the
    // key is missing.
    l.countx = 9;
    readChartLayout(FirstBlockNamed(top("taulukko"), "alue"), l);
    EXPECT_EQ(std::string(l.title), std::string(127, 'T'));
    EXPECT_STREQ(l.xTitle, "");
    EXPECT_EQ(l.width, 0);
    EXPECT_EQ(l.countx, 0);
    EXPECT_EQ(l.incry, 0);
    EXPECT_EQ(l.fontSize, 64);
}

}  // namespace
}  // namespace taskora
