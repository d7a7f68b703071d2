#include "output/output_functions.h"

#include "output/link/comm_window.h"
#include "output/link/modem_window.h"
#include "output/nc/nc_window.h"
#include "output/pictures/picture_hooks.h"
#include "output/print/phase_window.h"
#include "output/print/print_page_hooks.h"
#include "output/print/printing.h"
#include "output/print/screen_print.h"
#include "output/survey/map_window.h"
#include "output/survey/survey_entries.h"
#include "shell/shell_hooks.h"

namespace taskora {

void RegisterOutputFunctions() {
    RegisterSurveyEntries();
    RegisterPictureHooks();
    RegisterPrintPageHooks();
    ShellHooks().ncWindow = &OpenNcWindow;
    RegisterModemWindow();
    ShellHooks().printScreen = [](WindowHandle) { PrintScreen(); };
    ShellHooks().phaseWindow = &OpenPhaseWindow;
    ShellHooks().printerSetup = [](WindowHandle parent, PrinterInfo& printer) {
        Printer p = printer.device.empty() ? Printer() : Printer(printer);
        if (!p.setup(parent)) return 0;
        printer = p.printer();
        return 1;
    };
    ShellHooks().printPages = [](WindowHandle parent, const PrinterInfo& printer, const std::string& title, int pageCount,
                                 const std::function<void(DeviceContext&, int)>& drawPage) {
        Printout printout;
        printout.title = title;
        printout.pageCount = pageCount;
        printout.printPage = drawPage;
        Printer p = printer.device.empty() ? Printer() : Printer(printer);
        return p.print(parent, printout);
    };
    RegisterCommWindow();
    RegisterMapWindow();
}

}  // namespace taskora
