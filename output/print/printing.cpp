/*
 * Runs a print job from the choice of printer to the box that reports a failure. Printer::print
 * settles the PDF file name, opens the abort dialog and lets runJob draw the pages while a flag
 * shared with that dialog tells whether to go on. The outcome travels as one int: a negative value
 * is a spooler code that PrintErrorText turns into a sentence, and anything else counts as
 * printed.
 */
#include "output/print/printing.h"

#include <memory>

#include "core/message_catalogue.h"
#include "core/native_path.h"
#include "output/print/abort_dialog.h"
#include "platform/application.h"
#include "platform/dc.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/printer_setup.h"
#include "platform/resources.h"
#include "platform/window.h"

namespace taskora {

namespace {

constexpr int kNotPrintedText = 32513, kFirstReasonText = 32514, kErrorCaption = 32519;
constexpr int kTitleItem = 101, kPrinterItem = 102, kPortItem = 103;

// Fills an item whose template text is a format ("on the %s Printer") with value.
void fillItem(WindowHandle dialog, int id, const std::string& value) {
    std::string text;
    if (FormatInto(DialogItemText(dialog, id).c_str(), {value}, text)) SetDialogItemText(dialog, id, text);
}

// Draws and sends every page; the abort dialog is served between the pages. A spooler
// code on failure, SP_APPABORT when the user cancelled, 1 when the document was ended.
int runJob(PrintJob& job, const Printout& printout, const bool& aborted) {
    const int pages = printout.pageCount < 1 ? 1 : printout.pageCount;
    for (int page = 1; page <= pages; ++page) {
        // Messages are pumped before and after drawing because aborted is the dialog's own flag:
        // it can change only while its messages are being handled.
        ProcessPendingMessages();
        if (aborted) break;
        if (printout.printPage) printout.printPage(job.dc(), page);
        ProcessPendingMessages();
        if (aborted) break;
        // EndPage only separates pages; the last one is left to EndDoc. With 3 pages it runs after
        // pages 1 and 2.
        if (page < pages) {
            const int sent = job.EndPage();
            if (sent < 0) {
                job.AbortDoc();
                return sent;
            }
        }
    }
    if (aborted) {
        job.AbortDoc();
        return SP_APPABORT;
    }
    return job.EndDoc();
}

}  // namespace

int ChoosePrintFile(WindowHandle parent, PrinterInfo& printer) {
    // Any other printer, and a PDF printer whose port already names a file, passes without a
    // question.
    if (!printer.isPdf() || printer.port != kPdfFilePort) return 1;
    FileDialogRequest request;
    request.caption = "Print To File";
    request.pattern = "*.pdf";
    request.filters = {{"PDF Files (*.pdf)", "*.pdf"}, {"All Files (*.*)", "*.*"}};
    request.save = true;
    std::string chosen;
    if (OpenFileDialog(parent, request, chosen) != 1) return 0;
    printer.port = LatinPath(chosen);
    return 1;
}

std::string PrintErrorText(const std::string& title, int code) {
    // The string table keeps the reasons in this order, not in the codes' order.
    static constexpr int kReasonOrder[] = {SP_OUTOFMEMORY, SP_OUTOFDISK, SP_APPABORT, SP_USERABORT, SP_ERROR};
    // Starts at the text for SP_ERROR, the last in the order, so an unknown code ends there;
    // SP_OUTOFDISK is at index 1 and gives 32515.
    int reasonText = kFirstReasonText + 4;
    for (int i = 0; i < 5; ++i)
        if (kReasonOrder[i] == code) reasonText = kFirstReasonText + i;
    const std::string reason = LoadString(reasonText);
    std::string text;
    FormatInto(LoadString(kNotPrintedText).c_str(), {title, reason}, text);
    return text;
}

PrinterInfo PdfFilePrinter() { return {"PDF", "PDF", kPdfFilePort}; }

PrinterInfo CurrentPrinter() {
    PrinterInfo p = DefaultPrinter();
    if (!p.device.empty()) return p;
    p = SystemDefaultPrinter();
    if (!p.device.empty()) return p;
    std::vector<PrinterInfo> system = SystemPrinters();
    return system.empty() ? PrinterInfo{} : system.front();
}

std::vector<PrinterInfo> AvailablePrinters() {
    std::vector<PrinterInfo> all = PrinterChoices();
    all.push_back(PdfFilePrinter());
    return all;
}

Printer::Printer() : m_printer(CurrentPrinter()) {}

int Printer::setup(WindowHandle parent) { return ChoosePrinter(parent, m_printer, AvailablePrinters()); }

int Printer::print(WindowHandle parent, const Printout& printout) {
    // A copy, so the file chosen below serves this job only and m_printer keeps its port. The
    // question comes before the parent is disabled, so the early return has nothing to undo.
    PrinterInfo target = m_printer;
    if (!ChoosePrintFile(parent, target)) return 0;
    bool aborted = false;
    EnableWindow(parent, false);
    const WindowHandle dialog = OpenAbortingDialog("AbortDialog", parent, &aborted);
    fillItem(dialog, kTitleItem, printout.title);
    fillItem(dialog, kPrinterItem, target.device);
    fillItem(dialog, kPortItem, target.port);
    // Stands when the job cannot start, so that case is reported like a general spooler error.
    int result = SP_ERROR;
    if (std::unique_ptr<PrintJob> job = PrintJob::Start(target, printout.title)) result = runJob(*job, printout, aborted);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    EnableWindow(parent, true);
    if (result >= 0) return 1;
    MessageBox(parent, PrintErrorText(printout.title, result), LoadString(kErrorCaption), MB_OK | MB_ICONSTOP);
    return 0;
}

}  // namespace taskora
