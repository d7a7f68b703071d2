// Scroll bars: the bars of a window made with WS_HSCROLL / WS_VSCROLL (SB_HORZ, SB_VERT)
// and scroll-bar controls (SB_CTL on the control's handle). Moving a bar sends WM_HSCROLL /
// WM_VSCROLL to the window (a control: to its parent) with the SB_* code in the low word of
// wParam, the thumb position in the high word and, from a control, its handle in lParam.
#pragma once

#include "platform/window.h"

namespace taskora {

int SetScrollRange(WindowHandle window, int bar, int minimum, int maximum, bool redraw = true);
void GetScrollRange(WindowHandle window, int bar, int* minimum, int* maximum);
// Returns the previous position; the position is kept within the range.
int SetScrollPos(WindowHandle window, int bar, int position, bool redraw = true);
int GetScrollPos(WindowHandle window, int bar);
void ShowScrollBar(WindowHandle window, int bar, bool show);

// A scroll-bar control.
class ScrollBarControl : public Window {
public:
    explicit ScrollBarControl(bool horizontal);
    bool horizontal() const { return m_horizontal; }

private:
    bool m_horizontal;
};

}  // namespace taskora
