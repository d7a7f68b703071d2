/*
 * Shows a choice list in a pop-up window and sends the chosen position to the window that asked.
 * Keys and mouse events go to the navigation state, which answers with an effect, and apply()
 * turns that effect into drawing, choosing, closing or an information box. Painting stores the
 * layout of the visible rows, and the highlight drawing reads it to find a row's place. Closing
 * sets a flag that makes later effects do nothing.
 */
#include "shell/controls/menu_class.h"

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/message_box.h"
#include "platform/system.h"

namespace taskora {
namespace {

WindowClass listClass() {
    WindowClass c = ClassNamed("MenuClass");
    c.background = kLightGrey;
    return c;
}

// The rows a list counts as visible on this screen.
int visibleRowsFor(const ChoiceList& list) {
    return SetUpChoices(static_cast<int>(list.items.size()), GetSystemMetrics(SM_CYSCREEN)).visibleRows;
}

}  // namespace

// The navigation is sized from m_list, not from the moved-from parameter, so m_list has to stay
// declared before m_navigation in the class.
MenuClass::MenuClass(WindowHandle notify, uint32_t value, ChoiceList list)
    : Window(listClass()),
      m_notify(notify),
      m_value(value),
      m_list(std::move(list)),
      m_navigation(static_cast<int>(m_list.items.size()), visibleRowsFor(m_list)) {}

Size MenuClass::clientSize() const {
    const Rect r = GetClientRect(hwnd());
    return {r.width(), r.height()};
}

void MenuClass::paint(DeviceContext& dc, const Rect&) {
    DiscardMouseMessages();  // a click that opened or raised the list chooses nothing in it
    const Size client = clientSize();
    dc.FillRect({0, 0, client.cx, client.cy}, CreateSolidBrush(kLightGrey));
    m_layout = LayOutChoices(m_navigation.count(), m_navigation.visibleRows(), m_navigation.offset(), client);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kBlack);
    for (const ChoiceRow& row : m_layout.rows) dc.TextOut(5, row.y, m_list.items[row.item - 1].text);
    dc.SelectPen(StockPen(BLACK_PEN));
    // The null brush leaves the frame unfilled; a filling brush would cover the rows just drawn.
    dc.SelectBrush(StockBrush(NULL_BRUSH));
    dc.Rectangle(0, 0, client.cx, client.cy);
    if (m_layout.upArrow) {
        dc.MoveTo(0, m_layout.upLineY);
        dc.LineTo(client.cx, m_layout.upLineY);
        dc.Polyline(m_layout.upOutline.data(), static_cast<int>(m_layout.upOutline.size()));
    }
    if (m_layout.downArrow) {
        dc.MoveTo(0, m_layout.downLineY);
        dc.LineTo(client.cx, m_layout.downLineY);
        dc.Polyline(m_layout.downOutline.data(), static_cast<int>(m_layout.downOutline.size()));
    }
    m_navigation.painted();
    // The fill above has erased the inverted row, so in keyboard mode it is inverted again.
    if (m_navigation.keyboardMode()) invertRow(dc, m_navigation.selection());
}

// Inverting a row twice restores it, so the same call shows and removes the highlight. A position
// outside the last painted layout draws nothing.
void MenuClass::invertRow(DeviceContext& dc, int position) {
    for (const ChoiceRow& row : m_layout.rows)
        if (row.item == position) dc.InvertRect({2, row.y, clientSize().cx - 2, row.y + kChoiceRowHeight});
}

// 0 means no row: from 0 to 3 only inverts row 3, from 3 to 4 restores row 3 and inverts row 4.
void MenuClass::moveHighlight(int from, int to) {
    auto dc = GetDC(hwnd());
    if (!dc) return;
    if (from) invertRow(*dc, from);
    if (to) invertRow(*dc, to);
}

void MenuClass::apply(const ChoiceEffect& e) {
    if (m_done) return;
    switch (e.kind) {
    case ChoiceEffect::kNone: break;
    case ChoiceEffect::kHighlight: moveHighlight(e.from, e.to); break;
    case ChoiceEffect::kRepaint: InvalidateRect(hwnd()); break;
    case ChoiceEffect::kChoose:
        // The highlight moves even when the choice then fails on a heading, as the list stays open
        // in that case.
        if (e.from != e.to) moveHighlight(e.from, e.to);
        choose();
        break;
    case ChoiceEffect::kClose: close(); break;
    case ChoiceEffect::kInfo: showInfo(); break;
    }
}

// Reads m_focusBefore before DestroyWindow and touches no member after it, so the object need not
// outlive its window.
void MenuClass::close() {
    m_done = true;
    const WindowHandle back = m_focusBefore;
    DestroyWindow(hwnd());
    if (IsWindow(back)) SetFocus(back);
}

// A heading leaves the list open; a position out of range closes it without a message. The choice
// is sent after the close, so the receiver can open another window or move the focus without this
// list in the way. m_notify and m_value are copied first for the same reason as in close().
void MenuClass::choose() {
    const int position = m_navigation.selection();
    const bool item = position >= 1 && position <= m_navigation.count();
    if (item && m_list.items[position - 1].kind == kChoiceHeading) return;
    const WindowHandle notify = m_notify;
    const uint32_t value = m_value;
    close();
    if (item) SendMessage(notify, kChoiceMade, static_cast<uintptr_t>(position), static_cast<intptr_t>(value));
}

// The item's own text is the key looked up in "lisäinfo"; a missing or empty value shows nothing.
void MenuClass::showInfo() {
    const int position = m_navigation.selection();
    if (position < 1 || position > m_navigation.count()) return;
    Mole* info = FindMole(Intern(L1("lisäinfo").c_str()), App().DefinitionRoot);
    const char* text = ValueIn(AtomsOf(info), m_list.items[position - 1].text.c_str());
    if (text && *text) MessageBox(hwnd(), text, "INFO", MB_OK | MB_ICONINFORMATION);
}

bool MenuClass::onKeyDown(uint32_t key) {
    apply(m_navigation.key(key, clientSize()));
    return true;
}

bool MenuClass::onMouseMove(Point at, MouseKeys) {
    apply(m_navigation.pointerMoved(at, clientSize()));
    return true;
}

bool MenuClass::onMouseDown(MouseButton button, Point at, MouseKeys) {
    if (button != MouseButton::Left) return false;
    apply(m_navigation.buttonDown(at, clientSize()));
    return true;
}

bool MenuClass::onMouseUp(MouseButton button, Point at, MouseKeys) {
    if (button != MouseButton::Left) return false;
    apply(m_navigation.buttonUp(at, clientSize()));
    return true;
}

WindowHandle OpenChoiceList(const std::string& title, WindowHandle notify, uint32_t value, ChoiceList list) {
    // Both sizes are worked out while list still holds its items; the move below hands them to the
    // window.
    const int width = ChoiceListWidth(list);
    const int height = SetUpChoices(static_cast<int>(list.items.size()), GetSystemMetrics(SM_CYSCREEN)).height;
    auto* window = new MenuClass(notify, value, std::move(list));
    // Noted before the pop-up is made, because creating it can take the focus.
    window->m_focusBefore = GetFocus();
    if (!CreateCentredPopup(*window, title, width, height)) {
        delete window;
        return kNoWindow;
    }
    DiscardMouseMessages();
    return window->hwnd();
}

}  // namespace taskora
