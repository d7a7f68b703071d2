// What the lines of a print page open when clicked: a data list or a query form, for the
// current record, as MDI children of the page's frame.
#pragma once

#include "output/print/page_render.h"
#include "platform/window_handle.h"

namespace taskora {

// Opens what link names: the list definition's list on its data (in CurrentRecord when there
// is one, else at the top of the tree), or its query form on CurrentRecord. owner (the page
// window) receives a list's choices. Nothing happens for a name no list definition has.
void OpenPageLink(WindowHandle owner, const PageLink& link);

}  // namespace taskora
