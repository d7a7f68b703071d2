// The file-open dialog. The request speaks the program's Latin-1 (directory, pattern and
// filters as definition files write them: "viesti\*."); the answer is the chosen file's
// native path, to be opened as it stands (OpenNativeFile), never mapped.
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

// Shows the dialog; on OK stores the chosen file's native path (UTF-8) in chosen and
// returns 1, on cancel returns 0 and leaves chosen alone. Headless runs without a scripted
// answer cancel.
int OpenFileDialog(WindowHandle owner, const FileDialogRequest& request, std::string& chosen);

}  // namespace taskora
