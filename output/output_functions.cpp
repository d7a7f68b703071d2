/*
 * Connects the output part to the shell by calling the registration functions of several topics
 * and setting the remaining hooks directly.
 */
#include "output/output_functions.h"

#include "output/link/comm_window.h"
#include "output/link/modem_window.h"
#include "output/nc/nc_window.h"
#include "output/pictures/picture_hooks.h"
#include "output/print/phase_window.h"
#include "output/print/screen_print.h"
#include "output/survey/map_window.h"
#include "output/survey/survey_entries.h"
#include "shell/shell_hooks.h"

namespace taskora {

void RegisterOutputFunctions() {
    RegisterSurveyEntries();
    RegisterPictureHooks();
    ShellHooks().ncWindow = &OpenNcWindow;
    RegisterModemWindow();
    // The hook passes a window handle, but PrintScreen takes no argument here, so a lambda drops
    // it.
    ShellHooks().printScreen = [](WindowHandle) { PrintScreen(); };
    ShellHooks().phaseWindow = &OpenPhaseWindow;
    RegisterCommWindow();
    RegisterMapWindow();
}

}  // namespace taskora
