// The project phase window's logic without a window: the example diagram's boxes, where a
// box's lines go, and the rows a user moves through with the keyboard and the mouse.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace taskora {

// A box of the diagram: lines (separated by line feeds) centred on a point.
struct PhaseBox {
    Point centre;
    std::string text;  // Latin-1
};

// The fixed example diagram that stands in for one drawn from the data.
const std::vector<PhaseBox>& ExamplePhaseDiagram();

struct BoxLayout {
    Rect frame;                     // the rectangle drawn around the lines
    std::vector<Point> linesAt;     // the top-left corner of each line
    std::vector<std::string> lines; // the non-empty lines
};

// Lays a box out with measure giving each line's size: the widest line W and the total
// height H make the frame (centre -/+ ((W + 1) / 2 + 2, (H + 1) / 2 + 2)); the lines stand
// one under another from (x - (W + 1) / 2, y - (H + 1) / 2).
BoxLayout LayoutBox(const PhaseBox& box, const std::function<Size(const std::string&)>& measure);

// The rows of the window: row r is the strip from y = h + r (h + 1) + 62, h high and 20
// pixels narrower than the client area. count rows exist (at least one), selected is one of
// them, and dataPosition is where the rows start in the data (at least 0).
struct PhaseRows {
    int height = 16;
    int count = 1;
    int selected = 0;
    long dataPosition = 0;
};

// The row height for a font's line height; never below 1.
int PhaseRowHeight(int fontLineHeight);
// How many rows fit a client area of that height (at least one).
int PhaseRowsThatFit(int rowHeight, int clientHeight);
Rect PhaseRowStrip(const PhaseRows& rows, int row, int clientWidth);
// The row under a mouse y, or -1 above the first row and beyond the last.
int PhaseRowAt(const PhaseRows& rows, int y);

// What a key does: the rows (selection and data position) after it. True when the key is
// one of the row keys (arrows, Tab, Backspace, Page Up, Page Down, Home, End).
bool ApplyPhaseKey(PhaseRows& rows, uint32_t virtualKey);

}  // namespace taskora
