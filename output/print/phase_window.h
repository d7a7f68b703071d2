// The project phase window "Vaihe": a work-phase drawing (for now the fixed example diagram
// of phase_diagram.h) with a highlighted row that the keyboard and the mouse move, the
// pop-up menu "LISTAMENU" under the right button, and F7. The row's number shows in the
// window's status line, the band between the lines at y = 30 and y = 60.
#pragma once

#include <memory>

#include "core/record_holds.h"
#include "output/print/phase_diagram.h"
#include "platform/scroller.h"
#include "platform/window.h"

namespace taskora {

struct Node;

class PhaseWindow : public Window {
public:
    explicit PhaseWindow(Node* data);

    void paint(DeviceContext& dc, const Rect& invalid) override;
    const PhaseRows& rows() const { return m_rows; }
    const std::string& statusText() const { return m_status; }
    Scroller* scroller() const { return m_scroller.get(); }
    Node* data() const { return m_data.get(); }

protected:
    void setupWindow() override;
    bool onSize(uintptr_t kind, Size client) override;
    bool onMouseMove(Point at, MouseKeys keys) override;
    bool onMouseDown(MouseButton button, Point at, MouseKeys keys) override;
    bool onDoubleClick(MouseButton button, Point at, MouseKeys keys) override;
    bool onKeyDown(uint32_t virtualKey) override;
    bool onHScroll(int code, int position, WindowHandle control) override;
    bool onVScroll(int code, int position, WindowHandle control) override;

private:
    void measureRows(DeviceContext& dc);
    void select(int row);
    void invertRow(DeviceContext& dc, int row);
    void drawStatus(DeviceContext& dc);

    HeldNode m_data;
    PhaseRows m_rows;
    Size m_client;
    std::string m_status;
    std::unique_ptr<Scroller> m_scroller;
};

// Opens the window captioned title as an MDI child of frame on data; its handle or kNoWindow.
WindowHandle OpenPhaseWindow(WindowHandle frame, const char* title, Node* data);

}  // namespace taskora
