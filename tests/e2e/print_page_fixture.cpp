// A print page of the printing end-to-end test's own, printed through the print run as a
// print page window prints: on the current printer (the profile's, else the system's), with
// the abort dialog. In millimetres from the printable area's corner: a 5 mm square at the
// corner, a title at (20, 20), three bars 15 mm wide standing on y = 150 at x = 30, 60 and
// 90, 40, 80 and 60 mm high. Exit status 0 when the job was printed.
#include <string>

#include "output/print/printing.h"
#include "platform/application.h"
#include "platform/dc.h"

using namespace taskora;

int main(int argc, char** argv) {
    if (!StartPlatform(argc, argv)) return 2;
    Printout page;
    page.title = "Potilassivu";
    page.printPage = [](DeviceContext& dc, int) {
        const double perMm = dc.GetDeviceCaps(LOGPIXELSX) / 25.4;
        auto mm = [perMm](double v) { return static_cast<int>(v * perMm + 0.5); };
        const Brush black = StockBrush(BLACK_BRUSH);
        dc.FillRect({0, 0, mm(5), mm(5)}, black);
        dc.SelectFont(ArialFont(mm(8), FW_BOLD));
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(mm(20), mm(20), "Potilassivu");
        const double heights[] = {40, 80, 60};
        for (int i = 0; i < 3; ++i) dc.FillRect({mm(30 + 30 * i), mm(150 - heights[i]), mm(45 + 30 * i), mm(150)}, black);
    };
    Printer printer;
    return printer.print(kNoWindow, page) == 1 ? 0 : 1;
}
