/*
 * Opens list windows and query forms, going from a list's name to its definition and from there to
 * the group that holds the records. OpenList and OpenChooserList both pass through openByName,
 * which finds or makes the group and leaves the check of it to OpenListWindow. A step that fails
 * yields kNoWindow.
 */
#include "forms/lists/list_opening.h"

#include "core/app_context.h"
#include "core/message_catalogue.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/lists/lista_window.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "shell/dispatcher.h"
#include "shell/environ_names.h"
#include "shell/settings.h"
#include "shell/shell_hooks.h"

namespace taskora {
namespace {

constexpr int kUnknownDataMessage = 1026;

void reportUnknownData(WindowHandle frame, const char* dataName) {
    const std::string text = FormatMessageText(kUnknownDataMessage, {dataName ? dataName : ""});
    MessageBox(frame, text, "Hetkinen !", MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

WindowHandle OpenListWindow(WindowHandle frame, WindowHandle owner, const char* title, Node* definition,
                            Node* group, bool choosing) {
    if (!definition) return kNoWindow;
    if (!NodeAs<Mole>(group)) {
        reportUnknownData(frame, ValueIn(definition, "datatieto"));
        return kNoWindow;
    }
    // The columns that decide the window's place come from the constructed object, so it is built
    // before its position is known. It is deleted here when create fails; otherwise only its
    // handle is passed on.
    auto* window = new ListaWindow(definition, group, choosing, owner);
    const Rect place = ListWindowPlace(window->columns(), GetSystemMetrics(SM_CYFULLSCREEN));
    const std::string caption =
        ListCaption(title ? title : "", GetSettingByNumber(kSettingClassName), App().CaptionSuffix);
    if (!window->create(WindowFromHandle(frame), caption, place.left, place.top, place.width(), place.height())) {
        delete window;
        return kNoWindow;
    }
    return window->hwnd();
}

Node* FindOrMakeGroup(const char* name, Node* context) {
    if (!name) return nullptr;
    if (!context) return EnsureMole(&App().DefinitionRoot, name);
    // Groups are made only under an Atom here, so another kind of context yields null rather than
    // a group at the top.
    Atom* record = NodeAs<Atom>(context);
    if (!record) return nullptr;
    if (Mole* found = FindMoleIn(Intern(name), record)) return found;
    Mole* made = NewMole(name);
    if (made) AppendToList(&record->children, made);
    return made;
}

namespace {

WindowHandle openByName(WindowHandle frame, const char* name, WindowHandle owner, bool choosing) {
    Node* definition = FindListDefinition(name);
    if (!definition) return kNoWindow;
    // A chooser ignores the current record, so its group is sought at the top. A null group still
    // goes on to OpenListWindow, which reports the data name to the user.
    Node* context = choosing ? nullptr : App().CurrentRecord;
    Node* group = FindOrMakeGroup(ValueIn(definition, "datatieto"), context);
    return OpenListWindow(frame, owner, ValueIn(definition, "listan otsikko"), definition, group, choosing);
}

}  // namespace

WindowHandle OpenList(WindowHandle frame, const char* name) { return openByName(frame, name, kNoWindow, false); }

WindowHandle OpenChooserList(WindowHandle frame, const char* name, WindowHandle owner) {
    return openByName(frame, name, owner, true);
}

WindowHandle OpenQueryForm(WindowHandle frame, const char* name) {
    Node* definition = FindListDefinition(name);
    if (!definition || !ShellHooks().queryWindow) return kNoWindow;
    const char* title = ValueIn(definition, "kyselyn otsikko");
    // Called for its effect: without a current record the group at the top has to exist. The hook
    // is tested earlier, so no group is made when there is no form to open.
    if (!App().CurrentRecord && !FindOrMakeGroup(ValueIn(definition, "datatieto"), nullptr)) return kNoWindow;
    return ShellHooks().queryWindow(frame, title ? title : "", definition, App().CurrentRecord);
}

}  // namespace taskora
