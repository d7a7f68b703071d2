/*
 * Turns an NC program into move and line strokes for a window, and converts between world units
 * and pixels. The fit sets the world bounds, layoutNcProgram then derives the scales from the
 * client size, and NcPixelOf and NcWorldPosition depend on both. Mode 4 differs from the other
 * modes only in the direction of the vertical axis.
 */
#include "output/nc/nc_view.h"

#include <cstdint>
#include <cstdio>

#include "output/nc/nc_program.h"
#include "output/survey/survey_points.h"

namespace taskora {

namespace {

struct Extents {
    double xLow, xHigh, yLow, yHigh;
};

// Each axis starts inverted, low at start and high at -start, so the first word replaces both
// ends: X10 then X4 gives 4 to 10. An axis without words stays inverted.
Extents extentsOf(Node* program, double start) {
    Extents e{start, -start, start, -start};
    for (NcWord* block = FirstNcBlock(program); block; block = NextNcBlock(block))
        for (NcWord* word = block; word; word = NextNcWord(word)) {
            if (word->letter == 'X') {
                if (word->value < e.xLow) e.xLow = word->value;
                if (word->value > e.xHigh) e.xHigh = word->value;
            } else if (word->letter == 'Y') {
                if (word->value < e.yLow) e.yLow = word->value;
                if (word->value > e.yHigh) e.yHigh = word->value;
            }
        }
    return e;
}

void addClampedStroke(std::vector<MapStroke>& strokes, bool line, Point at, int dx, int dy) {
    auto add = [](int a, int b) {
        // The sum is made in 64 bits and then held to the int range: 2147483645 + 10 gives
        // 2147483647 rather than overflowing.
        long long s = static_cast<long long>(a) + b;
        return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : int(s);
    };
    strokes.push_back({line, {add(at.x, dx), add(at.y, dy)}});
}

}  // namespace

int refitNcView(NcView& view, Node* program, double margin) {
    if (!FirstNcBlock(program)) return 0;
    Extents e = extentsOf(program, 1e10);
    return FitViewBounds(view.bounds, e.xLow, e.xHigh, e.yLow, e.yHigh, margin);
}

void measureNcPlate(NcView& view, Node* program) {
    Extents e = extentsOf(program, 1e30);
    view.plateWidth = e.xHigh - e.xLow;
    view.plateHeight = e.yHigh - e.yLow;
}

Point NcPixelOf(const NcView& view, double x, double y, int height) {
    const ViewBounds& b = view.bounds;
    int sx = PixelOf((x - b.hMin) * b.hScale + 0.5);
    // With vMin 0, vScale 2 and height 400, y 50 gives offset 100.5; mode 4 converts that, the
    // other modes convert 299.5, because pixel rows count downwards.
    double offset = (y - b.vMin) * b.vScale + 0.5;
    return {sx, PixelOf(view.mode == 4 ? offset : height - offset)};
}

WorldPosition NcWorldPosition(const NcView& view, Point mouse, int height) {
    const ViewBounds& b = view.bounds;
    double h = mouse.x / b.hScale + b.hMin;
    // Undoes NcPixelOf except for its half pixel: in mode 1, row 300 of 400 at vScale 2 and vMin 0
    // gives 50. The scales are divisors, so they must be set before this is called.
    double v = view.mode == 4 ? mouse.y / b.vScale + b.vMin : double(height - mouse.y) / b.vScale + b.vMin;
    return {h, v};
}

std::vector<NcHole> walkNcBlocks(const NcView& view, Node* program, int height) {
    std::vector<NcHole> holes;
    const ViewBounds& b = view.bounds;
    // The position carries over between blocks: X10 Y5 followed by a block with only Y8 gives (10,
    // 5) and (10, 8).
    double x = 0, y = 0;
    for (NcWord* block = FirstNcBlock(program); block; block = NextNcBlock(block)) {
        bool drill = false;
        for (NcWord* word = block; word; word = NextNcWord(word)) {
            if (word->letter == 'X') x = word->value;
            else if (word->letter == 'Y') y = word->value;
            else if (word->letter == 'D') drill = true;
        }
        bool inside = b.hMin < x && x < b.hMax && b.vMin < y && y < b.vMax;
        holes.push_back({x, y, drill, inside, NcPixelOf(view, x, y, height)});
    }
    return holes;
}

std::vector<MapStroke> layoutNcProgram(NcView& view, Node* program, int width, int height) {
    std::vector<MapStroke> strokes;
    SetViewScales(view.bounds, width, height);
    Point origin = NcPixelOf(view, 0, 0, height);
    int up = view.mode == 4 ? 10 : -10;
    strokes.push_back({false, origin});
    addClampedStroke(strokes, true, origin, 10, 0);
    strokes.push_back({false, origin});
    addClampedStroke(strokes, true, origin, 0, up);
    const Marker& diamond = MarkerOf(1);
    for (const NcHole& hole : walkNcBlocks(view, program, height)) {
        if (!hole.inside) continue;
        // Every offset counts from the hole's pixel, not from the end of the previous stroke.
        for (int i = 0; i < diamond.count; ++i)
            addClampedStroke(strokes, diamond.strokes[i].line, hole.pixel, diamond.strokes[i].dx, diamond.strokes[i].dy);
    }
    return strokes;
}

void zoomInNcView(NcView& view, const Rect& rect, int width, int height) {
    ZoomInView(view.bounds, rect, width, height, view.mode == 4);
}

int zoomOutNcView(NcView& view, const Rect& rect, int width, int height) {
    return ZoomOutView(view.bounds, rect, width, height);
}

int FormatNcInfoText(char* target, size_t size, const NcView& view, Point mouse, int height) {
    if (!target || size == 0) return 0;
    WorldPosition at = NcWorldPosition(view, mouse, height);
    int length = std::snprintf(target, size, "(x %.1f y %.1f) levy (%.0f,%.0f)", at.v, at.h, view.plateHeight,
                               view.plateWidth);
    if (length < 0) {
        target[0] = 0;
        return 0;
    }
    // snprintf reports the length the full text would need; 40 wanted in a size of 32 yields 31,
    // the characters actually stored.
    return length < int(size) ? length : int(size) - 1;
}

}  // namespace taskora
