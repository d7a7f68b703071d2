/*
 * Keeps the program's one hook table, built with empty slots on first use.
 */
#include "shell/shell_hooks.h"

namespace taskora {

ShellHookTable& ShellHooks() {
    static ShellHookTable table;
    return table;
}

void PrintScreenFrom(WindowHandle window) {
    if (ShellHooks().printScreen) ShellHooks().printScreen(window);
}

}  // namespace taskora
