// Print jobs on QPrinter. Each page is drawn into an image at the printer's resolution
// (so that every raster operation works as on the screen) and sent whole at EndPage.
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

#include "core/native_path.h"
#include "platform/application.h"
#include "platform/dc.h"
#include "platform/printer.h"
#include "platform/qt/internal.h"

namespace taskora {

std::unique_ptr<DeviceContext> MakeImageContext(QImage* image, int technology, int dpiX, int dpiY);

namespace {

constexpr int kResolution = 300;
constexpr int SP_ERROR = -1;  // the spooler's general failure

class QtPrintJob : public PrintJob {
public:
    QtPrintJob() : m_printer(QPrinter::HighResolution) {}

    bool begin(const PrinterInfo& info, const std::string& docName) {
        if (info.isPdf()) {
            if (info.port.empty()) return false;
            m_printer.setOutputFormat(QPrinter::PdfFormat);
            m_printer.setOutputFileName(QString::fromStdString(ResolvePath(info.port)));
        } else {
            QPrinterInfo system = QPrinterInfo::printerInfo(toQt(info.device));
            if (system.isNull()) system = QPrinterInfo::printerInfo(toQt(info.port));
            if (system.isNull()) return false;
            m_printer.setPrinterName(system.printerName());
        }
        m_printer.setResolution(kResolution);
        m_printer.setDocName(toQt(docName));
        m_printer.setFullPage(false);
        if (!m_printer.isValid() || !m_painter.begin(&m_printer)) return false;
        QRect page = m_printer.pageLayout().paintRectPixels(m_printer.resolution());
        m_page = QImage(page.size(), QImage::Format_RGB32);
        freshPage();
        return true;
    }

    DeviceContext& dc() override { return *m_dc; }

    int EndPage() override {
        if (!m_painter.isActive()) return SP_ERROR;
        send();
        if (!m_printer.newPage()) return SP_ERROR;
        freshPage();
        return 1;
    }

    int EndDoc() override {
        if (!m_painter.isActive()) return SP_ERROR;
        send();
        return m_painter.end() ? 1 : SP_ERROR;
    }

    void AbortDoc() override {
        if (!m_painter.isActive()) return;
        m_printer.abort();
        m_painter.end();
        // An abandoned job leaves no file that looks printed.
        if (m_printer.outputFormat() == QPrinter::PdfFormat) QFile::remove(m_printer.outputFileName());
    }

    int pagesSent() const override { return m_pages; }

private:
    void freshPage() {
        m_page.fill(Qt::white);
        m_dc = MakeImageContext(&m_page, DT_RASPRINTER, m_printer.resolution(), m_printer.resolution());
    }

    void send() {
        m_painter.drawImage(0, 0, m_page);
        ++m_pages;
    }

    QPrinter m_printer;
    QPainter m_painter;
    QImage m_page;
    std::unique_ptr<DeviceContext> m_dc;
    int m_pages = 0;
};

}  // namespace

PrintJob::~PrintJob() = default;

std::unique_ptr<PrintJob> PrintJob::Start(const PrinterInfo& printer, const std::string& docName) {
    if (printer.device.empty() && !printer.isPdf()) return nullptr;
    if (!StartPlatform()) return nullptr;
    auto job = std::make_unique<QtPrintJob>();
    if (!job->begin(printer, docName)) return nullptr;
    return job;
}

std::vector<PrinterInfo> SystemPrinters() {
    std::vector<PrinterInfo> out;
    if (!StartPlatform()) return out;
    for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
        out.push_back({fromQt(p.printerName()), "CUPS", fromQt(p.printerName())});
    return out;
}

PrinterInfo SystemDefaultPrinter() {
    if (!StartPlatform()) return {};
    const QPrinterInfo p = QPrinterInfo::defaultPrinter();
    if (p.isNull()) return {};
    return {fromQt(p.printerName()), "CUPS", fromQt(p.printerName())};
}

}  // namespace taskora
