/*
 * Keeps a two-axis scroll position in whole units and turns it into pixels only to shift the
 * window's image or set a paint's origin. Bar messages become a target position in stepFor, then
 * scrollTo clamps it, shifts the image and refreshes the bars. A paint needs beginView before it
 * draws, or its output will not line up with the shifted image.
 */
#include "platform/scroller.h"

#include <algorithm>

#include "platform/dc.h"
#include "platform/controls.h"

namespace taskora {

Scroller::Scroller(WindowHandle window, int xUnit, int yUnit, long xRange, long yRange)
    : m_window(window), m_xUnit(std::max(1, xUnit)), m_yUnit(std::max(1, yUnit)),
      m_xRange(std::max(0L, xRange)), m_yRange(std::max(0L, yRange)) {
    setPageSize();
}

void Scroller::setUnits(int xUnit, int yUnit) {
    m_xUnit = std::max(1, xUnit);
    m_yUnit = std::max(1, yUnit);
    setPageSize();
}

void Scroller::setRange(long xRange, long yRange) {
    m_xRange = std::max(0L, xRange);
    m_yRange = std::max(0L, yRange);
    m_xPos = clampTo(m_xPos, m_xRange);
    m_yPos = clampTo(m_yPos, m_yRange);
    updateBars();
}

long Scroller::clampTo(long value, long range) { return std::clamp(value, 0L, range); }

void Scroller::setPageSize() {
    Rect client = GetClientRect(m_window);
    // Only whole units count: 300 pixels at 16 per unit give a page of 18. The minimum of 1 keeps
    // paging moving in a tiny or empty client.
    m_xPage = std::max(1, client.width() / m_xUnit);
    m_yPage = std::max(1, client.height() / m_yUnit);
    updateBars();
}

void Scroller::updateBars() {
    // Ranges go before positions, since SetScrollPos keeps a position within the range already
    // set.
    SetScrollRange(m_window, SB_HORZ, 0, static_cast<int>(m_xRange), false);
    SetScrollRange(m_window, SB_VERT, 0, static_cast<int>(m_yRange), false);
    SetScrollPos(m_window, SB_HORZ, static_cast<int>(m_xPos));
    SetScrollPos(m_window, SB_VERT, static_cast<int>(m_yPos));
}

void Scroller::scrollTo(long x, long y) {
    long nx = clampTo(x, m_xRange), ny = clampTo(y, m_yRange);
    if (nx == m_xPos && ny == m_yPos) return;
    // Old minus new: going from 3 to 5 with 16-pixel units gives -32.
    int dx = static_cast<int>((m_xPos - nx) * m_xUnit);
    int dy = static_cast<int>((m_yPos - ny) * m_yUnit);
    m_xPos = nx;
    m_yPos = ny;
    ScrollWindow(m_window, dx, dy);
    updateBars();
}

void Scroller::scrollBy(long dx, long dy) { scrollTo(m_xPos + dx, m_yPos + dy); }

// The result may lie outside 0 .. range; scrollTo clamps it. Unlisted codes leave the position
// unchanged.
long Scroller::stepFor(int code, int thumb, long pos, int line, int page, long range) const {
    switch (code) {
    case SB_LINEUP: return pos - line;
    case SB_LINEDOWN: return pos + line;
    case SB_PAGEUP: return pos - page;
    case SB_PAGEDOWN: return pos + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return range;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return thumb;
    default: return pos;
    }
}

void Scroller::hScroll(int code, int thumb) { scrollTo(stepFor(code, thumb, m_xPos, m_xLine, m_xPage, m_xRange), m_yPos); }

void Scroller::vScroll(int code, int thumb) { scrollTo(m_xPos, stepFor(code, thumb, m_yPos, m_yLine, m_yPage, m_yRange)); }

void Scroller::beginView(DeviceContext& dc) const {
    dc.SetWindowOrg(static_cast<int>(m_xPos * m_xUnit), static_cast<int>(m_yPos * m_yUnit));
}

}  // namespace taskora
