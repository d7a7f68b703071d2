/*
 * Reads a chart's box, titles and axes from a definition block, converts the box from page units
 * to device pixels, and formats numbers with decimals that follow the axis step. A layout is read
 * first and placed once; placing it again would scale it again.
 */
#include "output/print/chart_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/numbers.h"
#include "core/text_helpers.h"
#include "core/tree_queries.h"
#include "output/print/page_blocks.h"
#include "shell/environ_names.h"

namespace taskora {

namespace {

constexpr int kMostDecimals = 10;

void readTitle(Node* area, const char* key, char* target) {
    TextCopyBounded(target, kChartTitleSize, ValueIn(area, key));
}

// The truncated k of the step, or nothing for a step log10 cannot take.
bool stepExponent(double step, int& k) {
    if (!std::isfinite(step) || step <= 0) return false;
    // A step of 0.5 gives -0.301 - 0.9 = -1.201, so k is -1; steps 1 and 10 both give 0, and 100
    // gives 1.
    k = static_cast<int>(std::trunc(std::log10(step) - 0.9));
    return true;
}

// The lower bound matters to printf too, which takes a negative precision as none given and prints
// six decimals.
int bounded(int decimals) { return std::clamp(decimals, 0, kMostDecimals); }

}  // namespace

void readChartLayout(Node* area, ChartLayout& layout) {
    layout = ChartLayout{};
    layout.width = NumberInByNumber(area, kNameAreaWidth);
    layout.height = NumberInByNumber(area, kNameAreaHeight);
    layout.x = NumberInByNumber(area, kNameAreaLeft);
    layout.y = NumberInByNumber(area, kNameAreaTop);
    readTitle(area, "otsikko", layout.title);
    readTitle(area, "xotsikko", layout.xTitle);
    readTitle(area, "yotsikko", layout.yTitle);
    layout.startx = NumberIn(area, "startx");
    layout.incrx = NumberIn(area, "incrx");
    layout.countx = TruncateToInt16(NumberIn(area, "countx"));
    layout.starty = NumberIn(area, "starty");
    layout.incry = NumberIn(area, "incry");
    layout.county = TruncateToInt16(NumberIn(area, "county"));
}

// The bottom is taken before scaling and without areaY: y 10, height 50, areaY 20 and yScale 4
// yield 60, while y becomes 120 and height 200.
double placeChart(ChartLayout& layout, double areaX, double areaY, double xScale, double yScale) {
    const double bottom = layout.y + layout.height;
    layout.width *= xScale;
    layout.height *= yScale;
    layout.x = (areaX + layout.x) * xScale;
    layout.y = (areaY + layout.y) * yScale;
    return bottom;
}

int AxisDecimals(double step) {
    int k = 0;
    if (!stepExponent(step, k)) return 0;
    return bounded(k <= 0 ? -k : 0);
}

int TableDecimals(double step) {
    int k = 0;
    if (!stepExponent(step, k)) return 0;
    // A step of 0.5 gives two decimals here and one on the axis; a step of 1 gives one and none.
    return bounded(k <= 0 ? 1 - k : 0);
}

char* FormatDecimal(char* target, size_t size, double value, int decimals) {
    if (!target || size == 0) return target;
    std::snprintf(target, size, "%.*f", bounded(decimals), value);
    return target;
}

}  // namespace taskora
