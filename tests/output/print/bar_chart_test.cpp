// The bar chart as the drawing record shows it: the frame, the grid of countx slots and
// county lines, the bars in the stock greys, the labels in their cells, the titles, and the
// layouts without slots, lines or steps.
#include "output/print/bar_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/node.h"
#include "core/text_helpers.h"
#include "output/print/chart_layout.h"
#include "output/print/data_series.h"
#include "tests/output/print/print_page_fixture.h"

namespace taskora {
namespace {

class BarChartTest : public test::PrintPageTest {
protected:
    void SetUp() override {
        test::PrintPageTest::SetUp();
        memoryContext(700, 600);
    }
    void TearDown() override {
        m_series = ReleaseSeries(m_series);
        test::PrintPageTest::TearDown();
    }
    // A series of (index, value) points.
    const SeriesPoint* series(const std::vector<std::pair<double, double>>& points) {
        m_series = ReleaseSeries(m_series);
        SeriesPoint* last = nullptr;
        for (auto [index, value] : points) {
            auto* p = static_cast<SeriesPoint*>(CreateNode(kTypeSeriesPoint, kTagSeriesPoint));
            p->index = index;
            p->value = value;
            if (last) last->next = p;
            else m_series = p, p->firstPoint = 1;
            last = p;
        }
        return m_series;
    }
    void draw(const ChartLayout& l, const SeriesPoint* s = nullptr) {
        m_drawn.clear();
        drawBarChart(*m_dc, l, s);
    }
    std::vector<DrawRecord> texts() const { return drawn().ofKind(DrawRecord::Text); }
    SeriesPoint* m_series = nullptr;
};

// Box (20, 10) 600 x 500: the plot runs from x 140 to 560 in six slots of 70 and from y 110
// down to 410 in five lines of 60; a bar's unit is 6 pixels high.
ChartLayout sixSlotsFiveLines() {
    ChartLayout l;
    l.x = 20;
    l.y = 10;
    l.width = 600;
    l.height = 500;
    l.startx = 1;
    l.incrx = 1;
    l.countx = 6;
    l.starty = 10;
    l.incry = 10;
    l.county = 5;
    return l;
}

double centreX(const DrawRecord& r) { return (r.rect.left + r.rect.right) / 2.0; }
double centreY(const DrawRecord& r) { return (r.rect.top + r.rect.bottom) / 2.0; }

TEST_F(BarChartTest, FrameGridAndBarsStandWhereTheStepsPutThem) {
    draw(sixSlotsFiveLines(), series({{1, 25}, {2, 0}, {3, 50}, {4, 10}, {5, 5}}));
    const auto frames = drawn().ofKind(DrawRecord::Rectangle);
    ASSERT_EQ(frames.size(), 6u) << "the frame and five bars";
    EXPECT_EQ(frames[0].rect, (Rect{20, 10, 620, 510}));

    std::vector<int> vertical, horizontal;
    for (const DrawRecord& line : drawn().ofKind(DrawRecord::Line)) {
        if (line.from.x == line.to.x) {
            EXPECT_EQ(line.from.y, 110);
            EXPECT_EQ(line.to.y, 410);
            vertical.push_back(line.from.x);
        } else {
            EXPECT_EQ(line.from.x, 140);
            EXPECT_EQ(line.to.x, 560);
            horizontal.push_back(line.from.y);
        }
        EXPECT_EQ(line.pen, StockPen(BLACK_PEN));
    }
    EXPECT_EQ(vertical, (std::vector<int>{140, 210, 280, 350, 420, 490, 560}));
    EXPECT_EQ(horizontal, (std::vector<int>{110, 170, 230, 290, 350, 410}));

    // Each bar fills the middle 60 % of its slot, from the plot's bottom up; a value of
    // starty - incry (here 0) has no height. The greys go round.
    struct Bar {
        Rect rect;
        StockObject brush;
    } bars[] = {
        {{154, 260, 196, 410}, LTGRAY_BRUSH}, {{224, 410, 266, 410}, GRAY_BRUSH},
        {{294, 110, 336, 410}, DKGRAY_BRUSH}, {{364, 350, 406, 410}, BLACK_BRUSH},
        {{434, 380, 476, 410}, LTGRAY_BRUSH},
    };
    for (size_t i = 0; i < std::size(bars); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i + 1].rect, bars[i].rect);
        EXPECT_EQ(frames[i + 1].brush, StockBrush(bars[i].brush));
        EXPECT_EQ(frames[i + 1].pen.style, PS_SOLID);
        EXPECT_EQ(frames[i + 1].pen.color, kBlack);
    }
}

TEST_F(BarChartTest, LabelsSitInTheirCellsAndTheBottomLineHasNone) {
    ChartLayout l = sixSlotsFiveLines();
    TextCopyBounded(l.title, sizeof l.title, "Oswestry");
    TextCopyBounded(l.xTitle, sizeof l.xTitle, "kerta");
    TextCopyBounded(l.yTitle, sizeof l.yTitle, "ODI");
    draw(l);
    int xLabels = 0, yLabels = 0;
    for (const DrawRecord& t : texts()) {
        SCOPED_TRACE(t.text);
        if (t.text.size() == 1 && std::isdigit(static_cast<unsigned char>(t.text[0]))) {
            // x labels 1 ... 6: centred in their slot, in the band below the plot.
            const int slot = t.text[0] - '1';
            EXPECT_NEAR(centreX(t), 140 + (slot + 0.5) * 70, 1);
            EXPECT_NEAR(centreY(t), 435, 1);
            EXPECT_LE(t.rect.right - t.rect.left, 70 * 0.7 * 1.6 + 1);
            ++xLabels;
        } else if (t.text.size() == 2 && t.text[1] == '0') {
            // y labels 10 ... 50 on lines 1 ... 5 above the bottom line, in the column 80-140.
            const int line = t.text[0] - '0';
            EXPECT_NEAR(centreY(t), 410 - line * 60, 1);
            EXPECT_NEAR(centreX(t), 110, 1);
            ++yLabels;
        }
    }
    EXPECT_EQ(xLabels, 6);
    EXPECT_EQ(yLabels, 5) << "the bottom line carries no label";

    const DrawRecord* title = drawn().findText("Oswestry");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font.weight, FW_BOLD);
    EXPECT_EQ(title->rect.top, 10);
    EXPECT_NEAR(centreX(*title), 320, 1);
    EXPECT_LE(title->rect.bottom - title->rect.top, 50 + 2) << "a tenth of the box high";
    const DrawRecord* xTitle = drawn().findText("kerta");
    ASSERT_NE(xTitle, nullptr);
    EXPECT_NEAR(centreX(*xTitle), 20 + 60 + 270, 1) << "centred under the plot's 90 %";
    EXPECT_NEAR(centreY(*xTitle), 10 + 475, 1);
    // The y title stands one character per line in a column centred at x 50.
    std::vector<const DrawRecord*> column;
    for (const char* c : {"O", "D", "I"}) column.push_back(drawn().findText(c));
    for (const DrawRecord* r : column) {
        ASSERT_NE(r, nullptr);
        EXPECT_NEAR(centreX(*r), 50, 1);
    }
    EXPECT_LT(column[0]->rect.top, column[1]->rect.top);
    EXPECT_LT(column[1]->rect.top, column[2]->rect.top);
    EXPECT_NEAR((column[0]->rect.top + column[2]->rect.bottom) / 2.0, 260, column[0]->rect.height());
    for (const DrawRecord& t : texts()) EXPECT_EQ(t.font.face, "Arial");
}

TEST_F(BarChartTest, LayoutsWithoutSlotsLinesOrSteps) {
    struct Case {
        const char* why;
        int16_t countx;
        double incrx;
        int16_t county;
        double incry;
        size_t verticalLines, horizontalLines, bars, labels;
    } cases[] = {
        {"countx 0: one vertical line, no x labels, no bars", 0, 1, 5, 10, 1, 6, 0, 5},
        {"incry 0: no bars", 6, 1, 5, 0, 7, 6, 0, 11},
        {"incrx 0: no bars", 6, 0, 5, 10, 7, 6, 0, 11},
        {"county 0: one horizontal line, no y labels, no bars", 6, 1, 0, 10, 7, 1, 0, 6},
        {"no slots and no lines: no tick labels at all", 0, 1, 0, 10, 1, 1, 0, 0},
        {"negative counts: no ticks, the bars still follow their steps", -3, 1, -2, 10, 1, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ChartLayout l = sixSlotsFiveLines();
        l.countx = c.countx;
        l.incrx = c.incrx;
        l.county = c.county;
        l.incry = c.incry;
        draw(l, series({{1, 20}, {2, 30}}));
        size_t vertical = 0, horizontal = 0;
        for (const DrawRecord& line : drawn().ofKind(DrawRecord::Line)) ++(line.from.x == line.to.x ? vertical : horizontal);
        EXPECT_EQ(vertical, c.verticalLines);
        EXPECT_EQ(horizontal, c.horizontalLines);
        EXPECT_EQ(drawn().ofKind(DrawRecord::Rectangle).size(), 1 + c.bars);
        EXPECT_EQ(texts().size(), c.labels);
        for (const DrawRecord& t : texts()) EXPECT_LE(t.font.height, 500) << t.text;
    }
    std::vector<int> only;
    ChartLayout l = sixSlotsFiveLines();
    l.countx = 0;
    draw(l);
    for (const DrawRecord& line : drawn().ofKind(DrawRecord::Line))
        if (line.from.x == line.to.x) only.push_back(line.from.x);
    EXPECT_EQ(only, std::vector<int>{140}) << "at X + 0.2 W";
}

TEST_F(BarChartTest, NoTextStandsHigherThanTheBox) {
    // A one-character y title in a flat box: its scale from the box height alone would make
    // the character taller than the box.
    struct Case {
        double width, height;
        const char* yTitle;
        const char* title;
    } cases[] = {{600, 40, "%", ""}, {3000, 12, "x", "T"}, {50, 8, "", "Otsikko"}, {2000, 3, "W", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ChartLayout l = sixSlotsFiveLines();
        l.width = c.width;
        l.height = c.height;
        TextCopyBounded(l.yTitle, sizeof l.yTitle, c.yTitle);
        TextCopyBounded(l.title, sizeof l.title, c.title);
        draw(l);
        ASSERT_FALSE(texts().empty());
        for (const DrawRecord& t : texts()) EXPECT_LE(t.font.height, c.height) << t.text;
    }
}

TEST_F(BarChartTest, FarOffValuesKeepTheirBarsWithinTheDevice) {
    // Record values come from other stations; a bar a billion pixels long would take the
    // device that long to outline.
    draw(sixSlotsFiveLines(), series({{1, 1e300}, {2, -1e300}, {3, 25}}));
    const auto boxes = drawn().ofKind(DrawRecord::Rectangle);
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[1].rect, (Rect{154, -2, 196, 410})) << "up to the device's top";
    EXPECT_EQ(boxes[2].rect, (Rect{224, 410, 266, 602})) << "down to its bottom";
    EXPECT_EQ(boxes[3].rect, (Rect{294, 260, 336, 410})) << "a bar that fits is as it was";
}

}  // namespace
}  // namespace taskora
