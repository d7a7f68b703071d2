/*
 * Works out how many device pixels one page unit takes, for a window or a printer. PageDeviceOf
 * gathers the size in pixels and millimetres, and LayOutPage divides the pixels by the page's size
 * in units. On a printer the page keeps its proportions, while in a window each axis stretches to
 * fill the client area.
 */
#include "output/print/page_layout.h"

#include <cmath>

#include "output/print/page_blocks.h"
#include "platform/dc.h"
#include "platform/window.h"

namespace taskora {

namespace {

bool usableScale(double scale) { return std::isfinite(scale) && scale != 0; }

}  // namespace

int PageDeviceOf(DeviceContext& dc, WindowHandle window, PageDevice& device) {
    // Other kinds of device are turned away before device is touched, so it keeps its old content
    // when 0 is returned.
    const int technology = dc.GetDeviceCaps(TECHNOLOGY);
    if (technology != DT_RASDISPLAY && technology != DT_RASPRINTER) return 0;
    device = PageDevice{};
    device.printer = technology == DT_RASPRINTER;
    device.pixelsX = dc.GetDeviceCaps(HORZRES);
    device.pixelsY = dc.GetDeviceCaps(VERTRES);
    device.millimetresX = dc.GetDeviceCaps(HORZSIZE);
    device.millimetresY = dc.GetDeviceCaps(VERTSIZE);
    if (!device.printer) {
        // The page fills the window: its client area at the display's pixels per millimetre.
        const double perMmX = device.pixelsX / device.millimetresX, perMmY = device.pixelsY / device.millimetresY;
        const Rect client = GetClientRect(window);
        device.pixelsX = client.width();
        device.pixelsY = client.height();
        // Uses the display's density from before the pixel counts were replaced: 1920 pixels over
        // 480 mm are 4 per mm, so a client width of 800 is 200 mm.
        device.millimetresX = device.pixelsX / perMmX;
        device.millimetresY = device.pixelsY / perMmY;
    }
    return 1;
}

PageLayout LayOutPage(const PageDevice& device, double pageWidth, double pageHeight, double textHeight) {
    PageLayout layout;
    double takenWidth = pageWidth, takenHeight = pageHeight;
    if (device.printer) {
        const double rx = device.millimetresX / pageWidth, ry = device.millimetresY / pageHeight;
        // The page is widened on the axis with room to spare. A page of 100 by 100 on 200 by 300
        // mm has ratios 2 and 3, so the height counts as 150; at 2000 by 3000 pixels both scales
        // are 20.
        if (rx < ry) takenHeight = pageHeight * ry / rx;
        else takenWidth = pageWidth * rx / ry;
    }
    layout.xScale = device.pixelsX / takenWidth;
    layout.yScale = device.pixelsY / takenHeight;
    // One unusable scale replaces both, so a default is not mixed with a computed one.
    if (!usableScale(layout.xScale) || !usableScale(layout.yScale)) {
        layout.xScale = kDefaultPageScale;
        layout.yScale = kDefaultPageScale;
    }
    layout.textHeight = textHeight;
    layout.pageWidth = pageWidth;
    return layout;
}

PageLayout LayOutPageBlock(const PageDevice& device, Node* page) {
    return LayOutPage(device, NumberOr(page, "sivuleveys", kDefaultPageWidth),
                      NumberOr(page, "sivukorkeus", kDefaultPageHeight),
                      NumberOr(page, "teksti_koko", kDefaultTextHeight));
}

}  // namespace taskora
