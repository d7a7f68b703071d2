/*
 * Holds the geometry and selection rules of the phase window without touching a device: text sizes
 * come in through a callback and rows are plain numbers. The row functions share one start and one
 * step of h + 1, so a change to where rows are drawn must be made in the hit test and the fitting
 * count as well.
 */
#include "output/print/phase_diagram.h"

#include <algorithm>

#include "platform/messages.h"

namespace taskora {

const std::vector<PhaseBox>& ExamplePhaseDiagram() {
    static const std::vector<PhaseBox> boxes = {
        {{200, 100}, "Korjaus\n2 h"},       {{120, 200}, "Maalaus\n15 h"},   {{150, 150}, "Siirto\n20 h"},
        {{500, 500}, "500\n"},               {{600, 600}, "600\n"},           {{700, 700}, "700\n"},
        {{800, 800}, "800\n"},               {{3200, 2200}, "3200\n2200"},    {{3000, 2000}, "3000\n2000"},
        {{100, 120}, "Sorvaus\n20 h\nMatti"}, {{223, 145}, "Kokoaminen\n4.5 h\nLiisa"},
    };
    return boxes;
}

BoxLayout LayoutBox(const PhaseBox& box, const std::function<Size(const std::string&)>& measure) {
    BoxLayout out;
    std::vector<Size> sizes;
    size_t start = 0;
    while (start <= box.text.size()) {
        size_t end = box.text.find('\n', start);
        if (end == std::string::npos) end = box.text.size();
        // Empty lines are dropped, so "500\n" gives one line. Lines and sizes grow together, which
        // keeps linesAt matched to lines by index.
        if (end > start) {
            out.lines.push_back(box.text.substr(start, end - start));
            sizes.push_back(measure(out.lines.back()));
        }
        start = end + 1;
    }
    int w = 0, h = 0;
    for (const Size& s : sizes) {
        w = std::max(w, s.cx);
        h += s.cy;
    }
    const int x = box.centre.x, y = box.centre.y;
    out.frame = {x - (w + 1) / 2 - 2, y - (h + 1) / 2 - 2, x + (w + 1) / 2 + 2, y + (h + 1) / 2 + 2};
    int top = y - (h + 1) / 2;
    for (const Size& s : sizes) {
        out.linesAt.push_back({x - (w + 1) / 2, top});
        top += s.cy;
    }
    return out;
}

int PhaseRowHeight(int fontLineHeight) { return std::max(1, fontLineHeight); }

int PhaseRowsThatFit(int rowHeight, int clientHeight) {
    const int h = PhaseRowHeight(rowHeight);
    const int room = clientHeight - (h + 62);
    // With rows 16 high and a client height of 400 the room is 322, and 322 / 17 gives 18 rows.
    return std::max(1, room / (h + 1));
}

Rect PhaseRowStrip(const PhaseRows& rows, int row, int clientWidth) {
    const int h = rows.height;
    const int top = h + row * (h + 1) + 62;
    return {0, top, std::max(0, clientWidth - 20), top + h};
}

int PhaseRowAt(const PhaseRows& rows, int y) {
    const int h = rows.height;
    // Above the first row the division would round towards row 0.
    if (y < h + 61) return -1;
    // Counting from h + 61 gives the one-pixel gap above a strip to that strip's row. With h 16,
    // row 0 takes y 77 to 93 and row 1 starts at 94, while its strip starts at 95.
    const int row = (y - (h + 61)) / (h + 1);
    return row < rows.count ? row : -1;
}

bool ApplyPhaseKey(PhaseRows& rows, uint32_t key) {
    const int last = std::max(0, rows.count - 1);
    switch (key) {
    case VK_BACK:
        rows.selected = std::max(0, rows.selected - 1);
        return true;
    case VK_LEFT:
    case VK_UP:
        if (rows.selected > 0) --rows.selected;
        else rows.dataPosition = std::max(0L, rows.dataPosition - 1);
        return true;
    case VK_TAB:
    case VK_RIGHT:
    case VK_DOWN:
        rows.selected = std::min(last, rows.selected + 1);
        return true;
    case VK_NEXT:
    case VK_END:
        rows.selected = last;
        return true;
    case VK_HOME:
    case VK_PRIOR:
        if (rows.selected > 0) rows.selected = 0;
        else rows.dataPosition = key == VK_HOME ? 0 : std::max(0L, rows.dataPosition - rows.count);
        return true;
    default: return false;
    }
}

}  // namespace taskora
