/*
 * Opens the dialogs that let a user abandon a print run and gives access to their item texts by
 * handle. The aborted flag is written through a pointer, so it must outlive the dialog.
 */
#include "output/print/abort_dialog.h"

#include "platform/window.h"

namespace taskora {

WindowHandle OpenAbortingDialog(const char* templateName, WindowHandle owner, bool* aborted) {
    const DialogTemplate* t = FindDialogTemplate(templateName);
    if (!t) return kNoWindow;
    auto* d = new AbortingDialog(*t, aborted);
    if (d->open(owner) == 1) return d->hwnd();
    if (!d->hwnd()) delete d;  // never made, so the platform does not delete it
    return kNoWindow;
}

void SetDialogItemText(WindowHandle dialog, int item, const std::string& latin1Text) {
    // The cast yields null for a null pointer or a window that is no dialog, and the text is then
    // dropped.
    if (auto* d = dynamic_cast<DialogWindow*>(WindowFromHandle(dialog))) d->setItemText(item, latin1Text);
}

std::string DialogItemText(WindowHandle dialog, int item) {
    auto* d = dynamic_cast<DialogWindow*>(WindowFromHandle(dialog));
    return d ? d->itemText(item) : std::string();
}

}  // namespace taskora
