// The screens of a questionnaire and their areas, read from the definition tree: the blocks
// of the top-level group "näyttö", each named by its "tunniste", holding areas of eight
// kinds. Geometry is in millimetres of a design page 160 mm wide and 260 mm high, read
// from the keys of the fixed name numbers 3 to 7.
#pragma once

#include <string>
#include <vector>

#include "platform/geometry.h"

namespace taskora {

struct Atom;
struct Node;

enum class AreaKind {
    kClear,              // "puhdista-alue"
    kText,               // "tekstialue"
    kPicture,            // "kuva-alue"
    kInput,              // "inputalue"
    kScale,              // "jana-alue"
    kChoice,             // "valinta-alue"
    kMeasurementChoice,  // "mittausvalinta-alue"
    kCodeKey,            // "koodinäppäin"
};

// Every kind, in the order the areas are drawn.
inline constexpr AreaKind kDrawingOrder[] = {
    AreaKind::kClear, AreaKind::kText,   AreaKind::kPicture,           AreaKind::kInput,
    AreaKind::kScale, AreaKind::kChoice, AreaKind::kMeasurementChoice, AreaKind::kCodeKey,
};

// The block name of a kind (Latin-1).
const std::string& AreaBlockName(AreaKind kind);

inline constexpr double kPageWidthMm = 160;
inline constexpr double kPageHeightMm = 260;

// Pixels per design millimetre across and down, and per text millimetre; on a printer also
// the page margins in pixels and rounding to the nearest pixel.
struct Scales {
    double x = 1;
    double y = 1;
    double text = 2.5;
    int marginX = 0;
    int marginY = 0;
    bool round = false;
};
// The display's scales for a client area.
Scales DisplayScales(Size client, double pixelsPerTextMm);
// A printer's: its pixels per millimetre each way (2.5 when a size is unknown), the text
// scale the vertical one, positions moved by the margins of 21 mm across and 20 mm down.
Scales PrinterScales(double pixelsPerMmX, double pixelsPerMmY);

// An area's rectangle and text height in millimetres: width (default 100), height (100),
// left (0), top (0), text height (5).
struct AreaGeometry {
    double width = 100;
    double height = 100;
    double left = 0;
    double top = 0;
    double textMm = 5;
};
// A key that is missing or no finite number keeps its default.
AreaGeometry ReadAreaGeometry(Atom* area);

// The area's rectangle in pixels.
Rect AreaRect(Atom* area, const Scales& scales);
// The area's text height in pixels (at least 1).
int AreaTextHeight(Atom* area, const Scales& scales);
// A point hits an area when it lies strictly inside its rectangle.
bool HitsArea(const Rect& rect, Point p);

// The screen whose "tunniste" is id, or null (also when there is no group "näyttö").
Atom* FindScreen(const char* id);
Atom* FindScreen(const std::string& id);
// Whether the tree has a group "näyttö" at all.
bool HasScreens();
// The screen named by the "alinäyttö" of screen, or null.
Atom* SubScreenOf(Atom* screen);
// The areas of one kind of screen, in definition order.
std::vector<Atom*> AreasOf(Atom* screen, AreaKind kind);
// The blocks of that (Latin-1) name inside screen, in definition order.
std::vector<Atom*> BlocksOf(Atom* screen, const std::string& name);
// Calls visit for every choice area of every screen (both kinds).
void ForEachChoiceArea(void (*visit)(Atom* area));

// A choice area's state: "1" is chosen, anything else (no "valinta" too) is not.
bool IsChosen(Atom* area);
// Sets "valinta" to "1" or "0", giving the area the key when it has none. 1 done.
int SetChosen(Atom* area, bool chosen);

// The area's text as shown ("teksti" through the constant texts).
std::string AreaText(Atom* area);
// An Atom's own value by name, or null.
const char* AreaValue(Atom* area, const char* latin1Name);

}  // namespace taskora
