/*
 * Shows the twelve months that CalendarCells lays out and changes them through a pop-up menu. The
 * menu's choice comes back to onCommand, which updates m_state and asks for a repaint; paint then
 * works the cells out afresh from that state. The scroller exists from setupWindow on, so the
 * handlers that use it check for it first.
 */
#include "forms/calendar/calendar_window.h"

#include "core/latin1.h"
#include "platform/dc.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

WindowClass calendarClass() {
    WindowClass c;
    c.name = "KalenteriWindow";
    c.style = CS_DBLCLKS;
    c.icon = IDI_HAND;
    c.cursor = IDC_CROSS;
    c.background = kLightGrey;
    return c;
}

}  // namespace

CalendarWindow::CalendarWindow() : Window(calendarClass()) {
    m_state.reference = NowValue();
    m_state.mode = kMonthMode;
}

void CalendarWindow::setupWindow() { m_scroller = std::make_unique<Scroller>(hwnd(), 20, 20, 50, 50); }

void CalendarWindow::paint(DeviceContext& dc, const Rect&) {
    // Comes before the drawing, as the cells' coordinates take no account of scrolling.
    if (m_scroller) m_scroller->beginView(dc);
    dc.SelectPen(StockPen(BLACK_PEN));
    // Rectangle fills with the selected brush; the null brush leaves the light grey background
    // showing inside the cells.
    dc.SelectBrush(StockBrush(NULL_BRUSH));
    dc.SetBkMode(TRANSPARENT);
    for (const CalendarCell& cell : CalendarCells(m_state)) {
        dc.Rectangle(cell.rect.left, cell.rect.top, cell.rect.right, cell.rect.bottom);
        Rect r = cell.rect;
        dc.DrawText(cell.text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

bool CalendarWindow::onCommand(int id) {
    if (ApplyCalendarCommand(m_state, id, NowValue())) InvalidateRect(hwnd());
    return true;
}

bool CalendarWindow::onMouseDown(MouseButton button, Point at, MouseKeys) {
    if (button != MouseButton::Right) return false;
    const std::unique_ptr<Menu> menu = LoadMenu("DATEMENU");
    if (!menu) return true;
    // The click is in client coordinates, while TrackPopupMenu expects screen ones.
    const Point screen = ClientToScreen(hwnd(), at);
    TrackPopupMenu(*menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, hwnd());
    return true;
}

bool CalendarWindow::onKeyDown(uint32_t key) {
    switch (key) {
    case VK_DELETE:
        // What Delete would remove is not decided yet: it asks and keeps everything.
        MessageBeep(0);
        MessageBox(hwnd(), L1("Haluatko tuhota tämän"), "Hetkinen !", MB_YESNO | MB_ICONQUESTION);
        return true;
    case VK_F7:
        PrintScreenFrom(hwnd());
        return true;
    default: return false;
    }
}

bool CalendarWindow::onHScroll(int code, int position, WindowHandle) {
    if (m_scroller) m_scroller->hScroll(code, position);
    return true;
}

bool CalendarWindow::onVScroll(int code, int position, WindowHandle) {
    if (m_scroller) m_scroller->vScroll(code, position);
    return true;
}

bool CalendarWindow::onSize(uintptr_t, Size) {
    if (m_scroller) m_scroller->setPageSize();
    // False lets the size message go on to the default handling, which Windows requires for an MDI
    // child.
    return false;
}

WindowHandle OpenCalendar(WindowHandle frame, const char* title, Node*) {
    auto* w = new CalendarWindow();
    if (w->create(WindowFromHandle(frame), title ? title : "Kalenteri", CW_USEDEFAULT, CW_USEDEFAULT, 300, 300,
                  SW_SHOWNORMAL, WS_HSCROLL | WS_VSCROLL) != 1) {
        // When creation fails the object still belongs to this function and is freed here; after a
        // success just the handle is passed on.
        delete w;
        return kNoWindow;
    }
    DiscardMouseMessages(w->hwnd());
    return w->hwnd();
}

}  // namespace taskora
