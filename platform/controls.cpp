/*
 * Halves the room left on each axis, so a 300-wide pop-up on a 1024-wide screen starts at x 362,
 * and sets the focus only after creation succeeded.
 */
#include "platform/controls.h"

#include "platform/system.h"

namespace taskora {

int CreateCentredPopup(Window& window, const std::string& title, int width, int height) {
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    if (!window.create(nullptr, title, x, y, width, height, SW_SHOW, WS_POPUP)) return 0;
    SetFocus(window.hwnd());
    return 1;
}

}  // namespace taskora
