// The arithmetic of the survey map window ("Kartta"): the view of world coordinates on the
// client area, fitting it to the points, zooming with rubber-band rectangles, where the
// points and their markers land, and the info line of the point nearest the mouse. The
// window calls these; nothing here draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/node.h"
#include "platform/gdi.h"
#include "platform/geometry.h"

namespace taskora {

// Horizontal world range (the points' y), vertical range (their x), and pixels per unit.
struct ViewBounds {
    double hMin = -100;
    double hMax = 100;
    double vMin = -100;
    double vMax = 100;
    double hScale = 0;
    double vScale = 0;
    friend bool operator==(const ViewBounds&, const ViewBounds&) = default;
};

inline constexpr double kRefitMargin = 0.1;

// hMax > hMin and vMax > vMin.
bool ViewIsValid(const ViewBounds& view);

// The view of the extents [hLow, hHigh] x [vLow, vHigh] widened on each side by margin x
// the extent, or by 100 where the extent is 0 or less. Yields 1 when any bound changed.
int FitViewBounds(ViewBounds& view, double hLow, double hHigh, double vLow, double vHigh, double margin);

// hScale = width / (hMax - hMin), vScale = height / (vMax - vMin).
void SetViewScales(ViewBounds& view, int width, int height);

// A double pixel coordinate truncated toward zero into the int range (a far-off point
// lands at the edge of the range, never an undefined conversion).
int PixelOf(double value);

// The rubber band's corners as a rectangle with left <= right and top <= bottom.
Rect NormalisedRect(Point anchor, Point corner);

// Left button: the rectangle becomes the view. yDown: the vertical axis grows downwards
// (the NC window's mode 4). A click without a drag leaves an empty view.
void ZoomInView(ViewBounds& view, const Rect& rect, int width, int height, bool yDown = false);
// Right button: the whole view shrinks into the rectangle; only when it is more than 2
// pixels wide and high. Yields 1 when the view changed.
int ZoomOutView(ViewBounds& view, const Rect& rect, int width, int height);

// What a paint of the map draws, in the form PolyDraw takes: each point a move (PT_MOVETO)
// or a line to it (PT_LINETO), in client pixels. The view keeps it, so that a repaint
// refills the room of the last one instead of building a fresh list of some megabytes.
struct MapDrawing {
    std::vector<Point> points;
    std::vector<uint8_t> types;
    size_t size() const { return points.size(); }
};

// The map window's state.
struct MapView {
    ViewBounds bounds;
    int32_t drawnCount = 0;  // points drawn by the last paint
    char infoText[256] = {};
    bool painted = false;
    bool dragging = false;
    Point anchor;
    Point corner;
    MapDrawing drawing;  // of the last layout
};

// Fits the view to every point of list (margin 0.1, extents starting from 1e10 and
// -1e10); an empty list leaves it. Yields 1 when the view changed.
int refitView(MapView& view, const Node* list, double margin = kRefitMargin);

// One stroke of the drawing: a move-to or a line-to in client pixels.
struct MapStroke {
    bool line;
    Point to;
    friend bool operator==(const MapStroke&, const MapStroke&) = default;
};

// Lays out a paint of the points of list on a client area of width x height: sets the
// scales, marks each point visible or not, counts the drawn ones and yields the strokes
// (the line from the previous drawn point when its line flag joins them, then its marker)
// as view.drawing, ready for one PolyDraw.
const MapDrawing& layoutMapPoints(MapView& view, Node* list, int width, int height);
// The drawing as a list of strokes.
std::vector<MapStroke> MapStrokesOf(const MapDrawing& drawing);

// The pixel of a point: sx = (y - hMin) * hScale + 0.5, sy = height - ((x - vMin) * vScale + 0.5).
Point MapPixelOf(const ViewBounds& view, double y, double x, int height);

// The world position of a mouse position: h along the points' y, v along their x.
struct WorldPosition {
    double h;
    double v;
};
WorldPosition MapWorldPosition(const ViewBounds& view, Point mouse, int height);

// The visible points of the last paint, indexed so that the nearest one to a world
// position is found without walking them all. Rebuild after every paint.
class NearestPointIndex {
public:
    // Takes the points of list marked visible, in list order.
    void build(Node* list);
    void clear();
    size_t size() const { return m_points.size(); }
    // The visible point with the smallest |h - y| + |v - x| below 1e8; of equal sums the
    // one first in the list. Null when there is none.
    SurveyPoint* nearest(double h, double v) const;

private:
    struct Entry {
        double y, x;
        uint32_t order;  // position in the list
        SurveyPoint* point;
    };
    struct Cell {
        double hLow, hHigh, vLow, vHigh;
        uint32_t first, last;     // entries [first, last)
        int32_t left, right;      // child cells, -1 for a leaf
    };
    void sortInZOrder(double hLow, double hHigh, double vLow, double vHigh);
    uint32_t splitOf(uint32_t first, uint32_t last) const;
    int32_t buildCell(uint32_t first, uint32_t last);
    void search(int32_t cell, double h, double v, double& best, uint32_t& bestOrder, const Entry*& found) const;

    std::vector<Entry> m_points;
    std::vector<Cell> m_cells;
    std::vector<uint32_t> m_keys;  // the points' places on the grid while the tree is built
};

// The nearest visible point by walking the whole list, as a reference for the index.
SurveyPoint* NearestVisiblePointByScan(Node* list, double h, double v);

// The info line for the mouse at (h, v): with a nearest point
// "(x %.1f y %.1f) - [n %d t %d] (x %.3f y %.3f z %.3f) = %.3f t %ld", else
// "(x %.1f y %.1f)". Always fits target (cut at size - 1). Yields its length.
int FormatMapInfoText(char* target, size_t size, double h, double v, const SurveyPoint* nearest, int32_t drawnCount);

}  // namespace taskora
