/*
 * Turns a tree of entry views into text positions, connector lines and one highlight rectangle,
 * drawing nothing itself. A single recursive walk numbers the entries in pre-order and shares one
 * y across all levels, while x grows with depth. The numbering goes on above the first visible
 * entry and past the last that fits, so the count covers the whole tree.
 */
#include "shell/dispo_layout.h"

namespace taskora {

namespace {

struct Walker {
    const LayoutMetrics& m;
    int64_t top;
    int64_t selection;
    DispoLayout& out;
    int64_t counter = 0;
    int y = 0;
    bool full = false;  // an entry did not fit: y stops advancing

    int mm(double millimetres) const { return static_cast<int>(millimetres * m.pixelsPerMm); }

    void list(const std::vector<EntryView>& entries, int x) {
        const int stub = x - mm(5);
        for (size_t i = 0; i < entries.size(); ++i) {
            const EntryView& e = entries[i];
            const bool lastOfList = i + 1 == entries.size();
            const int64_t index = counter;
            bool drawn = false;
            if (index >= top && !full) {
                // Strict: with lineHeight 12 and y 25, a clientBottom of 37 refuses the row,
                // because 37 < 37 is false.
                if (y + m.lineHeight < m.clientBottom) {
                    drawn = true;
                    out.texts.push_back({index, {x, y}, e.text, e.active ? kBlack : kInactiveEntryColor});
                    out.lastDrawn = index;
                    const int half = y + m.lineHeight / 2;
                    // The last sibling's vertical stops at mid-row and forms an elbow; the others
                    // run on to meet the next row.
                    out.lines.push_back({{stub, y}, {stub, lastOfList ? half : y + m.lineHeight}});
                    out.lines.push_back({{stub, half}, {x, half}});
                    if (index == selection && e.hasTeksti) {
                        const int width = m.textWidth ? m.textWidth(e.text) : 0;
                        out.highlighted = true;
                        out.highlight = Rect{x, y, x + width, y + m.lineHeight};
                    }
                } else {
                    full = true;
                }
            }
            ++counter;
            if (drawn) y += m.lineHeight;
            const int lineEnd = y;
            // Children are walked even when their parent was not drawn, since each must still be
            // numbered and may itself be visible.
            list(e.children, x + mm(10));
            // Join this entry's connector to its next sibling past the sub-entries.
            if (!lastOfList && y > lineEnd) out.lines.push_back({{stub, lineEnd}, {stub, y}});
        }
    }
};

int64_t countIn(const std::vector<EntryView>& entries) {
    int64_t n = 0;
    for (const EntryView& e : entries) n += 1 + countIn(e.children);
    return n;
}

}  // namespace

int64_t CountEntries(const std::vector<EntryView>& entries) { return countIn(entries); }

DispoLayout LayOutEntries(const std::vector<EntryView>& entries, int64_t top, int64_t selection,
                          const LayoutMetrics& metrics) {
    DispoLayout out;
    Walker w{metrics, top, selection, out};
    // At 2.5 pixels per mm, x and y start at 25 and the top-level stub at 25 - 12 = 13.
    w.y = w.mm(10);
    w.list(entries, w.mm(10));
    out.count = w.counter;
    return out;
}

}  // namespace taskora
