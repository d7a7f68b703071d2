#include "output/output_functions.h"

#include "output/print/phase_window.h"
#include "output/print/screen_print.h"
#include "output/survey/survey_entries.h"
#include "shell/shell_hooks.h"

namespace taskora {

void RegisterOutputFunctions() {
    RegisterSurveyEntries();
    ShellHooks().printScreen = [](WindowHandle) { PrintScreen(); };
    ShellHooks().phaseWindow = &OpenPhaseWindow;
}

}  // namespace taskora
