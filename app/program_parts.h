// The composition root: every part of the program fills the shell's hooks and enters its
// built-in functions here, once, before anything runs. The shell itself includes none of
// them.
#pragma once

#include "forms/forms_functions.h"
#include "messaging/messaging_functions.h"
#include "output/output_functions.h"
#include "shell/installer/install_window.h"
#include "shell/shell_functions.h"

namespace taskora {

inline void RegisterProgramParts() {
    RegisterShellFunctions();
    RegisterInstaller();
    RegisterFormsFunctions();
    RegisterOutputFunctions();
    RegisterMessagingFunctions();
}

}  // namespace taskora
