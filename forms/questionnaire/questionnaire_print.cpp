#include "forms/questionnaire/questionnaire_print.h"

#include "forms/questionnaire/screen_painter.h"
#include "platform/cursor.h"
#include "platform/dc.h"
#include "platform/list_dialog.h"
#include "platform/message_box.h"

namespace taskora {

namespace {

PrinterInfo pdfFile() {
    PrinterInfo pdf;
    pdf.device = "PDF";
    pdf.driver = "PDF";
    pdf.port = "kysely.pdf";
    return pdf;
}

double perMm(DeviceContext& dc, int resolution, int size) {
    const int mm = dc.GetDeviceCaps(size);
    return mm > 0 ? double(dc.GetDeviceCaps(resolution)) / mm : 0;
}

void printError(WindowHandle owner, const std::string& title) {
    MessageBox(owner, "'" + title + "' not printed.", "Print Error", MB_OK | MB_ICONSTOP);
}

}  // namespace

std::vector<PrinterInfo> QuestionnairePrinters() {
    std::vector<PrinterInfo> printers = ProfilePrinters();
    for (const PrinterInfo& p : SystemPrinters()) printers.push_back(p);
    printers.push_back(pdfFile());
    return printers;
}

PrinterInfo QuestionnairePrinter() {
    PrinterInfo p = DefaultPrinter();
    if (!p.device.empty()) return p;
    const std::vector<PrinterInfo> system = SystemPrinters();
    return system.empty() ? pdfFile() : system.front();
}

int ChooseQuestionnairePrinter(WindowHandle owner, PrinterInfo& printer) {
    const std::vector<PrinterInfo> printers = QuestionnairePrinters();
    std::vector<std::string> lines;
    int chosen = 0;
    for (size_t i = 0; i < printers.size(); ++i) {
        lines.push_back(printers[i].device + " on " + printers[i].port);
        if (printers[i].device == printer.device && printers[i].port == printer.port) chosen = static_cast<int>(i);
    }
    if (!ChooseFromList(owner, "Printer setup", "Printer", lines, chosen)) return 0;
    if (chosen < 0 || chosen >= static_cast<int>(printers.size())) return 0;
    printer = printers[chosen];
    return 1;
}

Scales PageScales(DeviceContext& dc) { return PrinterScales(perMm(dc, HORZRES, HORZSIZE), perMm(dc, VERTRES, VERTSIZE)); }

std::vector<DrawStep> PageSteps(const Questionnaire::Shown& shown, const Scales& scales, const AreaTextWidth& width) {
    std::vector<DrawStep> steps;
    Atom* screens[] = {shown.screen, shown.sub != shown.screen ? shown.sub : nullptr, shown.top};
    for (Atom* screen : screens) {
        if (!screen) continue;
        std::vector<DrawStep> own = LayOutScreen(screen, scales, width);
        steps.insert(steps.end(), own.begin(), own.end());
    }
    return steps;
}

int PrintScreens(WindowHandle owner, const PrinterInfo& printer, const std::string& title,
                 const std::vector<Questionnaire::Shown>& pages) {
    HourglassCursor wait;
    std::unique_ptr<PrintJob> job = PrintJob::Start(printer, title);
    if (!job) {
        printError(owner, title);
        return 0;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        DeviceContext& dc = job->dc();
        ReplaySteps(dc, PageSteps(pages[i], PageScales(dc), TextWidthOn(dc)));
        if (i + 1 < pages.size() && job->EndPage() < 0) {
            job->AbortDoc();
            printError(owner, title);
            return 0;
        }
    }
    if (job->EndDoc() < 0) {
        printError(owner, title);
        return 0;
    }
    return 1;
}

}  // namespace taskora
