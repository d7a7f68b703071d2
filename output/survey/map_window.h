// The survey map window ("Kartta"): the survey points drawn as markers joined by their
// lines, the info line of the point nearest the mouse, rubber-band and wheel zoom, the
// keys, and Ctrl+S to export the points shown as CSV or DXF. The logic is MapController's;
// the window replays it on its device contexts.
#pragma once

#include "output/survey/map_controller.h"
#include "platform/window.h"

namespace taskora {

class MapWindow : public Window {
public:
    MapWindow();

    const MapController& controller() const { return m_controller; }

    long handle(const Message& message) override;
    bool canClose() override;
    void paint(DeviceContext& dc, const Rect& invalid) override;

protected:
    bool onDestroy() override;
    bool onFocusGained() override;
    bool onFocusLost() override;
    bool onKeyDown(uint32_t virtualKey) override;
    bool onMouseDown(MouseButton button, Point at, MouseKeys keys) override;
    bool onMouseUp(MouseButton button, Point at, MouseKeys keys) override;
    bool onMouseMove(Point at, MouseKeys keys) override;
    bool onMouseWheel(int delta, Point at, MouseKeys keys) override;

private:
    void exportPoints();

    MapController m_controller;
};

// Opens the map in frame with that caption; its handle, 0 when it could not be made. The
// caller keeps the handle in AppContext MapWindowHandle; the window clears that field when
// it goes while the field still names it.
WindowHandle OpenMapWindow(WindowHandle frame, const char* title);

// Fills the shell's map window slot.
void RegisterMapWindow();

}  // namespace taskora
