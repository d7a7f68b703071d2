// Opening list windows and query forms: on a definition block and its group (the shell's
// listWindow hook, which the dispositions and the frame call), and by a list's name with
// the context record rule (print pages, forms).
#pragma once

#include "platform/window_handle.h"

namespace taskora {

struct Node;

// A list window titled title (the current record's identity appended in the application
// "vlmr") on definition's list of group's records, as an MDI child of frame. choosing: the
// chosen record goes to owner with WM_USER+6. Without a group, message 1026 names the data
// and nothing opens. Yields the window or kNoWindow.
WindowHandle OpenListWindow(WindowHandle frame, WindowHandle owner, const char* title, Node* definition,
                            Node* group, bool choosing);

// The data group of that name: among the children of context when there is one (made as its
// last child when missing), else among the Moles of DefinitionRoot (made at its head). Null
// when it could not be made.
Node* FindOrMakeGroup(const char* name, Node* context);

// The list of that name: nothing when no definition has it; its group in CurrentRecord when
// there is one, else at the top.
WindowHandle OpenList(WindowHandle frame, const char* name);
// The same as a chooser for owner, the group always at the top.
WindowHandle OpenChooserList(WindowHandle frame, const char* name, WindowHandle owner);
// The query form of the list of that name: on CurrentRecord, or (without one) for a new
// record of the group at the top, which is made when missing.
WindowHandle OpenQueryForm(WindowHandle frame, const char* name);

}  // namespace taskora
