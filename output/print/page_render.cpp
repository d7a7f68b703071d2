/*
 * Draws a print page, and finds its clickable lines, by walking the same "alue" blocks of the page
 * definition. Each block is read into an Area, and the keys it has decide which routine handles
 * it. Both walks place texts through PageText, which keeps the position and line height in the
 * shared PageLayout, so a hit test measures with the same font and scale as the drawing. Each walk
 * saves the device context first and restores it at the end.
 */
#include "output/print/page_render.h"

#include <cstring>

#include "core/latin1.h"
#include "core/text_helpers.h"
#include "core/tree_queries.h"
#include "output/print/bar_chart.h"
#include "output/print/chart_layout.h"
#include "output/print/data_fields.h"
#include "output/print/data_series.h"
#include "output/print/page_blocks.h"
#include "output/print/page_layout.h"
#include "output/print/page_table.h"
#include "output/print/page_text.h"
#include "output/print/pain_marks.h"
#include "platform/dc.h"
#include "shell/environ_names.h"

namespace taskora {

namespace {

// Where an area stands and what it holds.
struct Area {
    Node* block = nullptr;
    double x = 10;
    double y = 10;
    const char* text = nullptr;
};

// A block without text keeps a null text, and that null is what sends it on to the chart and
// picture cases.
Area areaOf(Node* block) {
    Area a;
    a.block = block;
    a.x = NumberOrByNumber(block, kNameAreaLeft, 10);
    a.y = NumberOrByNumber(block, kNameAreaTop, 10);
    a.text = ValueInNumber(block, kNameTeksti);
    return a;
}

bool isTextOnly(const Area& a) {
    return a.text && !ItemIn(a.block, "datatieto") && !ItemIn(a.block, "taulukko");
}

// A text area's text with its '#' fields filled in from record.
const char* areaText(const Area& a, Node* record, char* expanded) {
    // Text without '#' is returned as it stands and the buffer is left alone. Otherwise expanded
    // must hold kExpandedTextSize bytes; use the result before the next area refills the buffer.
    if (!std::strchr(a.text, '#')) return a.text;
    return expandDataFields(a.text, a.block, record, expanded, kExpandedTextSize);
}

void drawValueArea(PageText& text, const Area& a, Node* record) {
    text.draw(a.x, a.y, a.text);
    // The offset counts from the page's left edge, not from the label: a label at x 10 with the
    // default offset has its value at 40, not at 50.
    text.draw(NumberOr(a.block, "dataoffset", 40), a.y, ValueIn(record, ValueIn(a.block, "datatieto")));
}

void drawChartArea(DeviceContext& dc, const PageLayout& layout, const Area& a, Node* record) {
    Node* definition = FindChartDefinition(ValueIn(a.block, "grafiikka"));
    if (!definition) return;
    const char* blockName = ValueIn(a.block, "taulukko");
    const bool summary = ItemIn(a.block, "haku") != nullptr;
    for (Node* row : BlocksNamed(definition, "alue")) {
        // The definitions are shared with drawTable, so rows of other kinds, such as "teksti", are
        // passed over here.
        if (TextEqual(ValueIn(row, "kuviotyyppi"), "palkki") != 1) continue;
        ChartLayout chart;
        readChartLayout(row, chart);
        placeChart(chart, a.x, a.y, layout.xScale, layout.yScale);
        const char* key = ValueIn(row, "datatieto");
        SeriesPoint* series = summary ? buildSummarySeries(key, record, blockName)
                                      : buildSelectedSeries(key, record, blockName, row);
        // The chart leaves its own modes behind; the page's texts keep theirs.
        const int saved = dc.SaveDC();
        drawBarChart(dc, chart, series);
        dc.RestoreDC(saved);
        // The series belongs to this pass of the loop and can go only after the chart has been
        // drawn from it.
        series = ReleaseSeries(series);
    }
}

}  // namespace

Node* FindPrintPage(const char* page) { return DefinitionNamed(TopBlock("tulostesivu"), page); }

Node* FindChartDefinition(const char* name) { return DefinitionNamed(TopBlock("taulukko"), name); }

int renderPage(WindowHandle window, DeviceContext& dc, Node* first, Node* second, const char* page) {
    Node* definition = FindPrintPage(page);
    PageDevice device;
    if (!definition || !PageDeviceOf(dc, window, device)) return 0;
    PageLayout layout = LayOutPageBlock(device, definition);
    // Saved before PageText is built, because its constructor already changes the font and text
    // alignment.
    const int saved = dc.SaveDC();
    dc.SetBkMode(TRANSPARENT);
    PageText text(dc, layout, true);
    char expanded[kExpandedTextSize];
    for (Node* block : BlocksNamed(definition, "alue")) {
        const Area a = areaOf(block);
        // The first match wins: an area with both "datatieto" and "taulukko" is drawn as a value,
        // and an area with text never reaches the chart or picture cases.
        if (a.text && ItemIn(block, "datatieto")) drawValueArea(text, a, first);
        else if (a.text && ItemIn(block, "taulukko")) drawTable(text, a.block, a.x, a.y, a.text, first);
        else if (a.text) text.draw(a.x, a.y, areaText(a, first, expanded));
        else if (ItemIn(block, "grafiikka")) drawChartArea(dc, layout, a, first);
        else if (ItemIn(block, "kuva")) drawPicture(dc, layout, block, a.x, a.y, first, second);
    }
    dc.RestoreDC(saved);
    return 1;
}

std::vector<PageLink> hitTestPage(WindowHandle window, DeviceContext& dc, Node* first, Node*, const char* page,
                                  Point click) {
    std::vector<PageLink> links;
    Node* definition = FindPrintPage(page);
    PageDevice device;
    if (!definition || !PageDeviceOf(dc, window, device)) return links;
    PageLayout layout = LayOutPageBlock(device, definition);
    const int saved = dc.SaveDC();
    PageText text(dc, layout, false);
    char expanded[kExpandedTextSize];
    for (Node* block : BlocksNamed(definition, "alue")) {
        const Area a = areaOf(block);
        if (!isTextOnly(a)) continue;
        text.draw(a.x, a.y, areaText(a, first, expanded));
        const double top = a.y * layout.yScale, bottom = (a.y + layout.lineHeight) * layout.yScale;
        if (!(click.y > top && click.y < bottom)) continue;
        // A block with both keys gives only the list link. Overlapping areas each add their own,
        // in block order.
        if (const char* list = ValueIn(block, L1("käynnistä").c_str())) links.push_back({PageLink::kList, list});
        else if (const char* query = ValueIn(block, L1("käynnistä kysely").c_str()))
            links.push_back({PageLink::kQuery, query});
    }
    dc.RestoreDC(saved);
    return links;
}

}  // namespace taskora
