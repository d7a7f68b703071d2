// Selection and scrolling of a disposition window, kept apart from the window so that the
// arithmetic can be checked on its own. Indices are entries in pre-order; the arithmetic
// is signed and clamped, so an empty or short list never wraps around.
#pragma once

#include <cstdint>

namespace taskora {

struct DispoScroll {
    int64_t selection = 0;  // highlighted entry
    int64_t top = 0;        // first entry drawn
    int64_t lastDrawn = 0;  // last entry that fitted at the last paint
    int64_t count = 0;      // entries in the disposition at the last paint
};

// What the window has to show after a key or a click.
enum class ScrollEffect {
    kNone,           // nothing changed
    kMoveHighlight,  // invert the old selection, then the new one
    kRepaint,        // top changed: repaint the whole window
};

// Backspace/Left/Up, Tab/Right/Down, Page Up, Page Down, End, Home. Other keys: kNone.
ScrollEffect ApplyScrollKey(DispoScroll& scroll, uint32_t virtualKey);

// The entry under the pointer: row from the pointer's y below the first line (firstLineY
// pixels) in lines of lineHeight pixels, plus top, limited to 0 .. lastDrawn.
int64_t EntryAtPointer(const DispoScroll& scroll, int pointerY, int firstLineY, int lineHeight);

}  // namespace taskora
