// Where a disposition's entries go on screen: the indented lines, their tree connectors and
// the rectangle of the highlight, computed from the entries alone so that the window only
// replays the result on its device context.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace taskora {

// One entry as the window shows it (its text already chosen, its activity decided).
struct EntryView {
    std::string text;        // Latin-1
    bool hasTeksti = false;  // only entries with their own text are highlighted
    bool active = true;
    std::vector<EntryView> children;
};

constexpr Color kInactiveEntryColor = RGB(192, 192, 192);

struct LayoutText {
    int64_t index;
    Point at;
    std::string text;
    Color color;
};

struct LayoutLine {
    Point from;
    Point to;
};

struct DispoLayout {
    std::vector<LayoutText> texts;
    std::vector<LayoutLine> lines;
    int64_t lastDrawn = 0;  // index of the last entry that fitted (0 when none did)
    int64_t count = 0;      // all entries, in pre-order
    bool highlighted = false;
    Rect highlight;         // text extent of the selected entry, when it was drawn and has a teksti
};

struct LayoutMetrics {
    double pixelsPerMm = 2.5;
    int lineHeight = 0;      // height of an entry's text in the entry font
    int clientBottom = 0;
    // Width of a text in the entry font.
    std::function<int(const std::string&)> textWidth;
};

// Lays the entries out from (10 mm, 10 mm), each level 10 mm further in, skipping the
// entries before top and drawing those that fit above the client's bottom.
DispoLayout LayOutEntries(const std::vector<EntryView>& entries, int64_t top, int64_t selection,
                          const LayoutMetrics& metrics);

// Number of entries in pre-order.
int64_t CountEntries(const std::vector<EntryView>& entries);

}  // namespace taskora
