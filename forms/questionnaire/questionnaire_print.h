// The questionnaire's screens on paper: a page per printed head, the screen with its
// sub-screen and confirmation, placed by the printer's own millimetres and its margins.
// The printer and its print run are the printing part's, reached through the shell.
#pragma once

#include <string>
#include <vector>

#include "forms/questionnaire/questionnaire.h"
#include "forms/questionnaire/screen_layout.h"
#include "platform/printer.h"
#include "platform/window_handle.h"

namespace taskora {

class DeviceContext;

// What a page of shown screens draws, with the page's scales.
std::vector<DrawStep> PageSteps(const Questionnaire::Shown& shown, const Scales& scales, const AreaTextWidth& width);
// The scales of a printer page's context.
Scales PageScales(DeviceContext& dc);

// Prints the shown heads as the pages of one job titled title on printer (empty: the
// current one). 1 when printed; 0 also when no printing is there.
int PrintScreens(WindowHandle owner, const PrinterInfo& printer, const std::string& title,
                 const std::vector<Questionnaire::Shown>& pages);

}  // namespace taskora
