// The selection and the top row of a list window, and what the keys and the vertical
// scroll bar do to them, as plain values the window applies: it inverts the old and the new
// row, or repaints when the top row changed. Indices are signed and held within range, so
// that a group of any size (past the 65,535 rows a 16-bit index reached) and an empty one
// never wrap around.
#pragma once

#include <cstdint>

namespace taskora {

struct ListScroll {
    int64_t first = 0;     // the record in the top row
    int64_t selected = 0;  // the selected row on the page; the selected record is first + selected
    int64_t last = 0;      // the last row drawn by the latest paint
    int64_t count = 0;     // records in the group
    // 1: the next search starts at the selected record, 0: at the one after it.
    bool searchFromCurrent = true;

    int64_t selectedRecord() const { return first + selected; }
    bool hasSelectedRecord() const { return selectedRecord() >= 0 && selectedRecord() < count; }
};

enum class ListEffect {
    kNone,
    kMoveSelection,  // invert the old row, then the new one
    kRepaint,        // the top row changed
};

// Down, Tab, Right, Up, Backspace, Left, Page Up, Page Down, Home and End. Any other key:
// kNone. The caller sets searchFromCurrent for the keys that do.
ListEffect ApplyListKey(ListScroll& scroll, uint32_t virtualKey);

// A notification of the vertical bar (SB_* code, the thumb's position 0 ... 100 for the
// thumb codes): the top row follows the position as count x p / 100, rounded, and stays on
// a record; line steps move it by a row, page steps by a page.
ListEffect ApplyListScrollBar(ListScroll& scroll, int code, int position);

// A hit shown: the record at index becomes the top row and row 0 is selected.
ListEffect ShowAtTop(ListScroll& scroll, int64_t index);

}  // namespace taskora
