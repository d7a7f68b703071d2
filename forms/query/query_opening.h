// Opening query forms: from a list window (with the list to repaint and the disposition to
// close with the form), and through the shell's query hook, which the dispositions and the
// frame's commands call.
#pragma once

#include "forms/query/syotto_window.h"

namespace taskora {

// Opens the form titled request.title (the identity line appended in the application "vlmr")
// as an MDI child of frame, on request.record or, without one, for a new record of
// request.group. Nothing opens without a definition, or for a new record without a group.
// Yields the form, or null.
SyottoWindow* OpenSyottoWindow(WindowHandle frame, const QueryFormRequest& request);

// The shell's query hook: on record, or without one for a new record of the definition's
// "datatieto" group at the top of the tree (made there when missing).
WindowHandle OpenQueryWindow(WindowHandle frame, const char* title, Node* definition, Node* record);
// The same from a list window: a new record joins group, the list repaints once it has, and
// the disposition window opened with the form closes with it.
WindowHandle OpenListQueryWindow(WindowHandle frame, const char* title, Node* definition, Node* record, Node* group,
                                 WindowHandle list, WindowHandle disposition);

// Fills the shell's query hooks: queryWindow and listQueryWindow.
void RegisterQueryForms();

}  // namespace taskora
