#include "shell/shell_hooks.h"

namespace taskora {

ShellHookTable& ShellHooks() {
    static ShellHookTable table;
    return table;
}

}  // namespace taskora
