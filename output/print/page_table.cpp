/*
 * Draws a table by walking the rows of its definition and moving the layout's y down a line after
 * each one. A row routine reads that y once and passes it to every cell, so the cells stay level.
 * Number rows take their values from the same series builders as the bar charts, then format each
 * cell against the series' first point.
 */
#include "output/print/page_table.h"

#include <cstdio>
#include <vector>

#include "core/latin1.h"
#include "core/numbers.h"
#include "core/text_helpers.h"
#include "core/tree_queries.h"
#include "output/print/chart_layout.h"
#include "output/print/data_series.h"
#include "output/print/page_blocks.h"
#include "output/print/page_layout.h"
#include "output/print/page_render.h"
#include "output/print/page_text.h"

namespace taskora {

namespace {

constexpr size_t kCellSize = 128;
constexpr double kDefaultTableColumns = 3;

struct Table {
    Node* area;
    Node* record;
    const char* blockName;
    double x;
    double dataOffset;
    bool summary;
};

// The columns share the space right of the data offset: a page 190 wide with offset 30 and the
// default 3 columns gives 160 / 3, about 53.3 units each. A count of zero or less takes the whole
// width instead of dividing by it.
double textColumnWidth(const Table& t, Node* row, double pageWidth) {
    const std::string key = L1("lukumäärä");
    const char* count = ValueIn(row, key.c_str());
    const double columns = count ? ParseNumber(count) : kDefaultTableColumns;
    const double width = pageWidth - t.dataOffset;
    return columns > 0 ? width / columns : width;
}

void drawTextRow(PageText& text, const Table& t, Node* row) {
    const char* key = ValueIn(row, "datatieto");
    const double y = text.layout().y;
    const double column = textColumnWidth(t, row, text.layout().pageWidth);
    text.draw(t.x, y, key);
    // The index advances for a block without the value too, so an empty cell keeps its column and
    // later values stay under their own.
    int index = 0;
    for (Node* block : BlocksNamed(t.record, t.blockName))
        text.draw(t.dataOffset + index++ * column, y, key ? ValueIn(block, key) : nullptr);
}

void drawNumberRow(PageText& text, const Table& t, Node* row) {
    ChartLayout chart;
    readChartLayout(row, chart);
    const char* key = ValueIn(row, "datatieto");
    const double y = text.layout().y;
    const double width = text.layout().pageWidth - t.dataOffset;
    // With countx above 0 the space is cut in sixths whatever the number of points: 160 units give
    // about 26.7 each, and a seventh cell would start at the page's right edge.
    const double column = chart.countx > 0 ? width / 6 : width;
    text.draw(t.x, y, key);
    SeriesPoint* series = t.summary ? buildSummarySeries(key, t.record, t.blockName)
                                    : buildSelectedSeries(key, t.record, t.blockName, row);
    const int decimals = TableDecimals(chart.incry);
    char cell[kCellSize];
    int index = 0;
    for (SeriesPoint* p = series; p; p = NextPoint(p), ++index)
        text.draw(t.dataOffset + index * column, y, FormatTableCell(cell, sizeof cell, *p, *series, index, decimals, t.summary));
    series = ReleaseSeries(series);
}

}  // namespace

char* FormatTableCell(char* target, size_t size, const SeriesPoint& point, const SeriesPoint& first, int index,
                      int decimals, bool summary) {
    // With no buffer there is nothing to terminate, so target goes back untouched.
    if (!target || size == 0) return target;
    char number[kCellSize];
    FormatDecimal(number, sizeof number, point.value, decimals);
    // With no decimals, a first value of 40 and a later one of 50 give (50 - 40) / 40 * 100, shown
    // as "50 +25%". A first value of 0 cannot be divided by, so the number then stands alone.
    if (summary) std::snprintf(target, size, "%s (%.0f)", number, point.count);
    else if (index > 0 && first.value != 0)
        std::snprintf(target, size, "%s %+.0f%%", number, (point.value - first.value) / first.value * 100);
    else TextCopyBounded(target, static_cast<uint32_t>(size), number);
    return target;
}

void drawTable(PageText& text, Node* area, double x, double y, const char* latin1Text, Node* record) {
    Node* definition = FindChartDefinition(ValueIn(area, "mittaustiedot"));
    if (!definition) return;
    const Table t{area, record, ValueIn(area, "taulukko"), x, NumberOr(area, "dataoffset", 30),
                  ItemIn(area, "haku") != nullptr};
    text.draw(x, y, latin1Text);
    text.nextLine();
    for (Node* row : BlocksNamed(definition, "alue")) {
        const char* kind = ValueIn(row, "kuviotyyppi");
        if (TextEqual(kind, "teksti") == 1) drawTextRow(text, t, row);
        else if (TextEqual(kind, "palkki") == 1) drawNumberRow(text, t, row);
        // Runs for rows of an unknown kind too, which leaves their line blank.
        text.nextLine();
    }
}

}  // namespace taskora
