// The dialogs a print run shows while it prints ("AbortDialog", "Printing"): any command
// in them (the button, Escape) abandons the job. The flag belongs to the run, since the
// dialog object goes when the dialog is destroyed.
#pragma once

#include <string>

#include "platform/dialog.h"

namespace taskora {

class AbortingDialog : public DialogWindow {
public:
    AbortingDialog(const DialogTemplate& t, bool* aborted) : DialogWindow(t), m_aborted(aborted) {}
    bool onCommand(int) override {
        *m_aborted = true;
        DestroyWindow(hwnd());
        return true;
    }

private:
    bool* m_aborted;
};

// Opens the dialog of that template over owner without waiting; its handle, or kNoWindow
// when there is no such template or it could not be shown.
WindowHandle OpenAbortingDialog(const char* templateName, WindowHandle owner, bool* aborted);

// The dialog's item text, when the dialog is still there.
void SetDialogItemText(WindowHandle dialog, int item, const std::string& latin1Text);
std::string DialogItemText(WindowHandle dialog, int item);

}  // namespace taskora
