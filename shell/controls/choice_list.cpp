/*
 * Works out a choice list's size, rows and arrows, and turns pointer and key input into effects
 * for the window to carry out. The scroll offset and the visible row count decide which arrows
 * show, in LayOutChoices() and in placeOf() alike; the two must keep the same conditions, or the
 * pointer hits other rows than those drawn. Pointer input goes through placeOf() and keys through
 * moveTo(); both change the selection or offset first and then return the effect.
 */
#include "shell/controls/choice_list.h"

#include <algorithm>

#include "core/node.h"
#include "platform/messages.h"

namespace taskora {
namespace {

constexpr int kRow = kChoiceRowHeight;
// Rows above the list's own in the set-up's count, and the window's rows beyond the visible ones.
constexpr int kScreenRowsAside = 7, kExtraRows = 5;

// The arrow's outline pointing up, its base on the line across at baseY (the down arrow is
// the same turned over at the bottom).
std::vector<Point> arrowOutline(int c, int baseY, int direction) {
    // With a unit of 2 the shaft is 4 pixels wide and 8 long, the head 16 wide, and the tip lies
    // 16 from the line, so the arrow fills exactly one row.
    const int u = kChoiceArrowUnit;
    const int d = direction;  // -1: up, 1: down
    return {{c - u, baseY},          {c - u, baseY + d * 4 * u}, {c - 4 * u, baseY + d * 4 * u},
            {c, baseY + d * 8 * u},  {c + 4 * u, baseY + d * 4 * u}, {c + u, baseY + d * 4 * u},
            {c + u, baseY}};
}

}  // namespace

ChoiceList ChoiceListOfBlocks(Node* chain) {
    ChoiceList list;
    for (Node* n = chain; n; n = n->next) {
        const Atom* item = NodeAs<Atom>(n);
        list.items.push_back({item && item->value ? item->value : ""});
    }
    return list;
}

int ChoiceListWidth(const ChoiceList& list) { return list.width > 0 && list.width < 1000 ? list.width : 200; }

ChoiceSetup SetUpChoices(int count, int screenHeight) {
    ChoiceSetup s;
    // A screen too small for the rule still shows one row.
    s.visibleRows = std::max(1, screenHeight / kRow - kScreenRowsAside);
    // On a screen 600 high, 600 / 16 - 7 gives 30 rows: 100 items show 30 with a down arrow in a
    // window of 35 * 16 = 560, while 10 items need 15 * 16 = 240.
    if (count <= s.visibleRows) s.visibleRows = std::max(count, 0);
    else s.downArrow = true;
    s.height = (s.visibleRows + kExtraRows) * kRow;
    return s;
}

ChoiceLayout LayOutChoices(int count, int visibleRows, int offset, Size client) {
    ChoiceLayout l;
    const int bottom = client.cy;
    l.upArrow = offset >= 1;
    l.downArrow = count - offset > visibleRows;
    l.lastShown = offset;
    int y = l.upArrow ? kRow : 0;
    for (int item = offset + 1; item <= count; ++item, y += kRow) {
        l.rows.push_back({item, y});
        l.lastShown = item;
        // Stops when the next row would not fit whole, counting the arrow's row if there is one.
        // With a height of 560 and a down arrow, item 34 at 528 is the last, ending at the arrow's
        // line at 544.
        if ((l.downArrow && y + 3 * kRow > bottom) || y + 2 * kRow > bottom) break;
    }
    const int c = client.cx / 2;
    l.upLineY = kRow;
    l.downLineY = bottom - kRow;
    if (l.upArrow) l.upOutline = arrowOutline(c, l.upLineY, -1);
    if (l.downArrow) l.downOutline = arrowOutline(c, l.downLineY, 1);
    return l;
}

// The extra 1 makes up for the row the up arrow takes: of 100 items with 30 visible the last
// offset is 71, and items 72 to 100 fill the 29 rows below the arrow.
int ChoiceNavigation::lastOffset() const { return m_count > m_visibleRows ? m_count - m_visibleRows + 1 : 0; }

ChoiceNavigation::Place ChoiceNavigation::placeOf(Point at, Size client, int* position) const {
    // The list area leaves out 2 pixels at either side.
    if (at.x < 2 || at.x >= client.cx - 2 || at.y < 0 || at.y >= client.cy) return Place::kOutside;
    const bool up = m_offset >= 1;
    const bool down = m_count - m_offset > m_visibleRows;
    if (up && at.y < kRow) return Place::kUpArrow;
    if (down && at.y >= client.cy - kRow) return Place::kDownArrow;
    // Under an up arrow the items start one row down, so the arrow's row stands in for the + 1: at
    // offset 10, y = 20 is item 11.
    const int p = up ? at.y / kRow + m_offset : at.y / kRow + 1;
    *position = p <= m_count ? p : 0;
    return Place::kRow;
}

ChoiceEffect ChoiceNavigation::select(int position) {
    if (position == m_selection) return {};
    ChoiceEffect e{ChoiceEffect::kHighlight, m_selection, position};
    m_selection = position;
    return e;
}

ChoiceEffect ChoiceNavigation::scrollBy(int rows) {
    const int offset = std::clamp(m_offset + rows, 0, lastOffset());
    if (offset == m_offset) return {};
    m_offset = offset;
    return {ChoiceEffect::kRepaint};
}

ChoiceEffect ChoiceNavigation::pointerMoved(Point at, Size client) {
    if (m_ignoreMouse) {
        // A move message without a real move must not take the highlight back from the keys. When
        // no pointer place is known yet, the first message counts as a move.
        if (m_seenPointer && at == m_lastPointer) return {};
        m_ignoreMouse = false;
        m_keyboardMode = false;
    }
    return pointTo(at, client);
}

ChoiceEffect ChoiceNavigation::buttonDown(Point at, Size client) {
    m_pressed = true;
    m_ignoreMouse = false;
    m_keyboardMode = false;
    return pointTo(at, client);
}

ChoiceEffect ChoiceNavigation::pointTo(Point at, Size client) {
    m_seenPointer = true;
    m_lastPointer = at;
    int position = 0;
    switch (placeOf(at, client, &position)) {
    case Place::kUpArrow: return scrollBy(-kChoiceScrollStep);
    case Place::kDownArrow: return scrollBy(kChoiceScrollStep);
    case Place::kRow: return select(position);
    case Place::kOutside: return select(0);
    }
    return {};
}

ChoiceEffect ChoiceNavigation::buttonUp(Point at, Size client) {
    // The release of the click that opened the list, pressed elsewhere, chooses nothing.
    if (!m_pressed) return {};
    // Cleared before the arrow test, so a release on an arrow row ends the press too and choosing
    // takes a new one.
    m_pressed = false;
    int position = 0;
    const Place place = placeOf(at, client, &position);
    if (place == Place::kUpArrow || place == Place::kDownArrow) return {};
    const int from = m_selection;
    m_selection = place == Place::kRow ? position : 0;
    return {ChoiceEffect::kChoose, from, m_selection};
}

ChoiceEffect ChoiceNavigation::moveTo(int position, Size client) {
    if (m_count <= 0) return {};
    position = std::clamp(position, 1, m_count);
    m_keyboardMode = true;
    m_ignoreMouse = true;
    const int before = m_offset;
    if (position < m_offset + 1) {
        m_offset = position - 1;
    } else if (m_count > m_visibleRows &&
               position > LayOutChoices(m_count, m_visibleRows, m_offset, client).lastShown) {
        // The target becomes the top row unless the end is too near: from offset 0 with 34 items
        // shown, moving to 35 gives offset 34, moving to 100 gives 71.
        m_offset = std::min(position - 1, lastOffset());
    }
    if (m_offset == before) return select(position);
    m_selection = position;
    return {ChoiceEffect::kRepaint};
}

ChoiceEffect ChoiceNavigation::key(uint32_t vk, Size client) {
    switch (vk) {
    case VK_RETURN:
    case VK_SPACE: return {ChoiceEffect::kChoose, m_selection, m_selection};
    case VK_ESCAPE: return {ChoiceEffect::kClose};
    case VK_F1: return {ChoiceEffect::kInfo};
    case VK_PRIOR:
    // Pages overlap: with 30 visible, Page Down goes from 1 to 30 to 59, and Page Up from 59 to
    // 31. moveTo() clamps what runs past either end.
    case VK_NUMPAD9: return moveTo(m_selection - m_visibleRows + 2, client);
    case VK_NEXT:
    case VK_NUMPAD3: return moveTo(m_selection + m_visibleRows - 1, client);
    case VK_END:
    case VK_NUMPAD1: return moveTo(m_count, client);
    case VK_HOME:
    case VK_NUMPAD7: return moveTo(1, client);
    case VK_LEFT:
    case VK_UP:
    case VK_NUMPAD4:
    case VK_NUMPAD8: return moveTo(m_selection - 1, client);
    case VK_RIGHT:
    case VK_DOWN:
    case VK_NUMPAD6:
    case VK_NUMPAD2: return moveTo(m_selection + 1, client);
    default: return {};
    }
}

// A scroll by pointer therefore loses its highlight at the next paint, while one by key keeps it,
// since moveTo() turns keyboard mode on first.
void ChoiceNavigation::painted() {
    if (!m_keyboardMode) m_selection = 0;
}

}  // namespace taskora
