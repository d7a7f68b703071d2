// Waiting for a window that is not a dialog: what a caller does that cannot go on before
// the user has answered a window of the program's own (the user-name form that holds the
// frame's set-up). The other windows stay as they are; the caller keeps them from acting.
#pragma once

#include <functional>

#include "platform/window_handle.h"

namespace taskora {

// Runs a nested message loop until window is gone (at once when it is not a window). Tests
// act in it through test::ScriptDialog, as in a modal dialog; headless with no script acting,
// answerUnattended runs (it may close the window) and the window is destroyed, so that
// nothing waits for a user who is not there.
void WaitForWindowToClose(WindowHandle window, const std::function<void()>& answerUnattended = {});

}  // namespace taskora
