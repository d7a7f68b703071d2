/*
 * Draws a bar chart by splitting the box into fixed shares: the y title and y labels in the left
 * fifth, the plot from 20 to 90 % of the width and 20 to 80 % of the height, the x labels and x
 * title below it. Text takes two passes: it is measured in the base font, the ratio to its space
 * becomes a scale, and a font of that scale draws it. Labels, grid and bars each work out their
 * positions from the same layout fields, so a changed share must change in all of them.
 */
#include "output/print/bar_chart.h"

#include <algorithm>
#include <string>

#include "output/print/chart_layout.h"
#include "output/print/data_series.h"
#include "output/print/page_units.h"
#include "platform/dc.h"

namespace taskora {

namespace {

// The tick label scale before any label is measured: no label, no labels drawn.
constexpr double kNoLabelScale = 1e300;
constexpr size_t kLabelSize = 64;

// Kept fractional so that shares of the box are rounded only when drawn and rounding errors do not
// add up from slot to slot.
struct Box {
    double x, y, w, h;
};

// The device's area with a margin, in logical pixels. Lines and shapes are held within it:
// what lies beyond would not show, and a bar of a far-off value or a box of an absurd size
// would otherwise have the device walk millions of pixels that never land.
class PixelBand {
public:
    // std::clamp needs each low bound at or below its high one, so this relies on a mapping whose
    // logical coordinates grow in the same direction as the device's.
    explicit PixelBand(DeviceContext& dc) {
        const Size size = dc.deviceSize();
        const Point low = dc.DPtoLP({-kMargin, -kMargin}), high = dc.DPtoLP({size.cx + kMargin, size.cy + kMargin});
        m_left = low.x, m_top = low.y, m_right = high.x, m_bottom = high.y;
    }
    int x(double value) const { return ToPixel(std::clamp<double>(value, m_left, m_right)); }
    int y(double value) const { return ToPixel(std::clamp<double>(value, m_top, m_bottom)); }

private:
    static constexpr int kMargin = 2;
    double m_left, m_top, m_right, m_bottom;
};

// A font selected for one step of the drawing; the one before comes back at its end.
class StepFont {
public:
    StepFont(DeviceContext& dc, const Font& font) : m_dc(dc), m_before(dc.SelectFont(font)) {}
    ~StepFont() { m_dc.SelectFont(m_before); }
    StepFont(const StepFont&) = delete;
    StepFont& operator=(const StepFont&) = delete;

private:
    DeviceContext& m_dc;
    Font m_before;
};

// The measuring font at the layout's base size, and a drawing font scaled from it and held
// within the box's height.
Font baseFont(const ChartLayout& l, int weight = FW_NORMAL) { return PageFont(l.fontSize, kLargestFontPixels, weight); }
Font scaledFont(const ChartLayout& l, double scale, int weight = FW_NORMAL) {
    return PageFont(l.fontSize * scale, l.height, weight);
}

// A character's height without the leading above and between rows.
int characterHeight(DeviceContext& dc, const std::string& ch, const TextMetrics& m) {
    return dc.GetTextExtent(ch).cy - m.tmInternalLeading - m.tmExternalLeading;
}

// Fits the title to half the box's width and a tenth of its height. A title without an extent
// yields 1, and as the caller takes the smaller of the two title scales, that 1 also caps the y
// title.
double xTitleScale(DeviceContext& dc, const ChartLayout& l, const Box& b) {
    StepFont font(dc, baseFont(l));
    const Size e = dc.GetTextExtent(l.xTitle);
    if (e.cx <= 0 || e.cy <= 0) return 1;
    return std::min(b.w * 0.5 / e.cx, b.h * 0.1 / e.cy);
}

// The widest character gets 5 % of the width and the stacked heights 85 % of the height. An empty
// title falls back to 10 and 100, which avoids dividing by zero: a box of 400 by 300 then gives
// min(20 / 10, 255 / 100) = 2.
double yTitleScale(DeviceContext& dc, const ChartLayout& l, const Box& b) {
    StepFont font(dc, baseFont(l));
    const TextMetrics m = dc.GetTextMetrics();
    double widest = 0, heights = 0;
    for (const char* c = l.yTitle; *c; ++c) {
        const std::string ch(1, *c);
        widest = std::max<double>(widest, dc.GetTextExtent(ch).cx);
        heights += characterHeight(dc, ch, m);
    }
    if (widest <= 0) widest = 10;
    if (heights <= 0) heights = 100;
    return std::min(b.w * 0.05 / widest, b.h * 0.85 / heights);
}

void drawXTitle(DeviceContext& dc, const ChartLayout& l, const Box& b, double t) {
    if (!*l.xTitle) return;
    StepFont font(dc, scaledFont(l, t));
    const Size e = dc.GetTextExtent(l.xTitle);
    // Centred over the right 90 % of the box, which has the same middle as the plot: at width 1000
    // a text of 300 starts at 100 + (900 - 300) / 2 = 400 and is centred on 550.
    dc.TextOut(ToPixel(b.x + (0.9 * b.w - e.cx) / 2 + 0.1 * b.w), ToPixel(b.y + 0.9 * b.h + (0.1 * b.h - e.cy) / 2),
               l.xTitle);
}

// One character per line, the column centred on the box's middle height.
void drawYTitle(DeviceContext& dc, const ChartLayout& l, const Box& b, double t) {
    if (!*l.yTitle) return;
    StepFont font(dc, scaledFont(l, t));
    const TextMetrics m = dc.GetTextMetrics();
    double column = 0;
    for (const char* c = l.yTitle; *c; ++c) column += characterHeight(dc, std::string(1, *c), m);
    double y = b.y + 0.5 * b.h - column / 2;
    for (const char* c = l.yTitle; *c; ++c) {
        const std::string ch(1, *c);
        dc.TextOut(ToPixel(b.x + 0.05 * b.w - dc.GetTextExtent(ch).cx / 2.0), ToPixel(y), ch);
        // Rows advance by less than the full cell when the font has leading, so cells can overlap;
        // the transparent background set by drawBarChart keeps a row from wiping out part of the
        // one above.
        y += characterHeight(dc, ch, m);
    }
}

double xCellWidth(const ChartLayout& l, const Box& b) { return l.countx > 0 ? 0.7 * b.w / l.countx : 0.7 * b.w; }
double yCellHeight(const ChartLayout& l, const Box& b) { return l.county > 0 ? 0.6 * b.h / l.county : 0.6 * b.h; }

std::string xLabel(const ChartLayout& l, int slot) {
    char text[kLabelSize];
    return FormatDecimal(text, sizeof text, l.startx + slot * l.incrx, AxisDecimals(l.incrx));
}

std::string yLabel(const ChartLayout& l, int line) {
    char text[kLabelSize];
    return FormatDecimal(text, sizeof text, l.starty + (line - 1) * l.incry, AxisDecimals(l.incry));
}

// Lowers the scale so far that this text takes at most 70 % of its cell either way: 50 by 20 in a
// cell of 100 by 30 allows min(1.4, 1.05) = 1.05. A text without an extent sets no limit.
double fit(double scale, const Size& e, double cellWidth, double cellHeight) {
    if (e.cx <= 0 || e.cy <= 0) return scale;
    return std::min(scale, std::min(cellWidth * 0.7 / e.cx, cellHeight * 0.7 / e.cy));
}

// The largest label scale at which every label fits 70 % of its cell; kNoLabelScale when
// there is no label at all.
double tickLabelScale(DeviceContext& dc, const ChartLayout& l, const Box& b) {
    StepFont font(dc, baseFont(l));
    double u = kNoLabelScale;
    // One scale runs through both loops, so the tightest label of either axis sets the size for
    // both.
    for (int i = 0; i < l.countx; ++i) u = fit(u, dc.GetTextExtent(xLabel(l, i)), xCellWidth(l, b), 0.1 * b.h);
    for (int k = 1; k <= l.county; ++k) u = fit(u, dc.GetTextExtent(yLabel(l, k)), 0.1 * b.w, yCellHeight(l, b));
    return u;
}

void drawXLabels(DeviceContext& dc, const ChartLayout& l, const Box& b, double u) {
    StepFont font(dc, scaledFont(l, u));
    for (int i = 0; i < l.countx; ++i) {
        const std::string text = xLabel(l, i);
        const Size e = dc.GetTextExtent(text);
        const double centre = b.x + 0.2 * b.w + (i + 0.5) * xCellWidth(l, b);
        dc.TextOut(ToPixel(centre - e.cx / 2.0), ToPixel(b.y + 0.8 * b.h + (0.1 * b.h - e.cy) / 2), text);
    }
}

// Lines 1 to county above the plot's bottom line, which has no label.
void drawYLabels(DeviceContext& dc, const ChartLayout& l, const Box& b, double u) {
    StepFont font(dc, scaledFont(l, u));
    for (int k = 1; k <= l.county; ++k) {
        const std::string text = yLabel(l, k);
        const Size e = dc.GetTextExtent(text);
        const double middle = b.y + 0.8 * b.h - k * yCellHeight(l, b);
        dc.TextOut(ToPixel(b.x + 0.1 * b.w + (0.1 * b.w - e.cx) / 2), ToPixel(middle - e.cy / 2.0), text);
    }
}

// Only level and upright lines: held within the band they keep what shows of them.
void line(DeviceContext& dc, const PixelBand& band, double x0, double y0, double x1, double y1) {
    dc.MoveTo(band.x(x0), band.y(y0));
    dc.LineTo(band.x(x1), band.y(y1));
}

// The corners are put in order first because a value below the axis start gives a top that lies
// under the bottom line.
void rectangle(DeviceContext& dc, const PixelBand& band, double left, double top, double right, double bottom) {
    dc.Rectangle(band.x(std::min(left, right)), band.y(std::min(top, bottom)), band.x(std::max(left, right)),
                 band.y(std::max(top, bottom)));
}

void drawFrameAndGrid(DeviceContext& dc, const ChartLayout& l, const Box& b) {
    const PixelBand band(dc);
    const Pen pen = dc.SelectPen(StockPen(BLACK_PEN));
    // The frame is drawn after the titles and labels, so it must not be filled: a solid brush
    // would paint over them.
    const Brush brush = dc.SelectBrush(StockBrush(NULL_BRUSH));
    rectangle(dc, band, b.x, b.y, b.x + b.w, b.y + b.h);
    const int slots = std::max<int>(l.countx, 0);
    const double slot = l.countx > 0 ? 0.7 * b.w / l.countx : 0.7 * b.w / 6;
    for (int i = 0; i <= slots; ++i) {
        const double x = b.x + 0.2 * b.w + i * slot;
        line(dc, band, x, b.y + 0.2 * b.h, x, b.y + 0.8 * b.h);
    }
    const int lines = std::max<int>(l.county, 0);
    const double step = l.county > 0 ? 0.6 * b.h / l.county : 0.6 * b.h / 6;
    for (int j = 0; j <= lines; ++j) {
        const double y = b.y + 0.2 * b.h + j * step;
        line(dc, band, b.x + 0.2 * b.w, y, b.x + 0.9 * b.w, y);
    }
    dc.SelectBrush(brush);
    dc.SelectPen(pen);
}

void drawBars(DeviceContext& dc, const ChartLayout& l, const Box& b, const SeriesPoint* series) {
    const double xSpan = l.countx * l.incrx, ySpan = l.county * l.incry;
    // Both spans are divisors below; a zero count or step leaves the chart without bars.
    if (xSpan == 0 || ySpan == 0) return;
    const PixelBand band(dc);
    const Pen pen = dc.SelectPen(CreatePen(PS_SOLID, 0, kBlack));
    const Brush brush = dc.SelectBrush(dc.brush());
    const double x0 = l.startx - l.incrx, y0 = l.starty - l.incry;
    const double bottom = b.y + 0.8 * b.h;
    int p = 0;
    for (const SeriesPoint* point = series; point; point = NextPoint(point), ++p) {
        dc.SelectBrush(StockBrush(static_cast<StockObject>(p % 4 + 1)));
        // A bar covers 20 to 80 % of its slot: with startx 1, incrx 1 and countx 6, index 1 runs
        // from 0.2 / 6 to 0.8 / 6 of the plot's width.
        const double left = b.x + 0.2 * b.w + 0.7 * b.w * (point->index - 0.8 * l.incrx - x0) / xSpan;
        const double right = b.x + 0.2 * b.w + 0.7 * b.w * (point->index - 0.2 * l.incrx - x0) / xSpan;
        // With starty 10, incry 10 and county 5, the origin is 0 and the span 50, so a value of 30
        // rises 3/5 of the plot, to the line labelled 30.
        const double top = bottom - 0.6 * b.h * (point->value - y0) / ySpan;
        rectangle(dc, band, left, top, right, bottom);
    }
    dc.SelectBrush(brush);
    dc.SelectPen(pen);
}

void drawTitle(DeviceContext& dc, const ChartLayout& l, const Box& b) {
    if (!*l.title) return;
    double s = 0;
    {
        // Measured in bold because it is drawn in bold; the inner scope puts the former font back
        // before the scaled one is selected.
        StepFont font(dc, baseFont(l, FW_BOLD));
        const Size e = dc.GetTextExtent(l.title);
        if (e.cx <= 0 || e.cy <= 0) return;
        s = std::min(b.w / e.cx, 0.1 * b.h / e.cy);
    }
    StepFont font(dc, scaledFont(l, s, FW_BOLD));
    const Size e = dc.GetTextExtent(l.title);
    dc.TextOut(ToPixel(b.x + (b.w - e.cx) / 2), ToPixel(b.y), l.title);
}

}  // namespace

void drawBarChart(DeviceContext& dc, const ChartLayout& layout, const SeriesPoint* series) {
    const Box box{layout.x, layout.y, layout.width, layout.height};
    dc.SetBkMode(TRANSPARENT);
    // The smaller scale serves both titles, so they share one text size.
    const double t = 1.3 * std::min(xTitleScale(dc, layout, box), yTitleScale(dc, layout, box));
    drawXTitle(dc, layout, box, t);
    drawYTitle(dc, layout, box, t);
    const double u = tickLabelScale(dc, layout, box);
    // Without a measurable label the scale is still 1e300, which must not reach the font. The
    // factor 1.6 on a 70 % fit lets the tightest label reach about 112 % of its cell.
    if (u < kNoLabelScale) {
        drawXLabels(dc, layout, box, 1.6 * u);
        drawYLabels(dc, layout, box, 1.6 * u);
    }
    drawFrameAndGrid(dc, layout, box);
    drawBars(dc, layout, box, series);
    // The title comes last and with an opaque background, so it covers the frame's top line behind
    // it. The mode stays OPAQUE afterwards, whatever it was before the call.
    dc.SetBkMode(OPAQUE);
    drawTitle(dc, layout, box);
}

}  // namespace taskora
