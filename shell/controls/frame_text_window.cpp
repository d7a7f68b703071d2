/*
 * Gives the frame's printing commands to the text window, leaves the others to the platform's
 * handler, and opens such windows as MDI children of the frame.
 */
#include "shell/controls/frame_text_window.h"

#include "core/native_path.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "shell/frame_menu.h"

namespace taskora {

bool FrameTextWindow::onCommand(int id) {
    switch (id) {
    case kCmdPrintChild:
        if (!print()) MessageBeep(0);  // no printer to print on
        return true;
    case kCmdPrinterSetup: setupPrinter(); return true;
    default: return TextFileWindow::onCommand(id);
    }
}

WindowHandle OpenTextWindow(WindowHandle frame, const std::string& title, const char* file) {
    auto* window = new FrameTextWindow;
    if (!window->create(WindowFromHandle(frame), title)) {
        delete window;
        return kNoWindow;
    }
    const WindowHandle h = window->hwnd();
    if (file && window->open(file) < 0) {
        // The empty window goes before the box opens, since the box waits for the user; the box
        // belongs to the frame for that reason.
        DestroyWindow(h);
        MessageBox(frame, "Tiedostoa ei voi lukea:\n" + LatinPath(file), title, MB_OK | MB_ICONSTOP);
        return kNoWindow;
    }
    return h;
}

}  // namespace taskora
