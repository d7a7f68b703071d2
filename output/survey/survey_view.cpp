/*
 * Turns survey points into pixels and mouse positions back into world coordinates, and finds the
 * point nearest the mouse. Fitting and zooming change only the bounds; layoutMapPoints then
 * derives the scales from them, marks each point visible or not and collects the strokes.
 * NearestPointIndex takes up the points so marked, so it is built after a layout. It keeps plain
 * pointers into the list and must be rebuilt or cleared before use once points are released.
 */
#include "output/survey/survey_view.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>

#include "output/survey/survey_points.h"

namespace taskora {

namespace {

constexpr double kNoPointBound = 1e8;  // a point this far off or farther is not "nearest"
// A range of this many points or fewer is not split further but scanned one by one.
constexpr uint32_t kLeafSize = 16;

// PixelOf can yield the very ends of the int range, where adding even a marker offset of 3 would
// overflow; hence the sum in 64 bits.
int addClamped(int a, int b) {
    long long sum = static_cast<long long>(a) + b;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

// Written as m > 0 so that a NaN extent also falls back to 100. A single point at 20 thus gets the
// range -80 ... 120.
double marginOf(double low, double high, double margin) {
    double m = (high - low) * margin;
    return m > 0 ? m : 100;
}

}  // namespace

bool ViewIsValid(const ViewBounds& view) { return view.hMax > view.hMin && view.vMax > view.vMin; }

// The scales are left as they were, so they match the new bounds only after SetViewScales.
int FitViewBounds(ViewBounds& view, double hLow, double hHigh, double vLow, double vHigh, double margin) {
    double hm = marginOf(hLow, hHigh, margin);
    double vm = marginOf(vLow, vHigh, margin);
    double hMin = hLow - hm, hMax = hHigh + hm, vMin = vLow - vm, vMax = vHigh + vm;
    if (hMin == view.hMin && hMax == view.hMax && vMin == view.vMin && vMax == view.vMax) return 0;
    view.hMin = hMin;
    view.hMax = hMax;
    view.vMin = vMin;
    view.vMax = vMax;
    return 1;
}

// Needs a view that passes ViewIsValid: equal bounds would divide by zero.
void SetViewScales(ViewBounds& view, int width, int height) {
    view.hScale = width / (view.hMax - view.hMin);
    view.vScale = height / (view.vMax - view.vMin);
}

int PixelOf(double value) {
    // Nearly every pixel lies well inside the int range; NaN fails both comparisons.
    if (value > -1e9 && value < 1e9) return static_cast<int>(value);
    if (std::isnan(value)) return 0;
    double whole = std::trunc(value);
    if (whole >= double(INT_MAX)) return INT_MAX;
    if (whole <= double(INT_MIN)) return INT_MIN;
    return static_cast<int>(whole);
}

Rect NormalisedRect(Point anchor, Point corner) {
    return {std::min(anchor.x, corner.x), std::min(anchor.y, corner.y), std::max(anchor.x, corner.x),
            std::max(anchor.y, corner.y)};
}

// Works with the scales of the last layout, which still describe the picture the rectangle was
// drawn on. With hMin 0 and hScale 2, pixels 100 ... 300 become the range 50 ... 150.
void ZoomInView(ViewBounds& view, const Rect& rect, int width, int height, bool yDown) {
    // Copies of the old lower bounds, because the upper ones are computed from them after the
    // view's own have been overwritten.
    double hMin = view.hMin, vMin = view.vMin;
    view.hMin = rect.left / view.hScale + hMin;
    view.hMax = hMin + rect.right / view.hScale;
    if (yDown) {
        view.vMin = vMin + rect.top / view.vScale;
        view.vMax = vMin + rect.bottom / view.vScale;
    } else {
        // Pixel rows grow downwards but the world axis upwards, so the rectangle's bottom edge
        // gives the lower bound.
        view.vMin = double(height - rect.bottom) / view.vScale + vMin;
        view.vMax = vMin + double(height - rect.top) / view.vScale;
    }
}

int ZoomOutView(ViewBounds& view, const Rect& rect, int width, int height) {
    if (static_cast<long long>(rect.right) - rect.left <= 2 || static_cast<long long>(rect.bottom) - rect.top <= 2)
        return 0;
    // The new scale is the old one reduced by the rectangle's share of the window. For a width of
    // 400, hScale 4, hMin 0 and a rectangle from 50 to 150, hs is 1 and the view becomes -50 ...
    // 350, so the old range 0 ... 100 lands on pixels 50 ... 150.
    double hs = double(rect.right - rect.left) / width * view.hScale;
    double vs = double(rect.bottom - rect.top) / height * view.vScale;
    view.hMin = view.hMin - rect.left / hs;
    // Uses the hMin already moved by the line above; the order matters here and for vMax below.
    view.hMax = width / hs + view.hMin;
    // Measured from the top edge in both modes, as the window always has.
    view.vMin = view.vMin - rect.top / vs;
    view.vMax = height / vs + view.vMin;
    return 1;
}

int refitView(MapView& view, const Node* list, double margin) {
    double yLow = 1e10, yHigh = -1e10, xLow = 1e10, xHigh = -1e10;
    bool any = false;
    for (const Node* node = list; node; node = node->next) {
        if (node->type != kTypeSurveyPoint) continue;
        const auto* p = static_cast<const SurveyPoint*>(node);
        any = true;
        if (p->y < yLow) yLow = p->y;
        if (p->y > yHigh) yHigh = p->y;
        if (p->x < xLow) xLow = p->x;
        if (p->x > xHigh) xHigh = p->x;
    }
    // Without a point the extents still hold their starting values, which must not reach the view.
    if (!any) return 0;
    return FitViewBounds(view.bounds, yLow, yHigh, xLow, xHigh, margin);
}

// World y runs across and world x runs up, so the row is subtracted from height. With bounds -100
// ... 100, scales of 2 and height 400, the point y 0, x 50 lands on pixel (200, 99).
Point MapPixelOf(const ViewBounds& view, double y, double x, int height) {
    return {PixelOf((y - view.hMin) * view.hScale + 0.5), PixelOf(height - ((x - view.vMin) * view.vScale + 0.5))};
}

const MapDrawing& layoutMapPoints(MapView& view, Node* list, int width, int height) {
    MapDrawing& drawing = view.drawing;
    // Clearing keeps the vectors' room for the next paint. The returned reference is to this same
    // drawing, so the next layout of the view overwrites it.
    drawing.points.clear();
    drawing.types.clear();
    auto stroke = [&drawing](bool line, Point to) {
        drawing.points.push_back(to);
        drawing.types.push_back(line ? PT_LINETO : PT_MOVETO);
    };
    ViewBounds& b = view.bounds;
    // Must come before the loop, since MapPixelOf reads the scales.
    SetViewScales(b, width, height);
    view.drawnCount = 0;
    bool previousDrawn = false;
    Point previous;
    for (Node* node = list; node; node = node->next) {
        SurveyPoint* p = NodeAs<SurveyPoint>(node);
        if (!p) continue;
        // The comparisons are strict, so a point exactly on a bound is not drawn; one with a NaN
        // coordinate fails them too and is hidden.
        if (!(b.hMin < p->y && p->y < b.hMax && b.vMin < p->x && p->x < b.vMax)) {
            p->visible = 0;
            previousDrawn = false;  // a point outside the view breaks the chain of lines
            continue;
        }
        Point pixel = MapPixelOf(b, p->y, p->x, height);
        // The flag belongs to the later point of the pair. The move back to previous is needed
        // because that point's marker has left the pen elsewhere.
        if (p->lineFlag != 0 && previousDrawn) {
            stroke(false, previous);
            stroke(true, pixel);
        }
        const Marker& marker = MarkerOf(p->pointType);
        for (int i = 0; i < marker.count; ++i) {
            const MarkerStroke& s = marker.strokes[i];
            stroke(s.line, {addClamped(pixel.x, s.dx), addClamped(pixel.y, s.dy)});
        }
        p->visible = 1;
        ++view.drawnCount;
        previous = pixel;
        previousDrawn = true;
    }
    return drawing;
}

std::vector<MapStroke> MapStrokesOf(const MapDrawing& drawing) {
    std::vector<MapStroke> strokes;
    for (size_t i = 0; i < drawing.size(); ++i) strokes.push_back({drawing.types[i] == PT_LINETO, drawing.points[i]});
    return strokes;
}

// Undoes MapPixelOf apart from its rounding. The scales must not be zero, as they are in a fresh
// view, so a layout has to come first.
WorldPosition MapWorldPosition(const ViewBounds& view, Point mouse, int height) {
    return {mouse.x / view.hScale + view.hMin, double(height - mouse.y) / view.vScale + view.vMin};
}

void NearestPointIndex::clear() {
    m_points.clear();
    m_cells.clear();
}

void NearestPointIndex::build(Node* list) {
    clear();
    uint32_t order = 0;
    double hLow = HUGE_VAL, hHigh = -HUGE_VAL, vLow = HUGE_VAL, vHigh = -HUGE_VAL;
    // Order advances for skipped nodes too; it only has to rise along the list to settle ties.
    for (Node* node = list; node; node = node->next, ++order) {
        SurveyPoint* p = NodeAs<SurveyPoint>(node);
        // A point with a coordinate that is not finite is never nearer than the bound.
        if (!p || !p->visible || !std::isfinite(p->y) || !std::isfinite(p->x)) continue;
        m_points.push_back({p->y, p->x, order, p});
        hLow = std::min(hLow, p->y);
        hHigh = std::max(hHigh, p->y);
        vLow = std::min(vLow, p->x);
        vHigh = std::max(vHigh, p->x);
    }
    if (m_points.empty()) return;
    sortInZOrder(hLow, hHigh, vLow, vHigh);
    m_cells.reserve(2 * m_points.size() / kLeafSize + 2);
    // The root is the first cell pushed, so nearest can start at index 0.
    buildCell(0, uint32_t(m_points.size()));
    // The keys serve only splitOf while the tree is built.
    m_keys = {};
}

namespace {

// The low 16 bits of v on the even bits.
uint32_t spreadBits(uint32_t v) {
    // Each step moves the upper half of every group away and masks out the copies, until a zero
    // follows each bit: 3 (binary 11) becomes 5 (binary 101).
    v &= 0xFFFF;
    v = (v | (v << 8)) & 0x00FF00FF;
    v = (v | (v << 4)) & 0x0F0F0F0F;
    v = (v | (v << 2)) & 0x33333333;
    v = (v | (v << 1)) & 0x55555555;
    return v;
}

// Where value lies in [low, low + span], as 0 ... 65535.
uint32_t gridOf(double value, double low, double scale) {
    const double at = (value - low) * scale;
    // The test also sends NaN to 0, and the cap keeps the conversion in range.
    return at > 0 ? uint32_t(std::min(at, 65535.0)) : 0;
}

}  // namespace

void NearestPointIndex::sortInZOrder(double hLow, double hHigh, double vLow, double vHigh) {
    // Neighbours on the map become neighbours in the array, so that halving a range of it
    // halves the space it covers, without a selection at every level of the tree.
    const double hScale = hHigh > hLow ? 65535 / (hHigh - hLow) : 0;
    const double vScale = vHigh > vLow ? 65535 / (vHigh - vLow) : 0;
    const size_t n = m_points.size();
    std::vector<uint32_t> keys(n), order(n), sorted(n);
    for (size_t i = 0; i < n; ++i) {
        // y takes the even bits and x the odd ones: grid place (2, 3) gives 4 | 5 << 1 = 14.
        keys[i] = spreadBits(gridOf(m_points[i].y, hLow, hScale)) | spreadBits(gridOf(m_points[i].x, vLow, vScale)) << 1;
        order[i] = uint32_t(i);
    }
    // Two stable counting passes of 16 bits each.
    std::vector<uint32_t> counts(65537);
    // The low half goes first; the second pass is stable and so keeps its order among equal high
    // halves.
    for (int shift : {0, 16}) {
        std::fill(counts.begin(), counts.end(), 0);
        // Counting one slot higher makes counts[d], once summed, the first output place of digit
        // d. That is why there are 65537 slots.
        for (uint32_t i : order) ++counts[((keys[i] >> shift) & 0xFFFF) + 1];
        for (size_t d = 1; d < counts.size(); ++d) counts[d] += counts[d - 1];
        for (uint32_t i : order) sorted[counts[(keys[i] >> shift) & 0xFFFF]++] = i;
        order.swap(sorted);
    }
    std::vector<Entry> inOrder;
    inOrder.reserve(n);
    m_keys.clear();
    m_keys.reserve(n);
    // Points and keys are reordered together, because splitOf finds a position in m_keys that
    // buildCell uses for m_points.
    for (uint32_t i : order) {
        inOrder.push_back(m_points[i]);
        m_keys.push_back(keys[i]);
    }
    m_points.swap(inOrder);
}

// Needs a sorted range of at least two entries. Both halves are then never empty, so the recursion
// ends. For keys 4 ... 7 the highest differing bit is 2 and the prefix 6, which parts 4, 5 from 6,
// 7.
uint32_t NearestPointIndex::splitOf(uint32_t first, uint32_t last) const {
    // At the highest bit where the range's keys differ, so that each half is one block of
    // the grid: halves that straddle a jump of the curve would have boxes far too large.
    const uint32_t low = m_keys[first], high = m_keys[last - 1];
    // Equal keys offer no bit to split on, so the range is halved by count.
    if (low == high) return first + (last - first) / 2;
    const uint32_t bit = std::bit_floor(low ^ high);
    const uint32_t prefix = high & ~(bit - 1);
    return uint32_t(std::lower_bound(m_keys.begin() + first, m_keys.begin() + last, prefix) - m_keys.begin());
}

int32_t NearestPointIndex::buildCell(uint32_t first, uint32_t last) {
    const int32_t index = int32_t(m_cells.size());
    // Reserves the parent's place before its children. The recursion may move m_cells, so the box
    // is gathered in a local and stored by index at the end.
    m_cells.push_back({0, 0, 0, 0, first, last, -1, -1});
    Cell box{m_points[first].y, m_points[first].y, m_points[first].x, m_points[first].x, first, last, -1, -1};
    if (last - first <= kLeafSize) {
        for (uint32_t i = first + 1; i < last; ++i) {
            box.hLow = std::min(box.hLow, m_points[i].y);
            box.hHigh = std::max(box.hHigh, m_points[i].y);
            box.vLow = std::min(box.vLow, m_points[i].x);
            box.vHigh = std::max(box.vHigh, m_points[i].x);
        }
    } else {
        const uint32_t middle = splitOf(first, last);
        box.left = buildCell(first, middle);
        box.right = buildCell(middle, last);
        // These references may be taken only now, after both children have been built.
        const Cell& l = m_cells[size_t(box.left)];
        const Cell& r = m_cells[size_t(box.right)];
        box.hLow = std::min(l.hLow, r.hLow);
        box.hHigh = std::max(l.hHigh, r.hHigh);
        box.vLow = std::min(l.vLow, r.vLow);
        box.vHigh = std::max(l.vHigh, r.vHigh);
    }
    m_cells[size_t(index)] = box;
    return index;
}

void NearestPointIndex::search(int32_t index, double h, double v, double& best, uint32_t& bestOrder,
                               const Entry*& found) const {
    const Cell& cell = m_cells[index];
    if (cell.left < 0) {
        for (uint32_t i = cell.first; i < cell.last; ++i) {
            const Entry& e = m_points[i];
            double sum = std::fabs(h - e.y) + std::fabs(v - e.x);
            // The array is in grid order, so ties need the list position. Requiring found keeps a
            // point at exactly the starting bound out.
            if (sum < best || (found && sum == best && e.order < bestOrder)) {
                best = sum;
                bestOrder = e.order;
                found = &e;
            }
        }
        return;
    }
    // Rounding is monotone, so the distance to a cell's box never exceeds the computed sum
    // of any point inside it; a cell is skipped only when it cannot even tie.
    auto boundOf = [h, v](const Cell& c) {
        // Distance along one axis, 0 when the position lies within the box's range: h 10 against
        // 12 ... 15 gives 2.
        double dh = h < c.hLow ? c.hLow - h : h > c.hHigh ? h - c.hHigh : 0;
        double dv = v < c.vLow ? c.vLow - v : v > c.vHigh ? v - c.vHigh : 0;
        return dh + dv;
    };
    int32_t near = cell.left, far = cell.right;
    double nearBound = boundOf(m_cells[near]), farBound = boundOf(m_cells[far]);
    // Visiting the nearer child first lowers best early, so the other can more often be skipped.
    if (farBound < nearBound) {
        std::swap(near, far);
        std::swap(nearBound, farBound);
    }
    // Equality must still descend: the cell may hold an equally near point that comes earlier in
    // the list.
    if (nearBound <= best) search(near, h, v, best, bestOrder, found);
    if (farBound <= best) search(far, h, v, best, bestOrder, found);
}

SurveyPoint* NearestPointIndex::nearest(double h, double v) const {
    if (m_cells.empty() || std::isnan(h) || std::isnan(v)) return nullptr;
    double best = kNoPointBound;
    uint32_t bestOrder = 0;
    const Entry* found = nullptr;
    search(0, h, v, best, bestOrder, found);
    return found ? found->point : nullptr;
}

// The strict comparison keeps the first of equally near points, the same rule as the index.
SurveyPoint* NearestVisiblePointByScan(Node* list, double h, double v) {
    double best = kNoPointBound;
    SurveyPoint* found = nullptr;
    for (Node* node = list; node; node = node->next) {
        SurveyPoint* p = NodeAs<SurveyPoint>(node);
        if (!p || !p->visible) continue;
        double sum = std::fabs(h - p->y) + std::fabs(v - p->x);
        if (sum < best) {
            best = sum;
            found = p;
        }
    }
    return found;
}

// The point is picked by the sum of the axis distances, but the distance printed is the straight
// line: offsets of 3 and 4 show 5.000, not 7.
int FormatMapInfoText(char* target, size_t size, double h, double v, const SurveyPoint* nearest, int32_t drawnCount) {
    if (!target || size == 0) return 0;
    int length;
    if (nearest)
        length = std::snprintf(target, size, "(x %.1f y %.1f) - [n %d t %d] (x %.3f y %.3f z %.3f) = %.3f t %ld", v, h,
                               nearest->pointNumber, nearest->pointType, nearest->x, nearest->y, nearest->z,
                               std::hypot(h - nearest->y, v - nearest->x), long(drawnCount));
    else
        length = std::snprintf(target, size, "(x %.1f y %.1f)", v, h);
    if (length < 0) {
        target[0] = 0;
        return 0;
    }
    // snprintf reports the length the whole text would need, so a cut text counts as size - 1: 300
    // characters into 256 yields 255.
    return length < int(size) ? length : int(size) - 1;
}

}  // namespace taskora
