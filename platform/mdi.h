// The MDI frame: a top-level window whose client holds the program's other windows as
// MDI children, with the standard Window commands (tile, cascade, arrange icons, close
// all). Commands the frame does not answer go to the active child.
#pragma once

#include <vector>

#include "platform/window.h"

namespace taskora {

class MdiFrame : public Window {
public:
    explicit MdiFrame(WindowClass windowClass = {});

    // The Window commands: side by side, overlapping from the top left, minimised children
    // in a row along the bottom.
    void tileChildren();
    void cascadeChildren();
    void arrangeIcons();
    // Asks every child's canClose(); when all agree, destroys them all and returns true.
    bool closeChildren();

    // The child that has the focus (0: none); every child in the order they were made.
    WindowHandle activeChild() const;
    std::vector<WindowHandle> children() const;

    // Position of the top-level menu item that lists the children ("&Window"); -1 none.
    void setWindowMenuPosition(int position) { m_windowMenuPosition = position; }
    int windowMenuPosition() const { return m_windowMenuPosition; }

protected:
    // The frame's default for a command no handler took, as DefFrameProc's:
    // CM_TILECHILDREN, CM_CASCADECHILDREN, CM_ARRANGEICONS, CM_CLOSECHILDREN and CM_EXIT act
    // here, other commands go to the active child; the rest as Window::defaultHandle.
    long defaultHandle(const Message& message) override;

private:
    int m_windowMenuPosition = -1;
};

}  // namespace taskora
