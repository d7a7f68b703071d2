// The frame's text windows, opened by File -> New and File -> Open: the platform's text-file
// window, answering also the frame's File -> Print (101) and Printer setup (102), which the
// frame passes on to its active child.
#pragma once

#include <string>

#include "platform/text_window.h"

namespace taskora {

class FrameTextWindow : public TextFileWindow {
protected:
    bool onCommand(int id) override;
};

// Opens a text window titled title as an MDI child of frame, on file (a native path as the
// file dialog gives it; null: a new, empty text). A file that exists but cannot be read is
// reported in a box and opens nothing. The window, or kNoWindow.
WindowHandle OpenTextWindow(WindowHandle frame, const std::string& title, const char* file);

}  // namespace taskora
