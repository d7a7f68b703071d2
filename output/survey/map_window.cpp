/*
 * Connects a window's messages to a MapController and turns the controller's drawing calls into
 * calls on a device context. A paint draws on the context it is handed; the other messages that
 * draw borrow one through onCanvas for that single message. The view, the drag and the point index
 * live in the controller between messages, so no canvas outlives its call. The rest asks for an
 * export path, places a new map in its frame and enters the opener in the shell's slot.
 */
#include "output/survey/map_window.h"

#include <memory>
#include <string>

#include "core/app_context.h"
#include "output/survey/survey_points.h"
#include "platform/cursor.h"
#include "platform/dc.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

// The map's canvas on one device context of the window.
class DcMapCanvas : public MapCanvas {
public:
    // The context is held by reference, so the canvas must go before it does.
    DcMapCanvas(WindowHandle window, DeviceContext& dc) : m_window(window), m_dc(dc) {}

    Size clientSize() override {
        const Rect client = GetClientRect(m_window);
        return {client.width(), client.height()};
    }
    void drawPoints(const MapDrawing& drawing) override {
        m_dc.PolyDraw(drawing.points.data(), drawing.types.data(), int(drawing.size()));
    }
    void drawText(Point at, const char* text, Color color) override {
        const int mode = m_dc.SetBkMode(TRANSPARENT);
        const Color previous = m_dc.SetTextColor(color);
        m_dc.TextOut(at.x, at.y, text);
        m_dc.SetTextColor(previous);
        m_dc.SetBkMode(mode);
    }
    void eraseText(Point at, const char* text) override {
        const Size extent = m_dc.GetTextExtent(text);
        // The box is measured with the font selected now, so it covers the old text only while
        // drawText uses that same font.
        m_dc.FillRect({at.x, at.y, at.x + extent.cx, at.y + extent.cy}, StockBrush(WHITE_BRUSH));
    }
    void drawBand(const Rect& r) override {
        // The raster mode applies to the brush as well as the pen. Black is zero, so XOR leaves
        // the inside of the band as it was, while the white outline inverts what lies under it:
        // white turns black, and white again on the second drawing.
        const int rop = m_dc.SetROP2(R2_XORPEN);
        const Pen pen = m_dc.SelectPen(StockPen(WHITE_PEN));
        const Brush brush = m_dc.SelectBrush(StockBrush(BLACK_BRUSH));
        m_dc.Rectangle(r.left, r.top, r.right, r.bottom);
        m_dc.SelectBrush(brush);
        m_dc.SelectPen(pen);
        m_dc.SetROP2(rop);
    }
    // This must only mark the window for a later paint: the controller clears its painted flag
    // after calling it, which would undo the flag set by a paint run at once.
    void repaint() override { InvalidateRect(m_window, nullptr, true); }
    void discardMouseMessages() override { DiscardMouseMessages(m_window); }
    void close() override { CloseWindow(m_window); }
    void refitMap() override { NotifySurveyMap(); }

private:
    WindowHandle m_window;
    DeviceContext& m_dc;
};

// Runs step on a canvas of a context taken for it.
template <class Step>
void onCanvas(WindowHandle window, Step step) {
    // Without a context the step does not run at all, so a caller that needs a result must set a
    // default first. The context is released on return.
    std::unique_ptr<DeviceContext> dc = GetDC(window);
    if (!dc) return;
    DcMapCanvas canvas(window, *dc);
    step(canvas);
}

}  // namespace

// The controller gets the address of the list head, not its present value, so it follows a list
// that is replaced later.
MapWindow::MapWindow() : Window(ClassNamed("MapWindow")), m_controller(&App().SurveyPoints) {}

long MapWindow::handle(const Message& m) {
    if (m.message != kDataChangedMessage) return Window::handle(m);
    onCanvas(hwnd(), [this](MapCanvas& c) { m_controller.dataChanged(c); });
    return 0;
}

void MapWindow::paint(DeviceContext& dc, const Rect&) {
    HourglassCursor wait;
    DcMapCanvas canvas(hwnd(), dc);
    m_controller.paint(canvas);
}

bool MapWindow::canClose() {
    onCanvas(hwnd(), [this](MapCanvas& c) { m_controller.endDrag(c); });
    return true;
}

bool MapWindow::onDestroy() {
    // Only the map that goes clears the field; a later map keeps its name there.
    if (App().MapWindowHandle == hwnd()) App().MapWindowHandle = kNoWindow;
    return false;
}

bool MapWindow::onFocusGained() {
    onCanvas(hwnd(), [this](MapCanvas& c) { m_controller.endDrag(c); });
    return false;
}

// Taking the band off here also cancels the zoom: a button released afterwards finds no drag in
// mouseUp.
bool MapWindow::onFocusLost() {
    onCanvas(hwnd(), [this](MapCanvas& c) { m_controller.endDrag(c); });
    return false;
}

bool MapWindow::onKeyDown(uint32_t virtualKey) {
    if (virtualKey == 'S' && GetKeyState(VK_CONTROL) < 0) {
        // This key never reaches the controller's keyDown, which ends a drag for the others, so
        // the band is removed here before the dialog opens.
        onCanvas(hwnd(), [this](MapCanvas& c) { m_controller.endDrag(c); });
        exportPoints();
        return true;
    }
    bool acted = false;
    onCanvas(hwnd(), [&](MapCanvas& c) { acted = m_controller.keyDown(c, virtualKey); });
    return acted;
}

bool MapWindow::onMouseDown(MouseButton button, Point at, MouseKeys) {
    onCanvas(hwnd(), [&](MapCanvas& c) { m_controller.mouseDown(c, button, at); });
    return true;
}

bool MapWindow::onMouseUp(MouseButton button, Point at, MouseKeys) {
    onCanvas(hwnd(), [&](MapCanvas& c) { m_controller.mouseUp(c, button, at); });
    return true;
}

bool MapWindow::onMouseMove(Point at, MouseKeys keys) {
    onCanvas(hwnd(), [&](MapCanvas& c) { m_controller.mouseMove(c, at, keys); });
    return true;
}

bool MapWindow::onMouseWheel(int delta, Point at, MouseKeys) {
    onCanvas(hwnd(), [&](MapCanvas& c) { m_controller.wheel(c, delta, at); });
    return true;
}

// The ending of the chosen name decides the format, not the filter picked: "plot.DXF" gives a
// drawing, any other ending CSV.
void MapWindow::exportPoints() {
    FileDialogRequest request;
    request.caption = "Export the points shown";
    request.pattern = "*.csv";
    request.filters = {{"CSV Files (*.csv)", "*.csv"}, {"DXF Files (*.dxf)", "*.dxf"}, {"All Files (*.*)", "*.*"}};
    request.save = true;
    std::string chosen;
    if (OpenFileDialog(hwnd(), request, chosen) != 1) return;
    int written;
    {
        // The inner block ends the hourglass before a message box can appear.
        HourglassCursor wait;
        written = m_controller.exportShown(chosen.c_str());
    }
    if (written != 1)
        MessageBox(hwnd(), "The points could not be written to " + chosen, GetWindowText(hwnd()), MB_OK | MB_ICONEXCLAMATION);
}

WindowHandle OpenMapWindow(WindowHandle frame, const char* title) {
    auto* window = new MapWindow();
    // The lower right three fifths of the frame, beside the screen that opened it, so
    // that a plot has room from the start.
    const Rect area = GetClientRect(frame);
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
    if (area.width() > 0 && area.height() > 0) {
        // The size is what remains after the offset, so rounding leaves no gap: a 1001 by 600 area
        // gives x 400, y 180, width 601 and height 420. An area with no width or height keeps the
        // system defaults.
        x = area.width() * 2 / 5;
        y = area.height() * 3 / 10;
        width = area.width() - x;
        height = area.height() - y;
    }
    if (!window->create(WindowFromHandle(frame), title ? title : "Kartta", x, y, width, height)) {
        // The object is deleted here only when creation fails; otherwise the caller receives just
        // the handle.
        delete window;
        return kNoWindow;
    }
    return window->hwnd();
}

void RegisterMapWindow() { ShellHooks().mapWindow = &OpenMapWindow; }

}  // namespace taskora
