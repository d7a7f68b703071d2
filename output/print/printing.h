// Printing a print page: the printer object (which printer, the set-up dialog
// "PrinterSetup") and the print run, with the abort dialog "AbortDialog" while the pages are
// drawn and the "Print Error" box when the job fails.
//
// The printers are the system's (CUPS) and PDF files. The profile still names them as
// WIN.INI did ([windows] device=name,driver,port and the [devices] section); the system's
// printers stand in where it names none, and a PDF file is always offered. The set-up
// dialog is the platform's (printer_setup.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/printer.h"
#include "platform/window_handle.h"

namespace taskora {

class DeviceContext;

// What a print run prints: the job's title and the drawing of its pages.
struct Printout {
    std::string title;  // Latin-1: the document name and what the boxes call the job
    int pageCount = 1;
    // Draws page number page (from 1) on dc, whose device is the page's printable area
    // (GetDeviceCaps HORZRES x VERTRES pixels at LOGPIXELSX / LOGPIXELSY).
    std::function<void(DeviceContext& dc, int page)> printPage;
};

// The spooler's failure codes.
constexpr int SP_ERROR = -1, SP_APPABORT = -2, SP_USERABORT = -3, SP_OUTOFDISK = -4, SP_OUTOFMEMORY = -5;

// "'title' not printed. reason." for a spooler code (an unknown code counts as SP_ERROR).
std::string PrintErrorText(const std::string& title, int code);

// The port of the PDF printer that is always offered: printing there asks for the file.
inline constexpr const char* kPdfFilePort = "FILE:";
PrinterInfo PdfFilePrinter();
// On the PDF file printer, asks for the file (a save dialog over parent) and makes it the
// printer's port. 1 when the printer can print now, 0 when the question was cancelled.
int ChoosePrintFile(WindowHandle parent, PrinterInfo& printer);

// The current printer: the profile's [windows] device=, else the system's default printer,
// else the first system printer; device empty when there is none at all.
PrinterInfo CurrentPrinter();
// The printers to choose from: the profile's [devices] (one per port), the system's printers
// the profile does not name, and last the PDF file printer.
std::vector<PrinterInfo> AvailablePrinters();

class Printer {
public:
    // On the current printer.
    Printer();
    explicit Printer(PrinterInfo printer) : m_printer(std::move(printer)) {}

    const PrinterInfo& printer() const { return m_printer; }
    void setPrinter(const PrinterInfo& printer) { m_printer = printer; }

    // The dialog "PrinterSetup" over parent: every available printer, the current one chosen.
    // OK makes the chosen one this object's printer (the profile stays as it is). Returns 1
    // for OK, 0 otherwise.
    int setup(WindowHandle parent);

    // Prints the printout: parent is disabled while "AbortDialog" shows the title, the
    // printer and its port; the pages are drawn and sent; the dialog's Cancel abandons the
    // job. On the PDF file printer the file is asked for first (cancelling there prints
    // nothing and shows nothing). A failure or a cancel is shown in the "Print Error" box.
    // Returns 1 when the job was printed, 0 otherwise.
    int print(WindowHandle parent, const Printout& printout);

private:
    PrinterInfo m_printer;
};

}  // namespace taskora
