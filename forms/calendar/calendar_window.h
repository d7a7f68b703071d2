// The calendar window "Kalenteri": twelve months as wall-calendar grids with week numbers,
// driven by the pop-up menu "DATEMENU" under the right mouse button. The logic is in
// calendar_layout.h; the window paints its cells and passes the menu's commands on.
#pragma once

#include <memory>
#include <string>

#include "core/window_handle.h"
#include "forms/calendar/calendar_layout.h"
#include "platform/scroller.h"
#include "platform/window.h"

namespace taskora {

struct Node;

class CalendarWindow : public Window {
public:
    CalendarWindow();

    void paint(DeviceContext& dc, const Rect& invalid) override;
    const CalendarState& state() const { return m_state; }
    Scroller* scroller() const { return m_scroller.get(); }

protected:
    void setupWindow() override;
    bool onCommand(int id) override;
    bool onMouseDown(MouseButton button, Point at, MouseKeys keys) override;
    bool onKeyDown(uint32_t virtualKey) override;
    bool onHScroll(int code, int position, WindowHandle control) override;
    bool onVScroll(int code, int position, WindowHandle control) override;
    bool onSize(uintptr_t kind, Size client) override;

private:
    CalendarState m_state;
    std::unique_ptr<Scroller> m_scroller;
};

// Opens the calendar as an MDI child of frame, on the present date in the month mode; its
// handle, or kNoWindow. (The data it is opened on is not used.)
WindowHandle OpenCalendar(WindowHandle frame, const char* title, Node* root);

}  // namespace taskora
