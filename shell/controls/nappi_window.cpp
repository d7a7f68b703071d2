/*
 * Draws a coloured button and turns a press and release on it into one message to the parent.
 * ButtonPress keeps the state of the press and says when the inversion flips; the window captures
 * the mouse, feeds the events in and inverts itself when told. Inverting twice restores the
 * picture, so each reported flip needs exactly one invert().
 */
#include "shell/controls/nappi_window.h"

#include "platform/dc.h"

namespace taskora {
namespace {

WindowClass buttonClass() {
    WindowClass c = ClassNamed("NappiWindow");
    c.cursor = IDC_ARROW;
    // paint() covers the whole client area, so no background is needed under it.
    c.paintsBackground = false;
    c.focusOnClick = false;  // a click leaves the focus in the form's field
    return c;
}

constexpr Color kOutline = RGB(128, 128, 128);

}  // namespace

Color ButtonColour(int id) {
    switch (id) {
    case 11: case 13: case 102: return RGB(0, 255, 0);
    case 12: case 15: case 104: return RGB(255, 0, 255);
    case 14: case 103: return RGB(255, 0, 0);
    case 16: case 105: return RGB(0, 255, 255);
    case 17: case 106: return RGB(255, 255, 0);
    default: return kLightGrey;
    }
}

// A second mouse button pressed during a press gets false, so it does not flip the picture back.
bool ButtonPress::down() {
    m_captured = true;
    if (m_pressed) return false;
    m_pressed = true;
    return true;
}

// Reports only a crossing of the edge: after down(), inside values of true, false, false, true
// give false, true, false, true.
bool ButtonPress::move(bool inside) {
    if (!m_captured || inside == m_pressed) return false;
    m_pressed = inside;
    return true;
}

// False when the pointer was last seen outside: move() has already undone the inversion, and the
// click is dropped.
bool ButtonPress::up() {
    m_captured = false;
    if (!m_pressed) return false;
    m_pressed = false;
    return true;
}

NappiWindow::NappiWindow(int id, const std::string& firstLine, const std::string& secondLine)
    : Window(buttonClass()),
      m_id(id),
      m_first(firstLine.substr(0, kButtonLineLength)),
      m_second(secondLine.substr(0, kButtonLineLength)) {}

int NappiWindow::place(Window* parent, int x, int y, int width, int height) {
    return create(parent, "", x, y, width, height, SW_SHOW, 0, m_id);
}

void NappiWindow::paint(DeviceContext& dc, const Rect&) {
    const Rect client = GetClientRect(hwnd());
    dc.SelectPen(CreatePen(PS_SOLID, 1, kOutline));
    dc.SelectBrush(CreateSolidBrush(ButtonColour(m_id)));
    dc.Rectangle(client.left, client.top, client.right, client.bottom);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kBlack);
    const int lineHeight = dc.GetTextExtent(m_first + m_second).cy;
    // Centres the two lines as one block: 40 pixels of height and 16-pixel lines give a top of (40
    // - 32) / 2 = 4, and the second line starts at 20.
    const int top = (client.height() - 2 * lineHeight) / 2;
    dc.TextOut((client.width() - dc.GetTextExtent(m_first).cx) / 2, top, m_first);
    dc.TextOut((client.width() - dc.GetTextExtent(m_second).cx) / 2, top + lineHeight, m_second);
    if (m_press.pressed()) dc.InvertRect(client);  // a repaint during a press keeps it shown
}

void NappiWindow::invert() {
    if (auto dc = GetDC(hwnd())) dc->InvertRect(GetClientRect(hwnd()));
}

bool NappiWindow::onMouseDown(MouseButton button, Point, MouseKeys) {
    if (button == MouseButton::Middle) return false;
    SetCapture(hwnd());
    if (m_press.down()) invert();
    return true;
}

bool NappiWindow::onMouseMove(Point at, MouseKeys) {
    if (m_press.move(GetClientRect(hwnd()).contains(at))) invert();
    return true;
}

bool NappiWindow::onMouseUp(MouseButton button, Point, MouseKeys) {
    if (button == MouseButton::Middle || !m_press.captured()) return false;
    ReleaseCapture();
    if (!m_press.up()) return true;
    // The normal look returns before the parent is told, as the send lasts until the parent has
    // acted.
    invert();
    SendMessage(GetParent(hwnd()), kButtonClicked, static_cast<uintptr_t>(m_id));
    return true;
}

}  // namespace taskora
