/*
 * Paints a fixed status page, six nested frames around a heavy blue text on green, and opens it as
 * a maximised child of the frame. It keeps no state of its own; each paint works from the current
 * client size.
 */
#include "shell/ftp_window.h"

#include "platform/dc.h"

namespace taskora {

namespace {

WindowClass ftpClass() {
    WindowClass c;
    c.name = "FTPWindow";
    c.cursor = IDC_ARROW;
    c.icon = "ICON_9";
    c.background = RGB(0, 255, 0);
    return c;
}

}  // namespace

FtpWindow::FtpWindow() : Window(ftpClass()) {}

void FtpWindow::paint(DeviceContext& dc, const Rect&) {
    const Rect client = GetClientRect(hwnd());
    const int mode = dc.SetBkMode(TRANSPARENT);
    const Brush brush = dc.SelectBrush(StockBrush(NULL_BRUSH));
    Rect inner = client;
    // The frames step inwards by 10 pixels, and the last one, 60 from each edge, stays in inner to
    // bound the text.
    for (int inset = 10; inset <= 60; inset += 10) {
        inner = Rect{client.left + inset, client.top + inset, client.right - inset, client.bottom - inset};
        dc.Rectangle(inner.left, inner.top, inner.right, inner.bottom);
    }
    const Font font = dc.SelectFont(ArialFont(100, FW_HEAVY));
    const Color color = dc.SetTextColor(RGB(0, 0, 255));
    dc.DrawText("FTP-LINKKI RUNNING PEMAKO OY", inner, DT_WORDBREAK | DT_CENTER);
    dc.SetTextColor(color);
    dc.SelectFont(font);
    dc.SelectBrush(brush);
    dc.SetBkMode(mode);
}

FtpWindow* OpenFtpWindow(Window* frame) {
    auto* window = new FtpWindow();
    if (!window->create(frame, "", CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, SW_SHOWMAXIMIZED)) {
        // A window that could not be created is still owned here.
        delete window;
        return nullptr;
    }
    return window;
}

}  // namespace taskora
