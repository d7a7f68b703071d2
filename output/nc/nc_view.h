// The arithmetic of the NC program window ("NC-ohjelma"): the view of the program's X and Y
// words, the plate size, the origin mark and the hole of every block, zooming and the info
// line. Mode 1 draws the y axis up, mode 4 down. The window calls these; nothing here draws.
#pragma once

#include <cstddef>
#include <vector>

#include "core/node.h"
#include "output/survey/survey_view.h"

namespace taskora {

struct NcView {
    int mode = 1;  // 1: y axis up, 4: y axis down
    ViewBounds bounds;
    double plateWidth = 0;   // extent of all X words
    double plateHeight = 0;  // extent of all Y words
    char infoText[256] = {};
    bool painted = false;
    bool dragging = false;
    Point anchor;
    Point corner;
};

// Fits the view to all X words (horizontally) and Y words (vertically), margin 0.1,
// extents starting from 1e10 and -1e10. An empty program leaves the view. Yields 1 when it
// changed.
int refitNcView(NcView& view, Node* program, double margin = kRefitMargin);

// The plate size: extents of all X and all Y words (from 1e30 and -1e30).
void measureNcPlate(NcView& view, Node* program);

// The pixel of a world position in the view's mode.
Point NcPixelOf(const NcView& view, double x, double y, int height);
WorldPosition NcWorldPosition(const NcView& view, Point mouse, int height);

// One block's position on the walk: X and Y as the block leaves them (a block without them
// keeps the previous ones; both start at 0).
struct NcHole {
    double x;
    double y;
    bool drill;   // the block has a D word
    bool inside;  // strictly inside the view
    Point pixel;
};
std::vector<NcHole> walkNcBlocks(const NcView& view, Node* program, int height);

// Lays out a paint: sets the scales, then yields the origin mark (a 10-pixel line to the
// right and one up, or down in mode 4) and a diamond of radius 2 at each block inside the
// view.
std::vector<MapStroke> layoutNcProgram(NcView& view, Node* program, int width, int height);

// Zooms as the map window does, with the vertical axis of the view's mode.
void zoomInNcView(NcView& view, const Rect& rect, int width, int height);
int zoomOutNcView(NcView& view, const Rect& rect, int width, int height);

// "(x %.1f y %.1f) levy (%.0f,%.0f)": the mouse's vertical and horizontal world position,
// the plate's Y and X extents. Always fits target. Yields its length.
int FormatNcInfoText(char* target, size_t size, const NcView& view, Point mouse, int height);

}  // namespace taskora
