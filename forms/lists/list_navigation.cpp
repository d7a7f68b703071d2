/*
 * Turns a key or a scroll bar notification into a change of the top row or the selected row, and
 * reports what has to be redrawn. Apart from End, the keys move the selection within the page
 * first and shift the page only from its edge. The page height is last, which the latest paint
 * left behind, so the steps are only as good as that paint.
 */
#include "forms/lists/list_navigation.h"

#include <algorithm>
#include <cmath>

#include "platform/messages.h"

namespace taskora {
namespace {

ListEffect select(ListScroll& s, int64_t row) {
    if (row == s.selected) return ListEffect::kNone;
    s.selected = row;
    return ListEffect::kMoveSelection;
}

// Only the lower end is clamped here; callers that step forward cap the top row themselves. The
// selected row keeps its place, so a different record becomes the selected one.
ListEffect setFirst(ListScroll& s, int64_t first) {
    first = std::max<int64_t>(first, 0);
    if (first == s.first) return ListEffect::kNone;
    s.first = first;
    return ListEffect::kRepaint;
}

// Half a page, at least a row, so that a window with room for one row still scrolls.
int64_t halfPage(const ListScroll& s) { return std::max<int64_t>(s.last / 2, 1); }

ListEffect down(ListScroll& s) {
    if (s.selected < s.last) return select(s, s.selected + 1);
    // Never past the last record, which a step of at least one row could reach.
    const int64_t n = std::min(halfPage(s), s.count - 1 - s.first);
    // With last 20 and 100 records, Down on row 20 at first 0 gives n = 10: first becomes 10 and
    // the selection row 10, which is still record 20. The next Down moves on to record 21.
    if (s.count > 0 && s.first < s.count - s.last / 2 && n > 0) {
        s.first += n;
        s.selected = std::max<int64_t>(s.selected - n, 0);
        return ListEffect::kRepaint;
    }
    return ListEffect::kNone;
}

ListEffect up(ListScroll& s) {
    if (s.selected > 0) return select(s, s.selected - 1);
    if (s.first <= 0) return ListEffect::kNone;
    const int64_t n = std::min(halfPage(s), s.first);
    s.first -= n;
    // The row just above the old top: from first 50 with n = 10 the page starts at 40, and row 9
    // is record 49.
    s.selected = n - 1;
    return ListEffect::kRepaint;
}

ListEffect left(ListScroll& s) {
    if (s.selected > 0) return select(s, s.selected - 1);
    if (s.first > 0) return setFirst(s, s.first - 1);
    return ListEffect::kNone;
}

ListEffect pageDown(ListScroll& s) {
    if (s.selected < s.last) return select(s, s.last);
    int64_t first = s.first + s.last;
    // Past the end, half a page stays in view: 100 records and last 20 give first 90.
    if (first >= s.count) first = s.count < s.last / 2 ? 0 : s.count - s.last / 2;
    return setFirst(s, first);
}

// The last record selected, half a page down from the top row.
ListEffect end(ListScroll& s) {
    if (s.count <= 0) return ListEffect::kNone;
    // With 100 records and last 20, first is 89 and the selection row 10, which is record 99; 5
    // records on the same page keep first at 0.
    const int64_t first = std::max<int64_t>(s.count - 1 - s.last / 2, 0);
    const int64_t selected = s.count - 1 - first;
    if (first == s.first) return select(s, selected);
    s.first = first;
    s.selected = selected;
    return ListEffect::kRepaint;
}

}  // namespace

ListEffect ApplyListKey(ListScroll& s, uint32_t vk) {
    switch (vk) {
    case VK_DOWN:
    case VK_TAB:
    case VK_RIGHT: return down(s);
    case VK_UP:
    case VK_BACK: return up(s);
    case VK_LEFT: return left(s);
    case VK_PRIOR: return s.selected > 0 ? select(s, 0) : setFirst(s, s.first - s.last);
    case VK_NEXT: return pageDown(s);
    case VK_HOME: return s.selected > 0 ? select(s, 0) : setFirst(s, 0);
    case VK_END: return end(s);
    default: return ListEffect::kNone;
    }
}

ListEffect ApplyListScrollBar(ListScroll& s, int code, int position) {
    const int64_t lastFirst = std::max<int64_t>(s.count - 1, 0);
    switch (code) {
    case SB_LINEUP: return setFirst(s, s.first - 1);
    case SB_LINEDOWN: return setFirst(s, std::min(s.first + 1, lastFirst));
    case SB_PAGEUP: return setFirst(s, s.first - std::max<int64_t>(s.last, 1));
    case SB_PAGEDOWN: return setFirst(s, std::min(s.first + std::max<int64_t>(s.last, 1), lastFirst));
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = 100; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: break;
    default: return ListEffect::kNone;  // the end of a scroll: the bar is where the paint put it
    }
    position = std::clamp(position, 0, 100);
    const int64_t first = std::llround(static_cast<double>(s.count) * position / 100.0);
    // 250 records at position 100 give 250, one past the last index, so the cap brings it to 249;
    // an empty list gives 0.
    return setFirst(s, std::min(first, lastFirst));
}

ListEffect ShowAtTop(ListScroll& s, int64_t index) {
    const bool moved = index != s.first || s.selected != 0;
    s.first = std::max<int64_t>(index, 0);
    s.selected = 0;
    return moved ? ListEffect::kRepaint : ListEffect::kNone;
}

}  // namespace taskora
