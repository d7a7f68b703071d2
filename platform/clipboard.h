// The clipboard and, where the window system has one (X11), the primary selection that the
// middle button pastes. Texts are Latin-1; characters beyond it come as '?'.
#pragma once

#include <string>

namespace taskora {

std::string GetClipboardText();
void SetClipboardText(const std::string& latin1Text);

// The text last selected anywhere on the desktop. A system without a selection (the
// offscreen platform, Wayland without the protocol) keeps one inside the program, so that
// the middle button pastes what was last set here.
std::string GetSelectionText();
void SetSelectionText(const std::string& latin1Text);

}  // namespace taskora
