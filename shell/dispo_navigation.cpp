/*
 * Changes a scroll state in answer to a key, and maps a pointer position to an entry.
 * ApplyScrollKey picks one helper, which edits selection and top and tells the caller how much to
 * redraw. The helpers read lastDrawn and count but leave them alone, so page sizes are those of
 * the last paint.
 */
#include "shell/dispo_navigation.h"

#include <algorithm>

#include "platform/messages.h"

namespace taskora {

namespace {

ScrollEffect moveHighlight(DispoScroll& s, int64_t to) {
    if (to == s.selection) return ScrollEffect::kNone;
    s.selection = to;
    return ScrollEffect::kMoveHighlight;
}

// With the selection on the top row both move together: top 3 and selection 3 become 2 and 2,
// which needs a repaint.
ScrollEffect lineUp(DispoScroll& s) {
    if (s.selection > s.top) return moveHighlight(s, s.selection - 1);
    if (s.top > 0) {
        s.top -= 1;
        s.selection = std::max<int64_t>(0, s.selection - 1);
        return ScrollEffect::kRepaint;
    }
    return ScrollEffect::kNone;
}

ScrollEffect lineDown(DispoScroll& s) {
    if (s.selection < s.lastDrawn && s.selection < s.count - 1)
        return moveHighlight(s, s.selection + 1);
    if (s.selection < s.count - 1) {
        s.top += 1;
        s.selection += 1;
        return ScrollEffect::kRepaint;
    }
    return ScrollEffect::kNone;
}

ScrollEffect pageUp(DispoScroll& s) {
    if (s.count <= 0) return ScrollEffect::kNone;
    if (s.top > 0) {
        // One less than the rows drawn, so a row of context remains: top 10, lastDrawn 19 and
        // selection 15 give page 9, selection 6 and top 1. It can be zero or negative when little
        // fitted; the single-step branch then takes over.
        const int64_t page = s.lastDrawn - s.top;
        if (page > 1) {
            if (s.selection > page) {
                s.selection -= page;
                s.top = std::max<int64_t>(0, s.top - page);
            } else if (s.selection > 0) {
                s.selection -= 1;
                s.top = 0;
            }
        } else if (s.selection > 0) {
            s.selection -= 1;
            if (s.top > 0) s.top -= 1;
        }
        return ScrollEffect::kRepaint;
    }
    if (s.selection > 0) return moveHighlight(s, 0);
    return ScrollEffect::kNone;
}

ScrollEffect pageDown(DispoScroll& s) {
    if (s.count <= 0) return ScrollEffect::kNone;
    const int64_t last = s.count - 1;
    if (s.lastDrawn < last) {
        const int64_t page = s.lastDrawn - s.top;
        if (page > 1) {
            if (s.selection + page < last) {
                s.selection += page;
                s.top += page;
            } else {
                s.selection = last;
                // Half a page stays above the last entry: with count 50 and page 20, selection is
                // 49 and top 39.
                s.top = std::max<int64_t>(0, last - page / 2);
            }
        } else if (s.selection < last) {
            s.selection += 1;
            s.top += 1;
        }
        return ScrollEffect::kRepaint;
    }
    if (s.selection != last) return moveHighlight(s, last);
    return ScrollEffect::kNone;
}

ScrollEffect end(DispoScroll& s) {
    const int64_t last = s.count - 1;
    if (s.count <= 0 || s.selection >= last) return ScrollEffect::kNone;
    const int64_t half = (s.lastDrawn - s.top) / 2;
    s.selection = last;
    // In a very short window the last entry itself becomes the top row, so that it is not pushed
    // below the bottom.
    s.top = half > 1 ? std::max<int64_t>(0, last - half) : last;
    return ScrollEffect::kRepaint;
}

ScrollEffect home(DispoScroll& s) {
    if (s.top != 0) {
        s.top = 0;
        s.selection = 0;
        return ScrollEffect::kRepaint;
    }
    return moveHighlight(s, 0);
}

}  // namespace

ScrollEffect ApplyScrollKey(DispoScroll& scroll, uint32_t virtualKey) {
    switch (virtualKey) {
    case VK_BACK:
    case VK_LEFT:
    case VK_UP: return lineUp(scroll);
    case VK_TAB:
    case VK_RIGHT:
    case VK_DOWN: return lineDown(scroll);
    case VK_PRIOR: return pageUp(scroll);
    case VK_NEXT: return pageDown(scroll);
    case VK_END: return end(scroll);
    case VK_HOME: return home(scroll);
    default: return ScrollEffect::kNone;
    }
}

int64_t EntryAtPointer(const DispoScroll& scroll, int pointerY, int firstLineY, int lineHeight) {
    int64_t row = 0;
    // A pointer above the first line counts as row 0, and so does a zero lineHeight, which must
    // not be divided by. With pointerY 70, firstLineY 25, lineHeight 12 and top 5 the result is 3
    // + 5 = 8.
    if (lineHeight > 0) row = std::max<int64_t>(0, (int64_t{pointerY} - firstLineY) / lineHeight);
    return std::clamp<int64_t>(row + scroll.top, 0, std::max<int64_t>(0, scroll.lastDrawn));
}

}  // namespace taskora
