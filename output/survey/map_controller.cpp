#include "output/survey/map_controller.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "output/survey/point_export.h"
#include "output/survey/survey_points.h"

namespace taskora {

namespace {

bool endsWithDxf(const char* path) {
    const size_t length = std::strlen(path);
    if (length < 4) return false;
    const char* tail = path + length - 4;
    return tail[0] == '.' && std::tolower((unsigned char)tail[1]) == 'd' &&
           std::tolower((unsigned char)tail[2]) == 'x' && std::tolower((unsigned char)tail[3]) == 'f';
}

// The range [low, high] shrunk (factor > 1) or grown about centre; false when the result
// is no longer a usable range (not finite, empty, or finer than the numbers can tell apart).
bool zoomRange(double& low, double& high, double centre, double factor) {
    const double newLow = centre - (centre - low) / factor;
    const double newHigh = centre + (high - centre) / factor;
    if (!std::isfinite(newLow) || !std::isfinite(newHigh) || !(newHigh > newLow)) return false;
    if (newHigh - newLow < 1e-9 * (std::fabs(newLow) + std::fabs(newHigh) + 1)) return false;
    low = newLow;
    high = newHigh;
    return true;
}

}  // namespace

MapController::MapController(Node* const* points) : m_points(points) { refitView(m_view, this->points()); }

void MapController::dataChanged(MapCanvas& canvas) {
    endDrag(canvas);
    // The points the index names may have been released: nothing is looked up in it until
    // the next paint has built it again.
    m_index.clear();
    m_indexDue = false;
    refitView(m_view, points());
    canvas.repaint();
}

void MapController::paint(MapCanvas& canvas) {
    // The paint has blanked the window, and with it the info line.
    m_view.infoText[0] = 0;
    const Size client = canvas.clientSize();
    m_index.clear();
    m_indexDue = false;
    if (!points()) {
        canvas.drawText({0, 0}, "Empty", kBlack);
    } else if (client.cx > 0 && client.cy > 0) {
        if (!ViewIsValid(m_view.bounds)) refitView(m_view, points());
        if (ViewIsValid(m_view.bounds)) {
            canvas.drawPoints(layoutMapPoints(m_view, points(), client.cx, client.cy));
            m_indexDue = true;
            m_view.painted = true;
        }
    }
    // A band being dragged went with the blanking: put it back so that the next move's
    // XOR erases what is there.
    if (m_view.dragging) canvas.drawBand(NormalisedRect(m_view.anchor, m_view.corner));
    canvas.discardMouseMessages();
}

void MapController::mouseDown(MapCanvas& canvas, MouseButton button, Point at) {
    if (button == MouseButton::Middle || !m_view.painted || m_view.dragging) return;
    m_view.anchor = m_view.corner = at;
    canvas.drawBand(NormalisedRect(m_view.anchor, m_view.corner));
    m_view.dragging = true;
    m_dragButton = button;
}

void MapController::mouseMove(MapCanvas& canvas, Point at, MouseKeys keys) {
    if (m_view.dragging) {
        if (!(keys & (MK_LBUTTON | MK_RBUTTON))) return;
        canvas.drawBand(NormalisedRect(m_view.anchor, m_view.corner));
        m_view.corner = at;
        canvas.drawBand(NormalisedRect(m_view.anchor, m_view.corner));
        return;
    }
    if (m_view.painted) drawInfo(canvas, at);
}

void MapController::drawInfo(MapCanvas& canvas, Point at) {
    const Size client = canvas.clientSize();
    const WorldPosition world = MapWorldPosition(m_view.bounds, at, client.cy);
    if (m_indexDue) {
        markShown();
        m_index.build(points());
        m_indexDue = false;
    }
    const SurveyPoint* nearest = m_index.nearest(world.h, world.v);
    // The old line's box is painted white rather than its text drawn in white: smoothed
    // letters drawn again leave their fringes behind.
    if (m_view.infoText[0]) canvas.eraseText({0, 0}, m_view.infoText);
    FormatMapInfoText(m_view.infoText, sizeof m_view.infoText, world.h, world.v, nearest, m_view.drawnCount);
    canvas.drawText({0, 0}, m_view.infoText, kBlack);
}

void MapController::mouseUp(MapCanvas& canvas, MouseButton button, Point) {
    if (!m_view.dragging || button == MouseButton::Middle) return;
    const Rect rect = NormalisedRect(m_view.anchor, m_view.corner);
    canvas.drawBand(rect);
    const Size client = canvas.clientSize();
    if (button == MouseButton::Left)
        ZoomInView(m_view.bounds, rect, client.cx, client.cy);
    else
        ZoomOutView(m_view.bounds, rect, client.cx, client.cy);
    canvas.repaint();
    canvas.discardMouseMessages();
    m_view.painted = false;
    m_view.dragging = false;
}

void MapController::wheel(MapCanvas& canvas, int delta, Point at) {
    if (!m_view.painted || m_view.dragging || delta == 0 || !ViewIsValid(m_view.bounds)) return;
    const Size client = canvas.clientSize();
    const WorldPosition centre = MapWorldPosition(m_view.bounds, at, client.cy);
    const double factor = std::pow(kWheelZoomFactor, double(delta) / kWheelNotch);
    ViewBounds zoomed = m_view.bounds;
    if (!zoomRange(zoomed.hMin, zoomed.hMax, centre.h, factor)) return;
    if (!zoomRange(zoomed.vMin, zoomed.vMax, centre.v, factor)) return;
    m_view.bounds = zoomed;
    canvas.repaint();
    canvas.discardMouseMessages();
    m_view.painted = false;
}

bool MapController::keyDown(MapCanvas& canvas, uint32_t virtualKey) {
    endDrag(canvas);
    if (virtualKey == VK_ESCAPE) {
        canvas.close();
        return true;
    }
    if ((virtualKey >= VK_PRIOR && virtualKey <= VK_DOWN) || virtualKey == VK_DELETE) {
        canvas.refitMap();
        return true;
    }
    return false;
}

void MapController::endDrag(MapCanvas& canvas) {
    if (!m_view.dragging) return;
    canvas.drawBand(NormalisedRect(m_view.anchor, m_view.corner));
    m_view.dragging = false;
}

void MapController::markShown() const {
    // The paint's own test of a point against the view.
    const ViewBounds& b = m_view.bounds;
    for (SurveyPoint* p = FirstSurveyPoint(points()); p; p = NextSurveyPoint(p))
        p->visible = m_view.painted && b.hMin < p->y && p->y < b.hMax && b.vMin < p->x && p->x < b.vMax ? 1 : 0;
}

int MapController::exportShown(const char* path) const {
    if (!path) return 0;
    markShown();
    const std::string text = endsWithDxf(path) ? SurveyPointsDxf(points(), PointSelection::Shown)
                                               : SurveyPointsCsv(points(), PointSelection::Shown);
    return WriteExportFile(path, text);
}

}  // namespace taskora
