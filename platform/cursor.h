// The mouse cursor: the hourglass shown over a long action, as a scope that puts the
// previous cursor back.
#pragma once

#include <string>

#include "platform/window_handle.h"

namespace taskora {

class HourglassCursor {
public:
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

// Changes the cursor shown over the window's client area (IDC_* or a cursor resource such
// as "CURSOR_1"); the class cursor until then. 1 done, 0 not a window.
int SetWindowCursor(WindowHandle window, const std::string& cursorName);

// How many hourglass scopes are open (0: the windows' own cursors show).
int HourglassDepth();

}  // namespace taskora
