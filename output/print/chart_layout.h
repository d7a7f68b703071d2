// A chart's box, titles and axes as an "alue" block of a chart or table definition gives
// them, placed on a page; and the number format of axis labels and table cells, whose
// decimals follow the axis step.
#pragma once

#include <cstddef>
#include <cstdint>

namespace taskora {

struct Node;

// Each title holds at most 127 characters.
inline constexpr size_t kChartTitleSize = 128;
inline constexpr double kChartFontSize = 64;
inline constexpr double kChartFontWidthRatio = 0.382;

struct ChartLayout {
    // Page units as read; device pixels once placed.
    double width = 0;
    double height = 0;
    double x = 0;
    double y = 0;
    char title[kChartTitleSize] = {};
    char xTitle[kChartTitleSize] = {};
    char yTitle[kChartTitleSize] = {};
    double startx = 0;
    double incrx = 0;
    int16_t countx = 0;
    double starty = 0;
    double incry = 0;
    int16_t county = 0;
    double fontSize = kChartFontSize;
    double fontWidthRatio = kChartFontWidthRatio;
};

// Fills layout from an "alue" block: width, height, x and y offsets from the keys numbered 3
// to 6, the titles "otsikko", "xotsikko", "yotsikko" and the axes "startx", "incrx", "countx",
// "starty", "incry", "county". A missing key reads as 0, a missing title as empty.
void readChartLayout(Node* area, ChartLayout& layout);

// Places a read layout on a page whose area stands at (areaX, areaY) page units, with the
// page's pixels per unit: the box in device pixels. Yields the area's bottom in page units
// (y offset + height).
double placeChart(ChartLayout& layout, double areaX, double areaY, double xScale, double yScale);

// Decimals of axis labels for a step: k = log10(step) - 0.9 truncated toward zero, -k when
// k <= 0, else 0. A step that is not above 0 (or no finite number) has no decimals; never
// more than 10.
int AxisDecimals(double step);
// Decimals of table cells: one more than the axis would show when k <= 0, else 0, under
// the same bounds.
int TableDecimals(double step);

// value with decimals decimals into target (always terminated, cut to fit). Yields target.
char* FormatDecimal(char* target, size_t size, double value, int decimals);

}  // namespace taskora
