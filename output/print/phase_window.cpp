/*
 * Shows the example diagram in a scrolling window with a status band and one highlighted row that
 * the mouse or keys move. The highlight is made by inverting pixels, so it stays right only if
 * each row is inverted once to mark it and once to clear it: paint marks the selected row on the
 * fresh drawing, and select clears the old one before marking the new. Row height and count are
 * measured again at setup, on a size change and in each paint.
 */
#include "output/print/phase_window.h"

#include "core/latin1.h"
#include "core/message_catalogue.h"
#include "platform/dc.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

constexpr int kRowMessage = 1030;
constexpr int kInitialWidth = 500, kInitialHeight = 400;
// The status line: the band between the two lines across the window.
constexpr int kStatusTop = 30, kStatusBottom = 60;

WindowClass phaseClass() {
    WindowClass c;
    c.name = "PiirtoWindow";
    // Windows sends double-click messages only to classes with this style; onDoubleClick depends
    // on it.
    c.style = CS_DBLCLKS;
    c.icon = IDI_HAND;
    c.cursor = IDC_CROSS;
    c.background = kLightGrey;
    return c;
}

}  // namespace

PhaseWindow::PhaseWindow(Node* data) : Window(phaseClass()) { m_data.set(data); }

void PhaseWindow::setupWindow() {
    // Made here and not in the constructor because it needs the window handle. The other methods
    // test for null, so they can run before it exists.
    m_scroller = std::make_unique<Scroller>(hwnd(), 10, 10, 250, 170);
    if (std::unique_ptr<DeviceContext> dc = GetDC(hwnd())) measureRows(*dc);
}

void PhaseWindow::measureRows(DeviceContext& dc) {
    const TextMetrics m = dc.GetTextMetrics();
    const Rect client = GetClientRect(hwnd());
    m_client = {client.width(), client.height()};
    m_rows.height = PhaseRowHeight(m.tmHeight + m.tmExternalLeading);
    m_rows.count = PhaseRowsThatFit(m_rows.height, m_client.cy);
    // A smaller window can hold fewer rows, so the selection is pulled up to the last one. The
    // count is at least 1, which keeps the result from going negative.
    if (m_rows.selected >= m_rows.count) m_rows.selected = m_rows.count - 1;
}

void PhaseWindow::paint(DeviceContext& dc, const Rect&) {
    measureRows(dc);
    const int saved = dc.SaveDC();
    if (m_scroller) m_scroller->beginView(dc);
    // Read after beginView, so that the two lines start at the view's own origin and cross the
    // visible width when it has moved sideways.
    const Point origin = dc.GetWindowOrg();
    dc.SelectPen(StockPen(BLACK_PEN));
    for (int y : {kStatusTop, kStatusBottom}) {
        dc.MoveTo(origin.x, y);
        dc.LineTo(origin.x + m_client.cx, y);
    }
    dc.SetBkMode(TRANSPARENT);
    for (const PhaseBox& box : ExamplePhaseDiagram()) {
        // Measured on the context that draws the lines, so the frame fits the font in use.
        const BoxLayout l = LayoutBox(box, [&dc](const std::string& line) { return dc.GetTextExtent(line); });
        dc.Rectangle(l.frame.left, l.frame.top, l.frame.right, l.frame.bottom);
        for (size_t i = 0; i < l.lines.size(); ++i) dc.TextOut(l.linesAt[i].x, l.linesAt[i].y, l.lines[i]);
    }
    // The scrolled view has to end here: the status band and row strips are in client coordinates,
    // as select draws them outside a paint.
    dc.RestoreDC(saved);
    drawStatus(dc);
    invertRow(dc, m_rows.selected);
}

void PhaseWindow::invertRow(DeviceContext& dc, int row) {
    if (row < 0 || row >= m_rows.count) return;
    // Inverting the same strip a second time brings its pixels back, so the same call marks and
    // clears a row.
    dc.InvertRect(PhaseRowStrip(m_rows, row, m_client.cx));
}

void PhaseWindow::drawStatus(DeviceContext& dc) {
    if (m_status.empty()) return;
    // Text is drawn transparently, so the old status must be wiped first. The fill starts one
    // pixel below the upper line and, its bottom edge being exclusive, stops short of the lower
    // one, leaving both lines whole.
    dc.FillRect({0, kStatusTop + 1, m_client.cx, kStatusBottom}, StockBrush(LTGRAY_BRUSH));
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(10, kStatusTop + 4, m_status);
}

void PhaseWindow::select(int row) {
    // PhaseRowAt's -1 ends here, so a click outside the rows leaves the selection and status as
    // they were.
    if (row < 0 || row >= m_rows.count) return;
    std::unique_ptr<DeviceContext> dc = GetDC(hwnd());
    // Returns before the selection changes, so the stored row still matches the highlight on
    // screen.
    if (!dc) return;
    // Must come before the assignment, while m_rows.selected still names the marked row. Choosing
    // the same row again inverts it twice and leaves it marked.
    invertRow(*dc, m_rows.selected);
    m_rows.selected = row;
    invertRow(*dc, m_rows.selected);
    m_status = FormatMessageText(kRowMessage, {row});
    drawStatus(*dc);
}

bool PhaseWindow::onSize(uintptr_t, Size client) {
    m_client = client;
    if (m_scroller) m_scroller->setPageSize();
    if (std::unique_ptr<DeviceContext> dc = GetDC(hwnd())) measureRows(*dc);
    return false;
}

bool PhaseWindow::onMouseMove(Point, MouseKeys) {
    // The drawing takes the keyboard as soon as the pointer is over it.
    if (GetFocus() != hwnd()) SetFocus(hwnd());
    return true;
}

bool PhaseWindow::onMouseDown(MouseButton button, Point at, MouseKeys) {
    if (button == MouseButton::Left) {
        select(PhaseRowAt(m_rows, at.y));
        return true;
    }
    if (button != MouseButton::Right) return false;
    // The menu's commands have no action in this window yet.
    if (const std::unique_ptr<Menu> menu = LoadMenu("LISTAMENU")) {
        // TrackPopupMenu takes screen coordinates, while the mouse position is relative to the
        // client area.
        const Point screen = ClientToScreen(hwnd(), at);
        TrackPopupMenu(*menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, screen.x, screen.y, hwnd());
    }
    return true;
}

bool PhaseWindow::onDoubleClick(MouseButton button, Point at, MouseKeys keys) {
    // The second press of a quick pair arrives as a double click in place of a button-down, so it
    // is handled as a press to keep fast clicking from losing one.
    return onMouseDown(button, at, keys);
}

bool PhaseWindow::onKeyDown(uint32_t key) {
    switch (key) {
    case VK_DELETE:
        // Nothing of the drawing can be deleted yet: the question is asked and kept to.
        MessageBeep(0);
        MessageBox(hwnd(), L1("Haluatko tuhota tämän"), "Hetkinen !", MB_YESNO | MB_ICONQUESTION);
        return true;
    case VK_F7:
        PrintScreenFrom(hwnd());
        return true;
    default: break;
    }
    // The key works on a copy because select has to find the old row in m_rows to clear its
    // highlight. Writing the new selection straight into m_rows would leave the old strip
    // inverted.
    PhaseRows next = m_rows;
    if (!ApplyPhaseKey(next, key)) return false;
    m_rows.dataPosition = next.dataPosition;
    if (next.selected != m_rows.selected) select(next.selected);
    return true;
}

bool PhaseWindow::onHScroll(int code, int position, WindowHandle) {
    if (m_scroller) m_scroller->hScroll(code, position);
    return true;
}

bool PhaseWindow::onVScroll(int code, int position, WindowHandle) {
    if (m_scroller) m_scroller->vScroll(code, position);
    return true;
}

WindowHandle OpenPhaseWindow(WindowHandle frame, const char* title, Node* data) {
    auto* w = new PhaseWindow(data);
    if (w->create(WindowFromHandle(frame), title ? title : "Vaihe", CW_USEDEFAULT, CW_USEDEFAULT, kInitialWidth,
                  kInitialHeight, SW_SHOWNORMAL, WS_HSCROLL | WS_VSCROLL) != 1) {
        // A window that could not be created is still owned here and is deleted. After success the
        // caller gets only the handle.
        delete w;
        return kNoWindow;
    }
    DiscardMouseMessages(w->hwnd());
    return w->hwnd();
}

}  // namespace taskora
