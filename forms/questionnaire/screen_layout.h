// What a questionnaire screen draws, as a list of drawing steps computed from the screen's
// areas alone: the window (or a printer page) replays them on its device context, and
// tests read them without a window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/questionnaire/screen_areas.h"
#include "platform/geometry.h"

namespace taskora {

struct Atom;

struct DrawStep {
    enum Kind {
        kWhiteFill,  // rect filled white
        kOutline,    // rect's outline, one-pixel black pen, nothing filled
        kKeyShape,   // a rounded rectangle over rect with corner ellipses of corner
        kLine,       // from .. to with a black pen penWidth pixels wide
        kText,       // text with its top-left corner at at, textHeight pixels high
        kPicture,    // the front (front = true) or back body figure stretched over rect
    };
    Kind kind = kWhiteFill;
    Rect rect;
    Size corner;
    Point from, to;
    int penWidth = 1;
    std::string text;  // Latin-1
    Point at;
    int textHeight = 0;
    bool front = true;
};

// The width of text in the areas' font of that height.
using AreaTextWidth = std::function<int(const std::string& text, int height)>;

// The scale line's value of a scale area: what a tap sets, for the mark.
using ScaleMarkOf = std::function<std::optional<double>(Atom* scale)>;

// The steps of one area of the kind.
std::vector<DrawStep> LayOutArea(AreaKind kind, Atom* area, const Scales& scales, const AreaTextWidth& width,
                                 std::optional<double> scaleMark = std::nullopt);
// Every area of screen, kind by kind in the drawing order, each kind in definition order.
std::vector<DrawStep> LayOutScreen(Atom* screen, const Scales& scales, const AreaTextWidth& width,
                                   const ScaleMarkOf& marks = {});
// A pain mark: its text centred on the point.
DrawStep MarkStep(const std::string& text, Point at, int textHeight, const AreaTextWidth& width);

// A scale line's ends and the two numbers they stand for.
struct ScaleLine {
    double x0 = 0, x1 = 0;  // the line's ends across
    double y0 = 0, y1 = 0;  // its end ticks' top and bottom
    double start = 0, end = 0;
};
ScaleLine ScaleLineOf(Atom* scale, const Rect& rect);
// The value a tap at px gives: the start left of the line, the end right of it, otherwise
// in proportion along it (the start when the two numbers are equal).
double ScaleValueAt(const ScaleLine& line, int px);
// Where the mark of value stands across; none when the ends are equal or value lies
// outside them.
std::optional<double> ScaleMarkX(const ScaleLine& line, double value);

}  // namespace taskora
