// The hole map of the NC program ("NC-ohjelma"): the origin mark and a diamond at every
// block's X and Y, in mode 1 with the y axis up or in mode 4 with it down, zoomed with
// rubber bands as the point map is, and an info line with the mouse's position and the
// plate size. The arithmetic is nc_view's; the window replays it.
#pragma once

#include "output/nc/nc_view.h"
#include "platform/window.h"

namespace taskora {

class NcWindow : public Window {
public:
    // mode 1: y axis up; 4: down (any other value is taken as 1).
    explicit NcWindow(int mode);

    long handle(const Message& message) override;
    void setupWindow() override;
    bool canClose() override;
    void paint(DeviceContext& dc, const Rect& invalid) override;

    const NcView& view() const { return m_view; }

protected:
    bool onKeyDown(uint32_t virtualKey) override;
    bool onMouseDown(MouseButton button, Point at, MouseKeys keys) override;
    bool onMouseMove(Point at, MouseKeys keys) override;
    bool onMouseUp(MouseButton button, Point at, MouseKeys keys) override;
    bool onFocusLost() override;
    bool onDestroy() override;

private:
    void refit();
    void drawBand();
    void endDrag();
    void showInfo(Point at);
    int clientHeight() const;

    NcView m_view;
    MouseButton m_dragButton = MouseButton::Left;
};

// Opens the window as an MDI child of frame (top-level when frame is no window); the
// handle, or kNoWindow when it could not be made. The shell's ncWindow hook.
WindowHandle OpenNcWindow(WindowHandle frame, const char* title, int mode);

}  // namespace taskora
