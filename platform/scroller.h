// The scroller of a window, as ObjectWindows had it: the scroll position in units, the
// range, and the drawing offset a paint applies, kept in step with the window's bars.
#pragma once

#include "platform/window_handle.h"

namespace taskora {

class DeviceContext;

class Scroller {
public:
    Scroller(WindowHandle window, int xUnit, int yUnit, long xRange, long yRange);

    void setUnits(int xUnit, int yUnit);
    void setRange(long xRange, long yRange);
    // Scrolls to the position (in units, kept within 0 .. range), moving the window's
    // image and updating the bars.
    void scrollTo(long x, long y);
    void scrollBy(long dx, long dy);
    // Answers WM_HSCROLL / WM_VSCROLL: code and thumb position from the message.
    void hScroll(int code, int thumbPosition);
    void vScroll(int code, int thumbPosition);
    // Sets the drawing offset of a paint: logical (xPos * xUnit, yPos * yUnit) is the
    // client's top-left corner.
    void beginView(DeviceContext& dc) const;
    // Re-reads the client size (after WM_SIZE) for the page sizes and the bars.
    void setPageSize();

    long xPos() const { return m_xPos; }
    long yPos() const { return m_yPos; }
    long xRange() const { return m_xRange; }
    long yRange() const { return m_yRange; }
    int xUnit() const { return m_xUnit; }
    int yUnit() const { return m_yUnit; }
    int xPage() const { return m_xPage; }
    int yPage() const { return m_yPage; }
    int xLine() const { return m_xLine; }
    int yLine() const { return m_yLine; }

private:
    void updateBars();
    static long clampTo(long value, long range);
    long stepFor(int code, int thumb, long pos, int line, int page, long range) const;

    WindowHandle m_window;
    int m_xUnit, m_yUnit;
    long m_xRange, m_yRange;
    long m_xPos = 0, m_yPos = 0;
    int m_xLine = 1, m_yLine = 1;
    int m_xPage = 1, m_yPage = 1;
};

}  // namespace taskora
