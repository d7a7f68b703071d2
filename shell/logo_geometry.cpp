/*
 * Computes the logo's corner points from grid cells, and the cell size and centred origin for a
 * whole screen.
 */
#include "shell/logo_geometry.h"

namespace taskora {

LogoShapes LogoAt(int level, Point o, Size c) {
    // Each level moves the edges in by two cells: level 1 spans cells 2 to 10, its square 3 to 9.
    const int k = 2 * level;
    auto at = [&](int i, int j) { return Point{o.x + i * c.cx, o.y + j * c.cy}; };
    LogoShapes s;
    s.cyanTriangle[0] = at(k, k);
    s.cyanTriangle[1] = at(12 - k, k);
    s.cyanTriangle[2] = at(k, 12 - k);
    s.blueTriangle[0] = at(12 - k, 12 - k);
    s.blueTriangle[1] = at(k, 12 - k);
    s.blueTriangle[2] = at(12 - k, k);
    const Point a = at(k + 1, k + 1);
    const Point b = at(11 - k, 11 - k);
    s.magentaSquare = Rect{a.x, a.y, b.x, b.y};
    return s;
}

BigLogo BigLogoOn(Size screen) {
    BigLogo logo;
    logo.cell = Size{(screen.cx - 272) / 12, (screen.cy - 272) / 12};
    // A screen too small for the 272-pixel margin gets cells of size 0, and the logo shrinks to
    // its centre.
    if (logo.cell.cx < 0) logo.cell.cx = 0;
    if (logo.cell.cy < 0) logo.cell.cy = 0;
    logo.origin = Point{(screen.cx - 12 * logo.cell.cx) / 2, (screen.cy - 12 * logo.cell.cy) / 2};
    logo.textRect = Rect{logo.origin.x + logo.cell.cx, logo.origin.y + logo.cell.cy,
                         logo.origin.x + 11 * logo.cell.cx, logo.origin.y + 11 * logo.cell.cy};
    return logo;
}

}  // namespace taskora
