// Drawing a print page ("tulostesivu") for one data record (and, for pain drawings, a
// second one) onto any device context: a window's paint or a printer's page. The page's
// "alue" blocks are drawn in order, each at its own place: texts, record values, '#'
// fields, tables, bar charts and the body figures with their marks.
#pragma once

#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/window_handle.h"

namespace taskora {

class DeviceContext;
struct Node;

// The page named page (the first block of the "tulostesivu" group whose "nimi" begins with
// it), or null.
Node* FindPrintPage(const char* page);
// The chart or table definition named name in the "taulukko" group, or null.
Node* FindChartDefinition(const char* name);

// Draws the page on dc; window gives a display's size. Nothing is drawn when the group, the
// page or a raster device is missing. Yields 1 when the page was drawn, else 0.
int renderPage(WindowHandle window, DeviceContext& dc, Node* first, Node* second, const char* page);

// What a click on a page line opens: a data list ("käynnistä") or a query form
// ("käynnistä kysely").
struct PageLink {
    enum Kind { kList, kQuery };
    Kind kind = kList;
    std::string name;  // Latin-1: the list definition's "listan nimi"
    friend bool operator==(const PageLink&, const PageLink&) = default;
};

// Lays the page out as renderPage does, without drawing, and yields the links of every text
// area whose line the click's height lies strictly within (only the height counts).
std::vector<PageLink> hitTestPage(WindowHandle window, DeviceContext& dc, Node* first, Node* second,
                                  const char* page, Point click);

}  // namespace taskora
