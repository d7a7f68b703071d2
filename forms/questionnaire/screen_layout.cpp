/*
 * Computes the drawing steps for areas and whole screens without touching a device context; text
 * width comes in as a function, so the same code serves window and paper. LayOutScreen walks the
 * kinds in drawing order and LayOutArea picks the helper for each, which appends its steps to a
 * shared list. Replay order is list order, so later steps cover earlier ones. The scale line's
 * geometry is kept in one place, and ScaleValueAt and ScaleMarkX are inverses on it, so a mark
 * lands where the tap was.
 */
#include "forms/questionnaire/screen_layout.h"

#include <algorithm>

#include "core/node.h"
#include "core/numbers.h"
#include "core/tree_queries.h"
#include "forms/questionnaire/input_mask.h"
#include "forms/questionnaire/screen_text.h"
#include "shell/environ_names.h"

namespace taskora {

namespace {

// These sizes are in pixels and do not grow with the scales, so on a fine printer the crosses come
// out thinner than on the display.
constexpr int kScaleMarkPen = 4;
constexpr int kChoiceCrossPen = 6;
// A pen 6 wide reaches about 3 pixels to either side of its line, so this inset keeps the cross
// about within the square.
constexpr int kChoiceCrossInset = 3;

DrawStep fill(const Rect& r) {
    DrawStep s;
    s.kind = DrawStep::kWhiteFill;
    s.rect = r;
    return s;
}

DrawStep outline(const Rect& r) {
    DrawStep s;
    s.kind = DrawStep::kOutline;
    s.rect = r;
    return s;
}

DrawStep line(Point from, Point to, int width) {
    DrawStep s;
    s.kind = DrawStep::kLine;
    s.from = from;
    s.to = to;
    s.penWidth = width;
    return s;
}

DrawStep text(const std::string& t, Point at, int height) {
    DrawStep s;
    s.kind = DrawStep::kText;
    s.text = t;
    s.at = at;
    s.textHeight = height;
    return s;
}

// An X of two lines from corner to corner of r.
void cross(std::vector<DrawStep>& steps, const Rect& r, int width) {
    steps.push_back(line({r.left, r.top}, {r.right, r.bottom}, width));
    steps.push_back(line({r.left, r.bottom}, {r.right, r.top}, width));
}

void wrapped(std::vector<DrawStep>& steps, const std::string& t, const Rect& r, int height, const AreaTextWidth& width) {
    // Fixes the height so that the wrapping code can measure by text alone. The lambda holds
    // references to the arguments and must not outlive this call.
    const TextWidth measure = [&](const std::string& s) { return width(s, height); };
    for (const PlacedLine& l : PlaceWrappedText(t, r, height, measure)) steps.push_back(text(l.text, l.at, height));
}

// An input area shows its buffer; one never typed into shows its mask's empty form.
std::string inputText(Atom* area) {
    // Tests whether the key is there, not whether it has content, so a buffer that was typed into
    // and emptied again does not bring the mask back.
    if (ValueInNumber(area, kNameTeksti)) return AreaText(area);
    return EmptyForm(MaskOf(ValueIn(area, "muoto")));
}

// An area 100 by 40 at the origin gets its line from x 10 to 90 at height 20, with end ticks from
// 10 to 30. The labels start at the ticks' foot, the last one moved left by its own width to end
// at the right edge. A mark at the middle value is a cross from 40 to 60 across, as high as the
// ticks.
void scale(std::vector<DrawStep>& steps, Atom* area, const Rect& r, int height, const AreaTextWidth& width,
           std::optional<double> mark) {
    const ScaleLine l = ScaleLineOf(area, r);
    const int x0 = static_cast<int>(l.x0), x1 = static_cast<int>(l.x1);
    const int y0 = static_cast<int>(l.y0), y1 = static_cast<int>(l.y1), mid = (y0 + y1) / 2;
    steps.push_back(outline(r));
    steps.push_back(line({x0, mid}, {x1, mid}, 1));
    steps.push_back(line({x0, y0}, {x0, y1}, 1));
    steps.push_back(line({x1, y0}, {x1, y1}, 1));
    steps.push_back(text(ScreenText(ValueIn(area, "janan alkuteksti")), {r.left, y1}, height));
    const std::string endLabel = ScreenText(ValueIn(area, "janan lopputeksti"));
    steps.push_back(text(endLabel, {r.right - width(endLabel, height), y1}, height));
    // No mark is drawn before a value is set, nor for a value outside the line's two numbers.
    if (!mark) return;
    const std::optional<double> at = ScaleMarkX(l, *mark);
    if (!at) return;
    const int x = static_cast<int>(*at), half = (y1 - y0) / 2;
    cross(steps, {x - half, mid - half, x + half, mid + half}, kScaleMarkPen);
}

void choice(std::vector<DrawStep>& steps, Atom* area, const Rect& r, int height, const AreaTextWidth& width) {
    const int side = r.bottom - r.top;
    // The box is a square at the right end, as wide as the area is high: 100 by 20 gives a box
    // from 80 to 100 and leaves 0 to 80 for the text. In an area narrower than it is high, max
    // stops the box at the left edge, and the text is left with no width.
    const Rect square{std::max(r.left, r.right - side), r.top, r.right, r.bottom};
    steps.push_back(outline(r));
    steps.push_back(outline(square));
    if (IsChosen(area)) {
        cross(steps, {square.left + kChoiceCrossInset, square.top + kChoiceCrossInset, square.right - kChoiceCrossInset,
                      square.bottom - kChoiceCrossInset},
              kChoiceCrossPen);
    }
    wrapped(steps, AreaText(area), {r.left, r.top, square.left, r.bottom}, height, width);
}

void codeKey(std::vector<DrawStep>& steps, Atom* area, const Rect& r, int height, const AreaTextWidth& width) {
    DrawStep key;
    key.kind = DrawStep::kKeyShape;
    key.rect = r;
    // The corner ellipses take an eighth of each side, so a key of 80 by 40 gets corners of 10 by
    // 5.
    key.corner = {(r.right - r.left) / 8, (r.bottom - r.top) / 8};
    steps.push_back(key);
    wrapped(steps, AreaText(area), r, height, width);
}

}  // namespace

// The line covers the middle 80 % of the width and the ticks the middle half of the height. The
// ends stay doubles here; drawing cuts them to whole pixels.
ScaleLine ScaleLineOf(Atom* area, const Rect& r) {
    ScaleLine l;
    const double w = r.right - r.left, h = r.bottom - r.top;
    l.x0 = r.left + 0.1 * w;
    l.x1 = r.left + 0.9 * w;
    l.y0 = r.top + 0.25 * h;
    l.y1 = r.top + 0.75 * h;
    l.start = ParseNumber(ValueIn(area, "janan alkupiste"));
    l.end = ParseNumber(ValueIn(area, "janan loppupiste"));
    return l;
}

// With a line from 10 to 90 standing for 0 to 10, a tap at 30 gives 2.5. The test before the
// division catches a line without length, as in an area of zero width, which would otherwise
// divide by zero.
double ScaleValueAt(const ScaleLine& l, int px) {
    if (px < l.x0) return l.start;
    if (px > l.x1) return l.end;
    if (l.start == l.end || l.x1 <= l.x0) return l.start;
    return l.start + (l.end - l.start) * (px - l.x0) / (l.x1 - l.x0);
}

std::optional<double> ScaleMarkX(const ScaleLine& l, double value) {
    // A line may run from the larger number to the smaller one.
    if (l.start == l.end || value < std::min(l.start, l.end) || value > std::max(l.start, l.end)) return std::nullopt;
    // Both differences change sign together on a reversed line, so the formula holds both ways: on
    // a line from 10 to 90, the value 2.5 lands at 30 for 0 to 10 and at 70 for 10 to 0.
    return l.x0 + (l.x1 - l.x0) * (value - l.start) / (l.end - l.start);
}

DrawStep MarkStep(const std::string& t, Point at, int height, const AreaTextWidth& width) {
    // A text step is placed by its top-left corner, so half the size is taken off: text 20 wide
    // and 12 high at (50, 40) starts at (40, 34).
    return text(t, {at.x - width(t, height) / 2, at.y - height / 2}, height);
}

std::vector<DrawStep> LayOutArea(AreaKind kind, Atom* area, const Scales& scales, const AreaTextWidth& width,
                                 std::optional<double> scaleMark) {
    std::vector<DrawStep> steps;
    const Rect r = AreaRect(area, scales);
    const int height = AreaTextHeight(area, scales);
    switch (kind) {
    case AreaKind::kClear: steps.push_back(fill(r)); break;
    case AreaKind::kText: wrapped(steps, AreaText(area), r, height, width); break;
    case AreaKind::kPicture: {
        const char* bitmap = ValueIn(area, "bitmap");
        const std::string which = bitmap ? bitmap : "";
        // Only these two names have a figure; any other value, or none, draws nothing for the
        // area.
        if (which != "etukuva" && which != "takakuva") break;
        DrawStep picture;
        picture.kind = DrawStep::kPicture;
        picture.rect = r;
        picture.front = which == "etukuva";
        steps.push_back(picture);
        break;
    }
    case AreaKind::kInput: wrapped(steps, inputText(area), r, height, width); break;
    case AreaKind::kScale: scale(steps, area, r, height, width, scaleMark); break;
    case AreaKind::kChoice:
    case AreaKind::kMeasurementChoice: choice(steps, area, r, height, width); break;
    case AreaKind::kCodeKey: codeKey(steps, area, r, height, width); break;
    }
    return steps;
}

std::vector<DrawStep> LayOutScreen(Atom* screen, const Scales& scales, const AreaTextWidth& width,
                                   const ScaleMarkOf& marks) {
    std::vector<DrawStep> steps;
    // Clearing areas come first in this order, so they cannot wipe out other areas of the same
    // screen, wherever the definition lists them.
    for (AreaKind kind : kDrawingOrder) {
        for (Atom* area : AreasOf(screen, kind)) {
            std::optional<double> mark;
            // An empty marks function is allowed and leaves scales unmarked; calling it without
            // this test would throw.
            if (kind == AreaKind::kScale && marks) mark = marks(area);
            std::vector<DrawStep> own = LayOutArea(kind, area, scales, width, mark);
            steps.insert(steps.end(), own.begin(), own.end());
        }
    }
    return steps;
}

}  // namespace taskora
