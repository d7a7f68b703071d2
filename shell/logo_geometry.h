// Where the program's logo lies: two triangles and a square on a 12-cell grid, smaller at
// higher levels. The start-up logo and the installer window both draw it.
#pragma once

#include "platform/geometry.h"

namespace taskora {

struct LogoShapes {
    Point cyanTriangle[3];
    Point blueTriangle[3];
    Rect magentaSquare;
};

constexpr Color kLogoCyan = RGB(0, 255, 255);
constexpr Color kLogoBlue = RGB(0, 0, 255);
constexpr Color kLogoMagenta = RGB(255, 0, 255);

// The logo at level 0, 1 or 2 with its grid's origin and cell size.
LogoShapes LogoAt(int level, Point origin, Size cell);

// The large start-up logo on a screen: cells of (width - 272) / 12 by (height - 272) / 12,
// the 12-cell square centred.
struct BigLogo {
    Point origin;
    Size cell;
    Rect textRect;  // one cell in from the origin, 10 cells wide and high
};
BigLogo BigLogoOn(Size screen);

}  // namespace taskora
