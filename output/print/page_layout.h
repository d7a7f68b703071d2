// Where a print page lands on a device: page units (millimetres on a printer) turned into
// device pixels. A window stretches the page to its client area in each direction; a printer
// keeps the page's proportions within its paper.
#pragma once

#include "platform/window_handle.h"

namespace taskora {

class DeviceContext;
struct Node;

inline constexpr double kDefaultPageWidth = 190;
inline constexpr double kDefaultPageHeight = 280;
inline constexpr double kDefaultTextHeight = 3;
inline constexpr double kDefaultPageScale = 2.5;

// The state while a page is drawn.
struct PageLayout {
    double x = 0;            // page units
    double y = 10;
    double textHeight = kDefaultTextHeight;
    double xScale = kDefaultPageScale;  // device pixels per page unit
    double yScale = kDefaultPageScale;
    double lineHeight = 0;   // page units
    double pageWidth = kDefaultPageWidth;
};

// The device as the page geometry sees it: pixels and millimetres across and down.
struct PageDevice {
    bool printer = false;
    double pixelsX = 0, pixelsY = 0;
    double millimetresX = 0, millimetresY = 0;
};

// The device of dc: a raster printer as it reports itself, a raster display as the client
// area of window at the display's pixels per millimetre. 0 for any other technology, 1 done.
int PageDeviceOf(DeviceContext& dc, WindowHandle window, PageDevice& device);

// The layout at the start of a drawing of a page W x H units with the given text height.
PageLayout LayOutPage(const PageDevice& device, double pageWidth, double pageHeight, double textHeight);

// The layout of a page definition block ("sivuleveys", "sivukorkeus", "teksti_koko"; a
// missing or zero key takes its default).
PageLayout LayOutPageBlock(const PageDevice& device, Node* page);

}  // namespace taskora
