/*
 * Shows the hole map, refits it when told that App().NcProgram changed and lets the mouse zoom it.
 * A paint lays out the strokes and sets painted; until then presses and the info line are ignored,
 * because the scales they need come from the layout. A drag runs from onMouseDown through
 * onMouseMove to onMouseUp, which zooms and clears painted until the next paint. A key press, loss
 * of focus, closing or a new press ends a drag without zooming.
 */
#include "output/nc/nc_window.h"

#include <cstring>

#include "core/app_context.h"
#include "output/survey/survey_points.h"
#include "platform/cursor.h"
#include "platform/dc.h"
#include "platform/gdi.h"

namespace taskora {

namespace {

WindowClass ncClass() {
    WindowClass c = ClassNamed("NcWindow");
    c.cursor = IDC_CROSS;
    return c;
}

// The codes from VK_PRIOR to VK_DOWN are consecutive: Page Up, Page Down, End, Home and the four
// arrows.
bool refitKey(uint32_t key) { return (key >= VK_PRIOR && key <= VK_DOWN) || key == VK_DELETE; }

}  // namespace

NcWindow::NcWindow(int mode) : Window(ncClass()) { m_view.mode = mode == 4 ? 4 : 1; }

void NcWindow::setupWindow() { refit(); }

long NcWindow::handle(const Message& message) {
    if (message.message == kDataChangedMessage) {
        refit();
        InvalidateRect(hwnd());
        return 0;
    }
    return Window::handle(message);
}

void NcWindow::refit() { refitNcView(m_view, App().NcProgram); }

int NcWindow::clientHeight() const { return GetClientRect(hwnd()).bottom; }

void NcWindow::paint(DeviceContext& dc, const Rect&) {
    HourglassCursor wait;
    Node* program = App().NcProgram;
    if (!program) {
        dc.TextOut(0, 0, "Empty");
    } else {
        // A fit made while the program was empty left the bounds untouched, so it is tried again
        // now that there are blocks.
        if (!ViewIsValid(m_view.bounds)) refit();
        if (ViewIsValid(m_view.bounds)) {
            const Rect client = GetClientRect(hwnd());
            for (const MapStroke& s : layoutNcProgram(m_view, program, client.right, client.bottom)) {
                if (s.line) dc.LineTo(s.to.x, s.to.y);
                else dc.MoveTo(s.to.x, s.to.y);
            }
            m_view.painted = true;
        }
        measureNcPlate(m_view, program);
    }
    // A click made while the holes were drawn was aimed at the old picture.
    DiscardMouseMessages(hwnd());
}

// The band is drawn with the XOR pen: drawing it again erases it.
void NcWindow::drawBand() {
    auto dc = GetDC(hwnd());
    if (!dc) return;
    dc->SetROP2(R2_XORPEN);
    dc->SelectPen(StockPen(WHITE_PEN));
    dc->SelectBrush(StockBrush(BLACK_BRUSH));
    const Rect r = NormalisedRect(m_view.anchor, m_view.corner);
    dc->Rectangle(r.left, r.top, r.right, r.bottom);
}

void NcWindow::endDrag() {
    // drawBand toggles pixels, so without this test a call with no drag under way would put a band
    // on the screen.
    if (!m_view.dragging) return;
    drawBand();
    m_view.dragging = false;
}

bool NcWindow::onMouseDown(MouseButton button, Point at, MouseKeys) {
    if (!m_view.painted || button == MouseButton::Middle) return true;
    endDrag();
    // Both corners are set before drawBand, so the first move can draw the same rectangle again
    // and so remove it.
    m_view.anchor = m_view.corner = at;
    m_dragButton = button;
    drawBand();
    // The press holds the mouse for this window until the release.
    m_view.dragging = true;
    return true;
}

bool NcWindow::onMouseMove(Point at, MouseKeys keys) {
    if (m_view.dragging) {
        if (keys & (MK_LBUTTON | MK_RBUTTON)) {
            // The first call must still see the old corner; the second draws the band at the new
            // one.
            drawBand();
            m_view.corner = at;
            drawBand();
        }
        return true;
    }
    if (m_view.painted) showInfo(at);
    return true;
}

void NcWindow::showInfo(Point at) {
    auto dc = GetDC(hwnd());
    if (!dc) return;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kWhite);
    // The old text is overdrawn in white, so it has to stay in infoText until this line has run.
    if (m_view.infoText[0]) dc->TextOut(0, 0, m_view.infoText);
    FormatNcInfoText(m_view.infoText, sizeof m_view.infoText, m_view, at, clientHeight());
    dc->SetTextColor(kBlack);
    dc->TextOut(0, 0, m_view.infoText);
}

bool NcWindow::onMouseUp(MouseButton button, Point at, MouseKeys) {
    if (!m_view.dragging || button != m_dragButton) return true;
    m_view.corner = at;
    endDrag();
    const Rect client = GetClientRect(hwnd());
    const Rect band = NormalisedRect(m_view.anchor, m_view.corner);
    if (button == MouseButton::Left) zoomInNcView(m_view, band, client.right, client.bottom);
    else zoomOutNcView(m_view, band, client.right, client.bottom);
    InvalidateRect(hwnd());
    DiscardMouseMessages(hwnd());
    m_view.painted = false;
    // With no text kept, the next showInfo skips its white overdraw.
    m_view.infoText[0] = 0;
    return true;
}

bool NcWindow::onKeyDown(uint32_t key) {
    endDrag();
    if (key == VK_ESCAPE) {
        CloseWindow(hwnd());
    } else if (refitKey(key)) {
        const WindowHandle nc = App().NcWindowHandle;
        if (IsWindow(nc)) SendMessage(nc, kDataChangedMessage);
    }
    return true;
}

bool NcWindow::onFocusLost() {
    endDrag();
    return false;
}

bool NcWindow::canClose() {
    endDrag();
    return true;
}

bool NcWindow::onDestroy() {
    // The handle is cleared only if it is this window's, so closing one window does not unregister
    // another.
    if (App().NcWindowHandle == hwnd()) App().NcWindowHandle = kNoWindow;
    return false;
}

WindowHandle OpenNcWindow(WindowHandle frame, const char* title, int mode) {
    auto* window = new NcWindow(mode);
    if (!window->create(WindowFromHandle(frame), title ? title : "NC-ohjelma")) {
        delete window;
        return kNoWindow;
    }
    return window->hwnd();
}

}  // namespace taskora
