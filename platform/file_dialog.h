// The file-open dialog. Paths come and go as the program's Latin-1 texts; the dialog
// starts in a directory with an initial name pattern ("*.*", "viesti\*.") and filters.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/window_handle.h"

namespace taskora {

struct FileDialogRequest {
    std::string caption = "Open";
    std::string pattern = "*.*";   // the initial name, as the program writes it
    std::string directory;         // empty: the working directory
    std::vector<std::pair<std::string, std::string>> filters;  // (description, pattern)
    bool save = false;             // a save dialog (the file need not exist)
};

// Shows the dialog; on OK stores the chosen file's native path (in Latin-1) in chosen and
// returns 1, on cancel returns 0 and leaves chosen alone. Headless runs without a scripted
// answer cancel.
int OpenFileDialog(WindowHandle owner, const FileDialogRequest& request, std::string& chosen);

}  // namespace taskora
