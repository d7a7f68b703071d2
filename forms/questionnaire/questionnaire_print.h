// The questionnaire's screens on paper: one page per printed head, the screen with its
// sub-screen and confirmation, placed by the printer's own millimetres and its margins.
#pragma once

#include <string>
#include <vector>

#include "forms/questionnaire/questionnaire.h"
#include "forms/questionnaire/screen_layout.h"
#include "platform/printer.h"
#include "platform/window_handle.h"

namespace taskora {

class DeviceContext;

// The printer the window starts with: the profile's, else the system's first, else a PDF
// file "kysely.pdf" in the working directory.
PrinterInfo QuestionnairePrinter();
// The printers to choose from, and the choice (the set-up of F8 and command 102); OK makes
// the chosen one printer. 1 for OK.
std::vector<PrinterInfo> QuestionnairePrinters();
int ChooseQuestionnairePrinter(WindowHandle owner, PrinterInfo& printer);

// What a page of shown screens draws, with the page's scales.
std::vector<DrawStep> PageSteps(const Questionnaire::Shown& shown, const Scales& scales, const AreaTextWidth& width);
// The scales of a printer page's context.
Scales PageScales(DeviceContext& dc);

// Prints each shown head as a page of one job titled title. A job that cannot be started
// or sent says so in a "Print Error" box. 1 when printed.
int PrintScreens(WindowHandle owner, const PrinterInfo& printer, const std::string& title,
                 const std::vector<Questionnaire::Shown>& pages);

}  // namespace taskora
