/*
 * Copies the display into a bottom-up 24-bit DIB and prints it as one page with a time stamp.
 * PrintScreen captures, PrintDib settles the printer and the file and starts the document, and
 * PrintDibOn does the drawing on any ScreenPrintDevice, whole or in bands. The picture's place is
 * worked out once for the whole page, and each band then draws only its own share of it. The
 * progress dialog sets a flag local to PrintDibOn, which is looked at whenever the message queue
 * has been pumped.
 */
#include "output/print/screen_print.h"

#include <algorithm>
#include <cmath>

#include "core/dates.h"
#include "core/latin1.h"
#include "core/message_catalogue.h"
#include "output/print/abort_dialog.h"
#include "output/print/printing.h"
#include "platform/application.h"
#include "platform/cursor.h"
#include "platform/dc.h"
#include "platform/system.h"
#include "platform/window.h"

namespace taskora {

namespace {

constexpr int kJobItem = 401, kPrinterItem = 402, kProgressItem = 403, kAbortButton = 2;
constexpr int kPrintingMessage = 1034, kPrinterPortMessage = 1008, kBandMessage = 1035, kSendingMessage = 1044;
// The progress dialog names the job in at most this many characters.
constexpr size_t kJobNameShown = 31;

// Adapts a PrintJob, which it owns, to the device interface. Since bands() is false, PrintDibOn
// never asks it for a band and the empty rectangle is only a formality.
class PrintJobDevice : public ScreenPrintDevice {
public:
    explicit PrintJobDevice(std::unique_ptr<PrintJob> job) : m_job(std::move(job)) {}
    DeviceContext& dc() override { return m_job->dc(); }
    // The system's printers take the whole page at once.
    bool bands() const override { return false; }
    Rect nextBand() override { return {}; }
    int endDoc() override { return m_job->EndDoc(); }
    void abortDoc() override { m_job->AbortDoc(); }

private:
    std::unique_ptr<PrintJob> m_job;
};

// Rectangles that do not overlap give the zero rectangle, not one with negative sides, so callers
// need only test isEmpty.
Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return r.isEmpty() ? Rect{} : r;
}

// The date and time of the print where the page starts.
void drawStamp(DeviceContext& dc) {
    const int dpi = dc.GetDeviceCaps(LOGPIXELSY);
    // A sixth of an inch high at the printer's resolution: 100 pixels at 600 dpi, and never under
    // 12.
    dc.SelectFont(ArialFont(std::max(12, dpi / 6)));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kBlack);
    dc.TextOut(0, 0, DateText(DateOfValue(NowValue())));
}

// The part of the picture that falls in band, stretched onto it.
void drawPart(DeviceContext& dc, const Bitmap& picture, const Rect& placement, const Rect& band) {
    const Rect part = intersect(band, placement);
    if (part.isEmpty() || picture.isEmpty()) return;
    // Printer pixels per picture pixel. back divides by it to find the source: with a 1000 pixel
    // wide picture placed 4000 wide the scale is 4, so a part starting 2000 pixels in reads from
    // column 500.
    const double xScale = double(placement.width()) / picture.width();
    const double yScale = double(placement.height()) / picture.height();
    auto back = [](int pixels, double scale) { return static_cast<int>(pixels / scale + 0.5); };
    const int sx = back(part.left - placement.left, xScale), sy = back(part.top - placement.top, yScale);
    // A band may cover less than one picture pixel, which would round to 0; at least one is taken
    // so the strip is still painted.
    const int sw = std::max(1, back(part.width(), xScale)), sh = std::max(1, back(part.height(), yScale));
    // Start and size are rounded separately and could together pass the picture's edge by a pixel,
    // hence the limit to what remains after sx and sy.
    dc.StretchBitmap(part.left, part.top, part.width(), part.height(), picture, sx, sy,
                     std::min(sw, picture.width() - sx), std::min(sh, picture.height() - sy), SRCCOPY);
}

// Everything the progress dialog needs goes through the queue while the job runs.
bool pumpUntil(const bool& aborted) {
    ProcessPendingMessages();
    return aborted;
}

// The dialog keeps writing through aborted, so the flag has to outlive the message pumping that
// follows.
WindowHandle openProgress(const PrinterInfo& printer, const std::string& jobName, bool* aborted) {
    const WindowHandle dialog = OpenAbortingDialog("Printing", GetFocus(), aborted);
    if (!dialog) return kNoWindow;
    SetDialogItemText(dialog, kJobItem, FormatMessageText(kPrintingMessage, {jobName.substr(0, kJobNameShown)}));
    SetDialogItemText(dialog, kPrinterItem, FormatMessageText(kPrinterPortMessage, {printer.device, printer.port}));
    // With the focus on the abort button, the keyboard can stop the job at once.
    if (auto* d = dynamic_cast<DialogWindow*>(WindowFromHandle(dialog)))
        if (Window* button = d->item(kAbortButton)) SetFocus(button->hwnd());
    return dialog;
}

}  // namespace

Dib BitmapToDib(const Bitmap& bitmap) {
    Dib dib;
    if (bitmap.isEmpty()) return dib;
    const int w = bitmap.width(), h = bitmap.height();
    // Rounds each row up to 4 bytes: 5 pixels take 15 bytes, and (120 + 31) / 32 x 4 gives 16. The
    // padding stays zero from the assign below.
    const size_t stride = static_cast<size_t>((w * 24 + 31) / 32 * 4);
    dib.header.biWidth = w;
    dib.header.biHeight = h;
    dib.header.biBitCount = 24;
    dib.header.biSizeImage = static_cast<uint32_t>(stride * h);
    dib.bits.assign(stride * h, 0);
    for (int y = 0; y < h; ++y) {
        // Row 0 of the bitmap is its top, but a DIB stores the bottom row first, so y = 0 lands in
        // the last stride.
        unsigned char* row = dib.bits.data() + stride * static_cast<size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const Color c = bitmap.pixel(x, y);
            // DIB pixels are stored blue, green, red.
            row[3 * x] = static_cast<unsigned char>(GetBValue(c));
            row[3 * x + 1] = static_cast<unsigned char>(GetGValue(c));
            row[3 * x + 2] = static_cast<unsigned char>(GetRValue(c));
        }
    }
    return dib;
}

Dib CaptureScreenDib(const Rect& rect) {
    const Rect clipped = intersect(rect, {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    if (clipped.isEmpty()) return {};
    return BitmapToDib(CaptureScreen(clipped));
}

Rect PlaceDib(int placement, Size picture, Size paper, int dpiX, int dpiY, double xScale, double yScale) {
    if (picture.cx <= 0 || picture.cy <= 0) return {};
    switch (placement) {
    case kFitToWidth: {
        if (dpiX <= 0 || dpiY <= 0) return {};
        // The resolutions correct for printers whose pixels are not square. A 1024 x 768 picture
        // on paper 4800 wide at 600 x 600 dpi becomes 3600 high, with top (4800 - 3600) / 4 = 300.
        // The products are formed in long long because they can exceed an int.
        const long long height = static_cast<long long>(paper.cx) * picture.cy * dpiY / (static_cast<long long>(picture.cx) * dpiX);
        const long long top = std::max(0LL, (paper.cx - height) / 4);
        return {0, static_cast<int>(top), paper.cx, static_cast<int>(top + height)};
    }
    case kScaled: {
        auto scaled = [](int size, double scale) {
            const double v = size * scale;
            // A scale that is zero, negative, not finite or huge gives size 0, which makes the
            // placement empty so that no picture is drawn; the limit also keeps the cast within
            // int.
            return std::isfinite(v) && v > 0 && v < 1e9 ? static_cast<int>(v) : 0;
        };
        return {0, 0, scaled(picture.cx, xScale), scaled(picture.cy, yScale)};
    }
    default: return {0, 0, paper.cx, paper.cy};
    }
}

std::unique_ptr<ScreenPrintDevice> StartScreenPrint(const PrinterInfo& printer, const std::string& jobName) {
    std::unique_ptr<PrintJob> job = PrintJob::Start(printer, jobName);
    if (!job) return nullptr;
    return std::make_unique<PrintJobDevice>(std::move(job));
}

int PrintDibOn(ScreenPrintDevice& device, const PrinterInfo& printer, const Dib& dib, int placement, double xScale,
               double yScale, const std::string& jobName) {
    const Bitmap picture = CreateDIBitmap(dib.header, nullptr, dib.bits.data(), dib.bits.size());
    // The document has already been started here, so it must be abandoned and not just left.
    if (picture.isEmpty()) {
        device.abortDoc();
        return 1;
    }
    DeviceContext& dc = device.dc();
    dc.SetStretchBltMode(COLORONCOLOR);
    const Size paper{dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)};
    const Rect place = PlaceDib(placement, {picture.width(), picture.height()}, paper, dc.GetDeviceCaps(LOGPIXELSX),
                                dc.GetDeviceCaps(LOGPIXELSY), xScale, yScale);
    bool aborted = false;
    const WindowHandle dialog = openProgress(printer, jobName, &aborted);
    // Draws the page in page coordinates and lets the clip keep the band's share, so a stamp
    // crossing a band edge joins up. Without the restore the clips would intersect one another,
    // and the second band would find nothing left to draw on.
    auto drawIn = [&](const Rect& band) {
        const int saved = dc.SaveDC();
        dc.IntersectClipRect(band.left, band.top, band.right, band.bottom);
        drawStamp(dc);
        drawPart(dc, picture, place, band);
        dc.RestoreDC(saved);
    };
    if (device.bands()) {
        int number = 1;
        for (Rect band = device.nextBand(); !band.isEmpty(); band = device.nextBand(), ++number) {
            // Checked before drawing, so a cancel skips the band, and again after it, so no
            // further band is requested.
            if (pumpUntil(aborted)) break;
            SetDialogItemText(dialog, kProgressItem, FormatMessageText(kBandMessage, {number}));
            drawIn(band);
            if (pumpUntil(aborted)) break;
        }
    } else {
        SetDialogItemText(dialog, kProgressItem, FormatMessageText(kSendingMessage, {}));
        drawIn({0, 0, paper.cx, paper.cy});
        pumpUntil(aborted);
    }
    if (aborted) {
        device.abortDoc();
        return 3;
    }
    const int ended = device.endDoc();
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return ended < 0 ? 4 : 0;
}

int PrintDib(const Dib& dib, int placement, double xScale, double yScale, const std::string& jobName) {
    PrinterInfo printer = CurrentPrinter();
    // A PDF printer may have an empty device name and still be usable; any other needs one.
    if ((printer.device.empty() && !printer.isPdf()) || dib.isEmpty()) return 1;
    if (!ChoosePrintFile(GetFocus(), printer)) return 1;
    std::unique_ptr<ScreenPrintDevice> device = StartScreenPrint(printer, jobName);
    if (!device) return 2;
    return PrintDibOn(*device, printer, dib, placement, xScale, yScale, jobName);
}

std::string ScreenPrintJobName() { return L1("Näyttö"); }

void PrintScreen() {
    HourglassCursor wait;
    // The display is captured before PrintDib can open the file question or the progress dialog,
    // so neither appears in the picture.
    const Dib screen = CaptureScreenDib({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    PrintDib(screen, kFitToWidth, 1, 1, ScreenPrintJobName());
}

}  // namespace taskora
