/*
 * Implements the part of drawing that does not depend on the surface: the selected pen, brush,
 * font, origins and clip, the save stack, and the geometry of shapes, text and pictures. A drawing
 * call converts logical to device coordinates, adds a DrawRecord when a recording is attached,
 * hands the work to a lower-level step such as drawLine, fillRect or blitBitmap, and then reports
 * the touched area through changed(). The clip is kept in device coordinates, while the current
 * position stays logical. Everything in m_state travels with SaveDC and RestoreDC; the paint area
 * and the recording do not.
 */
#include "platform/dc.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace taskora {
namespace {

// Cuts each rectangle separately and drops those left empty, so an empty list means that nothing
// of the area remains.
std::vector<Rect> intersected(const std::vector<Rect>& rects, const Rect& with) {
    std::vector<Rect> out;
    for (const Rect& r : rects) {
        Rect both{std::max(r.left, with.left), std::max(r.top, with.top), std::min(r.right, with.right),
                  std::min(r.bottom, with.bottom)};
        if (!both.isEmpty()) out.push_back(both);
    }
    return out;
}

Rect boundsOf(const std::vector<Rect>& rects) {
    // Without this, front() would be called on an empty vector; an empty clip has empty bounds.
    if (rects.empty()) return {};
    Rect b = rects.front();
    for (const Rect& r : rects)
        b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right), std::max(b.bottom, r.bottom)};
    return b;
}

}  // namespace

DeviceContext::DeviceContext() {
    m_state.pen = StockPen(BLACK_PEN);
    m_state.brush = StockBrush(WHITE_BRUSH);
    m_state.font = SystemFont();
}

DeviceContext::~DeviceContext() = default;

// Like the setters below, returns the previous value, so a caller can put it back after drawing
// without saving the whole state.
Pen DeviceContext::SelectPen(const Pen& pen) { return std::exchange(m_state.pen, pen); }
Brush DeviceContext::SelectBrush(const Brush& brush) { return std::exchange(m_state.brush, brush); }
Font DeviceContext::SelectFont(const Font& font) { return std::exchange(m_state.font, font); }
Color DeviceContext::SetTextColor(Color color) { return std::exchange(m_state.textColor, color); }
Color DeviceContext::SetBkColor(Color color) { return std::exchange(m_state.bkColor, color); }
// Any mode other than TRANSPARENT is stored as OPAQUE, so the state holds just these two values;
// SetPolyFillMode treats ALTERNATE the same way.
int DeviceContext::SetBkMode(int mode) { return std::exchange(m_state.bkMode, mode == TRANSPARENT ? TRANSPARENT : OPAQUE); }
int DeviceContext::SetROP2(int rop) { return std::exchange(m_state.rop2, std::clamp(rop, R2_BLACK, R2_WHITE)); }
int DeviceContext::SetPolyFillMode(int mode) { return std::exchange(m_state.polyFillMode, mode == WINDING ? WINDING : ALTERNATE); }
int DeviceContext::SetStretchBltMode(int mode) { return std::exchange(m_state.stretchMode, mode); }
// The mask keeps the horizontal and vertical alignment fields and discards other flags, because
// TA_CENTER includes the bit of TA_RIGHT and TA_BASELINE that of TA_BOTTOM.
uint32_t DeviceContext::SetTextAlign(uint32_t align) { return std::exchange(m_state.textAlign, align & (TA_CENTER | TA_BASELINE)); }

Point DeviceContext::SetWindowOrg(int x, int y) { return std::exchange(m_state.windowOrg, Point{x, y}); }
Point DeviceContext::SetViewportOrg(int x, int y) { return std::exchange(m_state.viewportOrg, Point{x, y}); }

int DeviceContext::SaveDC() {
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

int DeviceContext::RestoreDC(int savedDepth) {
    // A negative value counts back from the newest save. With three states saved, -1 gives 3 + 1 -
    // 1 = 3, the newest, and -3 gives 1, the oldest.
    int depth = savedDepth < 0 ? static_cast<int>(m_saved.size()) + 1 + savedDepth : savedDepth;
    if (savedDepth == 0 || depth < 1 || depth > static_cast<int>(m_saved.size())) return 0;
    m_state = m_saved[static_cast<size_t>(depth - 1)];
    // Drops the restored state along with those saved after it, so each saved state can be
    // restored once.
    m_saved.resize(static_cast<size_t>(depth - 1));
    return 1;
}

int DeviceContext::clipKind() const {
    // No clip at all means the whole surface, which is one rectangle. That differs from a clip
    // whose list is empty, where nothing can be drawn.
    if (!m_state.clip) return SIMPLEREGION;
    if (m_state.clip->empty()) return NULLREGION;
    return m_state.clip->size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int DeviceContext::IntersectClipRect(int left, int top, int right, int bottom) {
    // Converted with the origins in force now, so moving an origin later leaves the clip where it
    // is on the surface.
    Rect r = toDevice(Rect{left, top, right, bottom});
    // Without a clip yet, intersecting r with itself yields a list of one rectangle, or an empty
    // list when r is empty.
    m_state.clip = m_state.clip ? intersected(*m_state.clip, r) : intersected({r}, r);
    return clipKind();
}

int DeviceContext::SelectClipRect(const Rect* rect) {
    // Replaces the current clip but never reaches beyond the paint area: null goes back to the
    // whole of it, and a rectangle is cut to it.
    m_state.clip = m_paintArea;
    if (rect) {
        Rect r = toDevice(*rect);
        m_state.clip = m_paintArea ? intersected(*m_paintArea, r) : intersected({r}, r);
    }
    return clipKind();
}

int DeviceContext::GetClipBox(Rect* box) {
    Size size = deviceSize();
    Rect device = m_state.clip ? boundsOf(*m_state.clip) : Rect{0, 0, size.cx, size.cy};
    if (box) {
        // The box goes back to the caller in logical coordinates, so it can be compared with what
        // the caller is about to draw.
        Point a = DPtoLP({device.left, device.top});
        Point b = DPtoLP({device.right, device.bottom});
        *box = {a.x, a.y, b.x, b.y};
    }
    return clipKind();
}

bool DeviceContext::insideClip(Point p) const {
    if (!m_state.clip) return true;
    for (const Rect& r : *m_state.clip)
        if (r.contains(p)) return true;
    return false;
}

void DeviceContext::setPaintArea(std::vector<Rect> area) {
    m_paintArea = std::move(area);
    // Takes effect at once and discards any narrower clip set before. m_paintArea keeps its own
    // copy, from which SelectClipRect starts again.
    m_state.clip = m_paintArea;
}

Point DeviceContext::LPtoDP(Point p) const {
    // The mapping only shifts and never scales. With window origin (100, 50) and viewport origin
    // (10, 0), logical (120, 60) becomes device (30, 10). Widths and heights are therefore the
    // same in both systems, which DrawText relies on.
    return {p.x - m_state.windowOrg.x + m_state.viewportOrg.x, p.y - m_state.windowOrg.y + m_state.viewportOrg.y};
}

Point DeviceContext::DPtoLP(Point p) const {
    return {p.x + m_state.windowOrg.x - m_state.viewportOrg.x, p.y + m_state.windowOrg.y - m_state.viewportOrg.y};
}

Rect DeviceContext::toDevice(const Rect& r) const {
    Point a = LPtoDP({r.left, r.top});
    Point b = LPtoDP({r.right, r.bottom});
    // Sorts the corners, so callers may pass them in either order and the steps that follow get
    // left <= right and top <= bottom.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Completes a record with the state at the time of the call, overwriting the pen and brush the
// caller put in. A bitmap record keeps its own raster operation. The clip is stored as its
// bounding box, which for several rectangles can cover more than the clip itself.
void DeviceContext::record(DrawRecord r) {
    if (!m_recording) return;
    r.pen = m_state.pen;
    r.brush = m_state.brush;
    if (r.kind != DrawRecord::BitmapBlt) r.rop = m_state.rop2;
    if (m_state.clip) r.clip = boundsOf(*m_state.clip);
    m_recording->add(std::move(r));
}

static DrawRecord shapeRecord(DrawRecord::Kind kind, const Rect& rect, Color color) {
    DrawRecord r;
    r.kind = kind;
    r.rect = rect;
    r.color = color;
    return r;
}

Point DeviceContext::MoveTo(int x, int y) { return std::exchange(m_state.position, Point{x, y}); }

void DeviceContext::LineTo(int x, int y) {
    Point from = toDevice(m_state.position.x, m_state.position.y);
    Point to = toDevice(x, y);
    // Moved before the null pen is tested, because an invisible line still advances the current
    // position; it is recorded as well.
    m_state.position = {x, y};
    DrawRecord r;
    r.kind = DrawRecord::Line;
    r.from = from;
    r.to = to;
    r.rect = {std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y)};
    r.color = m_state.pen.color;
    record(r);
    if (m_state.pen.style == PS_NULL) return;
    drawLine(from, to);
    int w = m_state.pen.width;
    // Widened by the pen width on each side, since a thick line spreads around its path. The extra
    // 1 turns the inclusive end points into an exclusive right and bottom edge.
    changed({r.rect.left - w, r.rect.top - w, r.rect.right + w + 1, r.rect.bottom + w + 1});
}

// Takes points as PT_MOVETO and PT_LINETO steps, like MoveTo and LineTo in a row, but gathers the
// segments so that drawLines gets them in one call and changed() is reported once for all. Points
// of other types are skipped and leave the position alone.
void DeviceContext::PolyDraw(const Point* points, const uint8_t* types, int count) {
    if (!points || !types || count <= 0) return;
    // Kept from call to call: a map repaints its thousands of lines many times a second.
    static std::vector<Point> ends;
    ends.clear();
    // Starts inside out, so the first segment's min and max replace all four sides; the early
    // return for no segments keeps these values from reaching changed().
    Rect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < count; ++i) {
        if (types[i] == PT_MOVETO) {
            m_state.position = points[i];
            continue;
        }
        if (types[i] != PT_LINETO) continue;
        Point from = toDevice(m_state.position.x, m_state.position.y);
        Point to = toDevice(points[i].x, points[i].y);
        m_state.position = points[i];
        Rect r{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y)};
        if (m_recording) {
            DrawRecord line;
            line.kind = DrawRecord::Line;
            line.from = from;
            line.to = to;
            line.rect = r;
            line.color = m_state.pen.color;
            record(line);
        }
        ends.push_back(from);
        ends.push_back(to);
        bounds = {std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                  std::max(bounds.bottom, r.bottom)};
    }
    if (m_state.pen.style == PS_NULL || ends.empty()) return;
    drawLines(ends);
    int w = m_state.pen.width;
    changed({bounds.left - w, bounds.top - w, bounds.right + w + 1, bounds.bottom + w + 1});
}

void DeviceContext::drawLines(const std::vector<Point>& ends) {
    // Two entries make one segment: four points are two separate lines, not a path of three.
    for (size_t i = 0; i + 1 < ends.size(); i += 2) drawLine(ends[i], ends[i + 1]);
}

void DeviceContext::Polyline(const Point* points, int count) {
    if (!points || count < 2) return;
    // LineTo moves the current position, so it is saved and put back: a polyline neither starts
    // from it nor changes it.
    Point saved = m_state.position;
    MoveTo(points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) LineTo(points[i].x, points[i].y);
    m_state.position = saved;
}

static Rect normalised(int left, int top, int right, int bottom) {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

void DeviceContext::Rectangle(int left, int top, int right, int bottom) {
    Rect r = toDevice(normalised(left, top, right, bottom));
    record(shapeRecord(DrawRecord::Rectangle, r, m_state.pen.color));
    drawShape(DrawRecord::Rectangle, r, 0, 0);
    changed(r);
}

void DeviceContext::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) {
    Rect r = toDevice(normalised(left, top, right, bottom));
    record(shapeRecord(DrawRecord::RoundRect, r, m_state.pen.color));
    drawShape(DrawRecord::RoundRect, r, std::max(0, cornerWidth), std::max(0, cornerHeight));
    changed(r);
}

void DeviceContext::Ellipse(int left, int top, int right, int bottom) {
    Rect r = toDevice(normalised(left, top, right, bottom));
    record(shapeRecord(DrawRecord::Ellipse, r, m_state.pen.color));
    drawShape(DrawRecord::Ellipse, r, 0, 0);
    changed(r);
}

void DeviceContext::Polygon(const Point* points, int count) {
    if (!points || count < 2) return;
    std::vector<Point> device;
    Rect bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < count; ++i) {
        Point p = toDevice(points[i].x, points[i].y);
        device.push_back(p);
        // The 1 is added because right and bottom are exclusive: a vertex at x 9 needs a right
        // edge of 10 to be covered.
        bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x + 1),
                  std::max(bounds.bottom, p.y + 1)};
    }
    DrawRecord rec = shapeRecord(DrawRecord::Polygon, bounds, m_state.pen.color);
    rec.points = device;
    record(rec);
    drawPolygon(device, true);
    changed(bounds);
}

void DeviceContext::FillRect(const Rect& rect, const Brush& brush) {
    Rect r = toDevice(rect);
    if (r.isEmpty()) return;
    DrawRecord rec = shapeRecord(DrawRecord::FilledRect, r, brush.color);
    // Adds the record directly, since record() would replace the brush passed in by the selected
    // one. It comes before the BS_NULL test, so a fill that paints nothing is still recorded.
    if (m_recording) {
        rec.pen = m_state.pen;
        rec.brush = brush;
        rec.rop = R2_COPYPEN;
        if (m_state.clip) rec.clip = boundsOf(*m_state.clip);
        m_recording->add(rec);
    }
    if (brush.style == BS_NULL) return;
    fillRect(r, brush, R2_COPYPEN);
    changed(r);
}

void DeviceContext::FrameRect(const Rect& rect, const Brush& brush) {
    Rect r = toDevice(rect);
    if (r.isEmpty() || brush.style == BS_NULL) return;
    record(shapeRecord(DrawRecord::Rectangle, r, brush.color));
    // Four strips one pixel thick, drawn just inside the rectangle. The corners are covered twice,
    // which does not show because R2_COPYPEN simply overwrites.
    fillRect({r.left, r.top, r.right, r.top + 1}, brush, R2_COPYPEN);
    fillRect({r.left, r.bottom - 1, r.right, r.bottom}, brush, R2_COPYPEN);
    fillRect({r.left, r.top, r.left + 1, r.bottom}, brush, R2_COPYPEN);
    fillRect({r.right - 1, r.top, r.right, r.bottom}, brush, R2_COPYPEN);
    changed(r);
}

void DeviceContext::InvertRect(const Rect& rect) {
    Rect r = toDevice(rect);
    if (r.isEmpty()) return;
    record(shapeRecord(DrawRecord::Inversion, r, kBlack));
    invertRect(r);
    changed(r);
}

void DeviceContext::PatBlt(int x, int y, int width, int height, uint32_t rop) {
    Rect r = toDevice(normalised(x, y, x + width, y + height));
    if (r.isEmpty()) return;
    switch (rop) {
    case DSTINVERT:
        record(shapeRecord(DrawRecord::Inversion, r, kBlack));
        invertRect(r);
        break;
    case BLACKNESS:
        record(shapeRecord(DrawRecord::FilledRect, r, kBlack));
        fillRect(r, CreateSolidBrush(kBlack), R2_COPYPEN);
        break;
    case WHITENESS:
        record(shapeRecord(DrawRecord::FilledRect, r, kWhite));
        fillRect(r, CreateSolidBrush(kWhite), R2_COPYPEN);
        break;
    // Combines the brush with the surface by exclusive or, so the same call made twice restores
    // the pixels.
    case PATINVERT:
        record(shapeRecord(DrawRecord::FilledRect, r, m_state.brush.color));
        if (m_state.brush.style != BS_NULL) fillRect(r, m_state.brush, R2_XORPEN);
        break;
    default:  // PATCOPY and anything not understood
        record(shapeRecord(DrawRecord::FilledRect, r, m_state.brush.color));
        if (m_state.brush.style != BS_NULL) fillRect(r, m_state.brush, R2_COPYPEN);
        break;
    }
    changed(r);
}

void DeviceContext::SetPixel(int x, int y, Color color) {
    Point p = toDevice(x, y);
    record(shapeRecord(DrawRecord::Pixel, {p.x, p.y, p.x + 1, p.y + 1}, color));
    setPixelAt(p, color);
    changed({p.x, p.y, p.x + 1, p.y + 1});
}

Color DeviceContext::GetPixel(int x, int y) { return pixelAt(toDevice(x, y)); }

void DeviceContext::TextOut(int x, int y, const std::string& latin1Text) {
    if (latin1Text.empty()) return;
    Point p = toDevice(x, y);
    // Each field is compared as a whole. Testing single bits would take TA_CENTER (6) for TA_RIGHT
    // (2).
    uint32_t across = m_state.textAlign & TA_CENTER, down = m_state.textAlign & TA_BASELINE;
    if (across != TA_LEFT || down != TA_TOP) {
        Size extent = measureText(latin1Text);
        if (across == TA_CENTER) p.x -= extent.cx / 2;
        else if (across == TA_RIGHT) p.x -= extent.cx;
        // Moves the text up by the ascent, so the given y becomes the line the letters stand on
        // and not their top.
        if (down == TA_BASELINE) p.y -= metrics().tmAscent;
        else if (down == TA_BOTTOM) p.y -= extent.cy;
    }
    textOutAt(p, latin1Text);
}

// Draws with p as the top left corner and ignores the text alignment. TextOut has already applied
// it, and DrawText places its lines from the format flags instead.
void DeviceContext::textOutAt(Point p, const std::string& latin1Text) {
    if (latin1Text.empty()) return;
    Size extent = measureText(latin1Text);
    Rect r{p.x, p.y, p.x + extent.cx, p.y + extent.cy};
    DrawRecord rec = shapeRecord(DrawRecord::Text, r, m_state.textColor);
    rec.text = latin1Text;
    rec.font = m_state.font;
    record(rec);
    drawText(p, latin1Text);
    changed(r);
}

Size DeviceContext::GetTextExtent(const std::string& latin1Text) { return measureText(latin1Text); }

TextMetrics DeviceContext::GetTextMetrics() { return metrics(); }

std::vector<std::string> DeviceContext::wrapLines(const std::string& text, int width, bool wordBreak) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The test allows start to equal the size, so an empty text gives one empty line and a text
    // ending in a line feed gives an empty last one.
    while (start <= text.size()) {
        size_t end = text.find_first_of("\n", start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        if (!wordBreak) {
            lines.push_back(paragraph);
        } else {
            // Words are taken while the line still fits; a single word wider than the line
            // stands alone on its line rather than being lost.
            std::string line;
            size_t i = 0;
            while (i < paragraph.size()) {
                size_t blank = paragraph.find(' ', i);
                std::string word = paragraph.substr(i, blank == std::string::npos ? std::string::npos : blank - i);
                i = blank == std::string::npos ? paragraph.size() : blank + 1;
                std::string candidate = line.empty() ? word : line + " " + word;
                // With characters 8 wide and a width of 60, "one two three" breaks after "one two"
                // (56), because adding "three" would make 104. The blank at the break is dropped.
                if (!line.empty() && measureText(candidate).cx > width) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
            }
            lines.push_back(line);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

int DeviceContext::DrawText(const std::string& latin1Text, Rect& rect, uint32_t format) {
    bool single = format & DT_SINGLELINE;
    std::vector<std::string> lines;
    if (single) {
        std::string flat;
        for (char c : latin1Text)
            if (c != '\r' && c != '\n') flat += c;
        lines.push_back(flat);
    } else {
        lines = wrapLines(latin1Text, rect.width(), format & DT_WORDBREAK);
    }
    int lineHeight = metrics().tmHeight;
    int total = lineHeight * static_cast<int>(lines.size());
    // Measures without drawing. With DT_WORDBREAK the width stays as given, since the lines were
    // wrapped to it; otherwise the right edge moves to the widest line. The bottom is set in both
    // cases.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const auto& l : lines) widest = std::max(widest, measureText(l).cx);
        if (single || !(format & DT_WORDBREAK)) rect.right = rect.left + widest;
        rect.bottom = rect.top + total;
        return total;
    }
    int y = rect.top;
    if (single && (format & DT_VCENTER)) y = rect.top + (rect.height() - lineHeight) / 2;
    if (single && (format & DT_BOTTOM)) y = rect.bottom - lineHeight;
    int drawn = 0;
    for (const auto& line : lines) {
        if (!(format & DT_NOCLIP) && !single && y + lineHeight > rect.bottom) break;
        int w = measureText(line).cx;
        int x = rect.left;
        if (format & DT_CENTER) x = rect.left + (rect.width() - w) / 2;
        else if (format & DT_RIGHT) x = rect.right - w;
        textOutAt(toDevice(x, y), line);
        y += lineHeight;
        drawn += lineHeight;
    }
    return drawn;
}

void DeviceContext::BitBlt(int x, int y, int width, int height, DeviceContext& source, int sx, int sy, uint32_t rop) {
    StretchBlt(x, y, width, height, source, sx, sy, width, height, rop);
}

void DeviceContext::StretchBlt(int x, int y, int width, int height, DeviceContext& source, int sx, int sy,
                               int sourceWidth, int sourceHeight, uint32_t rop) {
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return;
    Rect from = source.toDevice(normalised(sx, sy, sx + sourceWidth, sy + sourceHeight));
    // The source pixels are copied out before anything is written, so source and target may
    // overlap on the same surface.
    Bitmap pixels = source.copyPixels(from);
    StretchBitmap(x, y, width, height, pixels, 0, 0, pixels.width(), pixels.height(), rop);
}

void DeviceContext::DrawBitmap(int x, int y, const Bitmap& bitmap, uint32_t rop) {
    StretchBitmap(x, y, bitmap.width(), bitmap.height(), bitmap, 0, 0, bitmap.width(), bitmap.height(), rop);
}

// BitBlt, StretchBlt and DrawBitmap all end here. The target is logical and may have negative
// extents, which name the same area from another corner; the source rectangle is in the bitmap's
// own pixels and must have a positive size.
void DeviceContext::StretchBitmap(int x, int y, int width, int height, const Bitmap& bitmap, int sx, int sy,
                                  int sourceWidth, int sourceHeight, uint32_t rop) {
    if (bitmap.isEmpty() || width == 0 || height == 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
    Rect target = toDevice(normalised(x, y, x + width, y + height));
    Rect source{sx, sy, sx + sourceWidth, sy + sourceHeight};
    DrawRecord r = shapeRecord(DrawRecord::BitmapBlt, target, kBlack);
    r.rop = static_cast<int>(rop);
    record(r);
    blitBitmap(target, bitmap, source, rop);
    changed(target);
}

void DeviceContext::ScrollDC(int dx, int dy, const Rect* rect) {
    Size size = deviceSize();
    Rect r = rect ? toDevice(*rect) : Rect{0, 0, size.cx, size.cy};
    DrawRecord rec = shapeRecord(DrawRecord::Scroll, r, kBlack);
    // The record has no field of its own for the distance, so a scroll's to holds dx and dy and
    // not a point.
    rec.to = {dx, dy};
    record(rec);
    scrollPixels(dx, dy, r);
    changed(r);
}

std::vector<DrawRecord> DrawRecording::ofKind(DrawRecord::Kind kind) const {
    std::vector<DrawRecord> out;
    for (const auto& r : m_records)
        if (r.kind == kind) out.push_back(r);
    return out;
}

std::vector<std::string> DrawRecording::texts() const {
    std::vector<std::string> out;
    for (const auto& r : m_records)
        if (r.kind == DrawRecord::Text) out.push_back(r.text);
    return out;
}

// Finds the first text drawn that matches exactly, or null. The pointer leads into the recording,
// so it must not be used after those records are gone.
const DrawRecord* DrawRecording::findText(const std::string& text) const {
    for (const auto& r : m_records)
        if (r.kind == DrawRecord::Text && r.text == text) return &r;
    return nullptr;
}

}  // namespace taskora
