// Modal questions: a choice from a list of texts (the printer set-up's combo box of
// printers) and one line of text (the text window's search).
#pragma once

#include <string>
#include <vector>

#include "platform/window_handle.h"

namespace taskora {

// Shows items (Latin-1) with chosen preselected; on OK stores the picked position in
// chosen and returns 1, on cancel returns 0 and leaves chosen alone. Headless runs without
// a scripted answer cancel.
int ChooseFromList(WindowHandle owner, const std::string& caption, const std::string& label,
                   const std::vector<std::string>& items, int& chosen);

// Asks for one line of text, text being the proposal; on OK stores the answer in text and
// returns 1, on cancel returns 0 and leaves text alone. Headless runs without a scripted
// answer cancel.
int AskText(WindowHandle owner, const std::string& caption, const std::string& label, std::string& text);

}  // namespace taskora
