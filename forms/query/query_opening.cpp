/*
 * Turns a request for a query form into an open window. The two hook functions each fill a
 * QueryFormRequest and pass it to OpenSyottoWindow, which checks it, constructs the form and then
 * creates its window. A failure at any of these steps comes back as null, which the hooks hand on
 * as kNoWindow.
 */
#include "forms/query/query_opening.h"

#include "core/app_context.h"
#include "core/node.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "forms/lists/list_definition.h"
#include "forms/query/query_fields.h"
#include "platform/bitmap.h"
#include "platform/dc.h"
#include "platform/system.h"
#include "shell/environ_names.h"
#include "shell/settings.h"
#include "shell/shell_hooks.h"

namespace taskora {
namespace {

// The form's font is the one every device context starts with.
int measureLineHeight() {
    Bitmap scratch(1, 1);
    auto dc = CreateMemoryDC(scratch);
    // Without a device context there are no metrics to read; 18 then keeps the layout working.
    return dc ? FormLineHeight(dc->GetTextMetrics()) : 18;
}

}  // namespace

SyottoWindow* OpenSyottoWindow(WindowHandle frame, const QueryFormRequest& request) {
    if (!request.definition || (!request.record && !request.group)) return nullptr;
    QueryFormRequest opened = request;
    // The caption is composed on a copy, so the caller's request keeps its plain title.
    opened.title = ListCaption(request.title, GetSettingByNumber(kSettingClassName), App().CaptionSuffix);
    auto* form = new SyottoWindow(opened, FormFieldsOf(request.definition), measureLineHeight());
    if (!form->record()) {  // memory ran out for the new record
        delete form;
        return nullptr;
    }
    // The constructor has already laid the fields out, so the size is known before any window
    // exists.
    const Size size = form->layout().window;
    const Point at =
        FormPlace(size, {GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)});
    if (!form->create(WindowFromHandle(frame), opened.title, at.x, at.y, size.cx, size.cy)) {
        delete form;
        return nullptr;
    }
    return form;
}

WindowHandle OpenQueryWindow(WindowHandle frame, const char* title, Node* definition, Node* record) {
    QueryFormRequest request;
    request.title = title ? title : "";
    request.definition = definition;
    request.record = record;
    // A definition without the key leaves group null, and OpenSyottoWindow then refuses the
    // request.
    if (!record) {
        const char* dataName = ValueIn(definition, "datatieto");
        if (dataName) request.group = EnsureMole(&App().DefinitionRoot, dataName);
    }
    SyottoWindow* form = OpenSyottoWindow(frame, request);
    return form ? form->hwnd() : kNoWindow;
}

WindowHandle OpenListQueryWindow(WindowHandle frame, const char* title, Node* definition, Node* record, Node* group,
                                 WindowHandle list, WindowHandle disposition) {
    QueryFormRequest request;
    request.title = title ? title : "";
    request.definition = definition;
    request.record = record;
    request.group = group;
    request.list = list;
    request.disposition = disposition;
    SyottoWindow* form = OpenSyottoWindow(frame, request);
    return form ? form->hwnd() : kNoWindow;
}

void RegisterQueryForms() {
    ShellHooks().queryWindow = &OpenQueryWindow;
    ShellHooks().listQueryWindow = &OpenListQueryWindow;
}

}  // namespace taskora
