/*
 * Turns a page link into a window: the link's name finds a list definition, and the definition
 * supplies the title and the data name for a list or a query form. The windows are made by shell
 * hooks, and with the hook unset nothing opens.
 */
#include "output/print/page_links.h"

#include "core/app_context.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "platform/window.h"
#include "shell/dispatcher.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

// Climbs the parent chain to the last window that has no parent, so a page nested several levels
// deep still gives the outermost frame; a window without a parent yields itself.
WindowHandle frameOf(WindowHandle window) {
    WindowHandle frame = window;
    for (WindowHandle up = GetParent(frame); up != kNoWindow; up = GetParent(up)) frame = up;
    return frame;
}

void openList(WindowHandle owner, Node* definition) {
    Node* data = nullptr;
    // Without a "datatieto" key data stays null, and the hook is still called with it.
    if (const char* dataName = ValueIn(definition, "datatieto")) {
        if (App().CurrentRecord) data = EnsureMoleIn(App().CurrentRecord, dataName);
        else data = EnsureMole(&App().DefinitionRoot, dataName);
    }
    const char* title = ValueIn(definition, "listan otsikko");
    if (ShellHooks().listWindow)
        ShellHooks().listWindow(frameOf(owner), owner, title ? title : "", definition, data, false);
}

void openQuery(WindowHandle owner, Node* definition) {
    if (!App().CurrentRecord) {
        if (const char* dataName = ValueIn(definition, "datatieto")) EnsureMole(&App().DefinitionRoot, dataName);
    }
    const char* title = ValueIn(definition, "kyselyn otsikko");
    if (ShellHooks().queryWindow)
        ShellHooks().queryWindow(frameOf(owner), title ? title : "", definition, App().CurrentRecord);
}

}  // namespace

void OpenPageLink(WindowHandle owner, const PageLink& link) {
    Node* definition = FindListDefinition(link.name.c_str());
    if (!definition) return;
    if (link.kind == PageLink::kList) openList(owner, definition);
    else openQuery(owner, definition);
}

}  // namespace taskora
