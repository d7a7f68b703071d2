// A modal choice from a list of texts (the printer set-up's combo box of printers).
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

}  // namespace taskora
