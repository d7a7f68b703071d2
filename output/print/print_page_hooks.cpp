/*
 * Connects the shell to the print page window through a function pointer; openPage leaves the
 * window's show argument at its default.
 */
#include "output/print/print_page_hooks.h"

#include "output/print/tuloste_window.h"
#include "shell/shell_hooks.h"

namespace taskora {

namespace {

WindowHandle openPage(WindowHandle frame, const char* title, const char* page, Node* data, Node* second) {
    return OpenTulosteWindow(frame, title, page, data, second);
}

}  // namespace

void RegisterPrintPageHooks() { ShellHooks().printPageWindow = &openPage; }

}  // namespace taskora
