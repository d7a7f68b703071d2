/*
 * Carries out the terminal's drawing calls on a real window. beginText takes the device context
 * that drawChar and scrollUp need, and endText gives it back before the caret is shown again;
 * without it those two do nothing. The focus calls create and destroy the caret independently of
 * any write.
 */
#include "output/link/window_text_sink.h"

#include <string>

#include "platform/caret.h"
#include "platform/dc.h"
#include "platform/window.h"

namespace taskora {

namespace {

// The caret of a focused serial window: 1 pixel wide, 14 high, at the pen.
constexpr int kTerminalCaretWidth = 1;
constexpr int kTerminalCaretHeight = 14;

}  // namespace

// Only a reference is kept, so the window must outlive the sink.
WindowTextSink::WindowTextSink(const Window& window) : m_window(window) {}

// Defined here because the unique_ptr needs the complete DeviceContext, which the header only
// forward declares.
WindowTextSink::~WindowTextSink() = default;

bool WindowTextSink::focused() const { return hwnd() != kNoWindow && GetFocus() == hwnd(); }

void WindowTextSink::beginText() {
    m_dc = GetDC(hwnd());
    // Remembered rather than asked again in endText, so that ShowCaret is paired with this
    // HideCaret even if the focus changes during the write.
    m_caretHidden = focused();
    if (m_caretHidden) HideCaret(hwnd());
}

void WindowTextSink::endText(const TerminalPen& pen) {
    m_dc.reset();
    if (!m_caretHidden) return;
    m_caretHidden = false;
    SetCaretPos(pen.x, pen.y);
    ShowCaret(hwnd());
}

void WindowTextSink::measure(unsigned char c, int* width, int* height) {
    std::unique_ptr<DeviceContext> own;
    DeviceContext* dc = m_dc.get();
    // Outside a write a context is borrowed for this one measurement; if none can be had, 8 x 16
    // is assumed.
    if (!dc) {
        own = GetDC(hwnd());
        dc = own.get();
    }
    const Size size = dc ? dc->GetTextExtent(std::string(1, char(c))) : Size{8, 16};
    *width = size.cx;
    *height = size.cy > 0 ? size.cy : 16;  // a zero height would never move the pen down
}

int WindowTextSink::clientHeight() { return GetClientRect(hwnd()).bottom; }

void WindowTextSink::drawChar(int x, int y, unsigned char c) {
    if (m_dc) m_dc->TextOut(x, y, std::string(1, char(c)));
}

void WindowTextSink::scrollUp(int height) {
    if (!m_dc) return;
    const Rect client = GetClientRect(hwnd());
    m_dc->ScrollDC(0, -height, &client);
    const Pen pen = m_dc->SelectPen(StockPen(WHITE_PEN));
    const Brush brush = m_dc->SelectBrush(StockBrush(WHITE_BRUSH));
    // With a client 300 high and a height of 16, this whitens rows 284 to 300.
    m_dc->FillRect({client.left, client.bottom - height, client.right, client.bottom}, StockBrush(WHITE_BRUSH));
    m_dc->SelectBrush(brush);
    m_dc->SelectPen(pen);
}

void WindowTextSink::moveCaret(int x, int y) {
    if (focused()) SetCaretPos(x, y);
}

void WindowTextSink::blank() { InvalidateRect(hwnd(), nullptr, true); }

void WindowTextSink::focusGained(const TerminalPen& pen) {
    CreateCaret(hwnd(), kTerminalCaretWidth, kTerminalCaretHeight);
    SetCaretPos(pen.x, pen.y);
    // A newly created caret is hidden until shown.
    ShowCaret(hwnd());
}

void WindowTextSink::focusLost() {
    HideCaret(hwnd());
    DestroyCaret();
}

}  // namespace taskora
