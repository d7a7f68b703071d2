// Choosing a printer with the "PrinterSetup" dialog: one line per printer and port of the
// profile's [devices] ("HP LaserJet III on LPT1:"), then the system's printers the profile
// does not name; the printer given is preselected.
#pragma once

#include <string>
#include <vector>

#include "platform/printer.h"
#include "platform/window_handle.h"

namespace taskora {

// The printers the dialog offers, in its order.
std::vector<PrinterInfo> PrinterChoices();
// A printer's line: its name, " on " and its port.
std::string PrinterLine(const PrinterInfo& printer);

// Runs the dialog modally over owner. OK makes the chosen line printer (for the caller
// only; the profile is not changed) and yields 1; Cancel, or no printer to offer, yields 0
// and leaves printer as it was.
int ChoosePrinter(WindowHandle owner, PrinterInfo& printer);
// The same dialog offering these printers.
int ChoosePrinter(WindowHandle owner, PrinterInfo& printer, const std::vector<PrinterInfo>& choices);

}  // namespace taskora
