// The choice list's items, its rows and arrows, and what the pointer and the keys do to its
// selection and scrolling, as plain values: MenuClass replays these and draws the layout
// they give. Positions count from 1; 0 is none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace taskora {

struct Node;

// An item a list offers; a heading (kind 1) is shown but cannot be chosen.
constexpr uint16_t kChoiceHeading = 1;
struct ChoiceItem {
    std::string text;  // Latin-1
    uint16_t kind = 0;
};

// The ChoiceList: items in order and the width in pixels (outside 1 ... 999: 200).
struct ChoiceList {
    std::vector<ChoiceItem> items;
    int width = 0;
};

// A list of the value texts of a chain of blocks (the customer groups).
ChoiceList ChoiceListOfBlocks(Node* chain);

constexpr int kChoiceRowHeight = 16;
constexpr int kChoiceArrowUnit = 2;
// How far the pointer resting on an arrow row scrolls.
constexpr int kChoiceScrollStep = 10;

int ChoiceListWidth(const ChoiceList& list);

// The size a list of count items takes on a screen of that height: the rows counted as
// visible (at least one), whether the down arrow shows at first, the window's height.
struct ChoiceSetup {
    int visibleRows = 0;
    bool downArrow = false;
    int height = 0;
};
ChoiceSetup SetUpChoices(int count, int screenHeight);

// One drawn row: the item's position and the row's top.
struct ChoiceRow {
    int item = 0;
    int y = 0;
};

// What a paint draws: the rows, the arrows (a line across and the arrow's outline each) and
// the last item shown.
struct ChoiceLayout {
    std::vector<ChoiceRow> rows;
    bool upArrow = false;
    bool downArrow = false;
    int upLineY = 0, downLineY = 0;
    std::vector<Point> upOutline, downOutline;
    int lastShown = 0;
};
ChoiceLayout LayOutChoices(int count, int visibleRows, int offset, Size client);

// What the window does after input.
struct ChoiceEffect {
    enum Kind {
        kNone,
        kHighlight,  // the highlight moves from one position to another (0: none)
        kRepaint,    // scrolled
        kChoose,     // report the selection (when it can be chosen) and close
        kClose,
        kInfo,       // F1: the selected item's additional information
    };
    Kind kind = kNone;
    int from = 0;
    int to = 0;
    friend bool operator==(const ChoiceEffect&, const ChoiceEffect&) = default;
};

class ChoiceNavigation {
public:
    ChoiceNavigation(int count, int visibleRows) : m_count(count), m_visibleRows(visibleRows) {}

    int count() const { return m_count; }
    int visibleRows() const { return m_visibleRows; }
    int offset() const { return m_offset; }
    int selection() const { return m_selection; }
    bool keyboardMode() const { return m_keyboardMode; }
    // The largest offset scrolling goes to.
    int lastOffset() const;

    // The pointer moved to at (unless the keys moved the selection and it has not moved
    // since): the highlight follows it over the items and resting on an arrow row scrolls.
    ChoiceEffect pointerMoved(Point at, Size client);
    // A button went down or up at at: over an item it selects it (a tap comes without
    // moves), over an arrow row the press scrolls as resting there does. The release chooses,
    // unless it is on an arrow row or no press in the list came before it.
    ChoiceEffect buttonDown(Point at, Size client);
    ChoiceEffect buttonUp(Point at, Size client);
    // A key down (the keypad's digits as on their keys).
    ChoiceEffect key(uint32_t virtualKey, Size client);
    // A paint outside keyboard mode leaves nothing selected.
    void painted();

private:
    enum class Place { kOutside, kUpArrow, kDownArrow, kRow };
    Place placeOf(Point at, Size client, int* position) const;
    // The pointer is at at, moved there or pressed: the highlight follows it, an arrow row scrolls.
    ChoiceEffect pointTo(Point at, Size client);
    ChoiceEffect scrollBy(int rows);
    ChoiceEffect select(int position);
    ChoiceEffect moveTo(int position, Size client);

    int m_count;
    int m_visibleRows;
    int m_offset = 0;
    int m_selection = 0;
    bool m_keyboardMode = false;
    bool m_ignoreMouse = false;
    bool m_pressed = false;
    bool m_seenPointer = false;
    Point m_lastPointer;
};

}  // namespace taskora
