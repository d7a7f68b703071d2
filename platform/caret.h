// The caret: one per program, owned by the window that created it, shown as a black bar
// at its position in that window.
#pragma once

#include "platform/geometry.h"
#include "platform/window_handle.h"

namespace taskora {

// Creates the caret for window (replacing any other), hidden.
void CreateCaret(WindowHandle window, int width, int height);
void DestroyCaret();
// Show and hide nest: a caret hidden twice needs showing twice.
void ShowCaret(WindowHandle window);
void HideCaret(WindowHandle window);
void SetCaretPos(int x, int y);
Point GetCaretPos();

struct CaretState {
    WindowHandle owner = kNoWindow;
    Rect rect;           // in the owner's client coordinates
    bool visible = false;
};
CaretState GetCaretState();

}  // namespace taskora
