// Printers: the system's printers (CUPS) and PDF files. The current printer comes from the
// profile as on Windows ([windows] device=name,driver,port); a print job gives a device
// context per page whose capabilities are the printer's (DT_RASPRINTER, its resolution).
// A printer whose driver is "PDF" (or whose port ends in ".pdf") writes a PDF file at the
// port's path.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace taskora {

class DeviceContext;

struct PrinterInfo {
    std::string device;  // the name the user sees; empty: no printer
    std::string driver;
    std::string port;
    bool isPdf() const;
};

// "HP LaserJet III,HPPCL5A,LPT1:" as the profile writes it; blanks around the parts go.
PrinterInfo ParsePrinterEntry(const std::string& value);
// The profile's current printer ([windows] device=); device empty when none is set.
PrinterInfo DefaultPrinter();
// The printers of the profile's [devices] section (name=driver,port1,port2 ...), one per port.
std::vector<PrinterInfo> ProfilePrinters();
// The printers the system offers (names as driver "CUPS", port the queue).
std::vector<PrinterInfo> SystemPrinters();
// The system's default printer; device empty when it has none.
PrinterInfo SystemDefaultPrinter();

class PrintJob {
public:
    // Starts the document docName on the printer; null when the printer cannot be opened.
    static std::unique_ptr<PrintJob> Start(const PrinterInfo& printer, const std::string& docName);
    virtual ~PrintJob();

    // The context of the page being drawn; it starts blank (white).
    virtual DeviceContext& dc() = 0;
    // Sends the page and starts the next one. 1 ok, a negative spooler code on failure.
    virtual int EndPage() = 0;
    // Sends the last page and closes the document. 1 ok, negative on failure.
    virtual int EndDoc() = 0;
    // Abandons the document; nothing more is printed.
    virtual void AbortDoc() = 0;
    virtual int pagesSent() const = 0;
};

}  // namespace taskora
