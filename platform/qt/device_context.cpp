// Device contexts on Qt: every kind draws into a QImage with QPainter (raster operations
// as composition modes, the clip as the painter's clip region); lines are drawn pixel by
// pixel so that the end pixel stays dark and dotted pens keep GDI's pattern.
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstring>

#include "platform/application.h"
#include "platform/dc.h"
#include "platform/qt/fonts.h"
#include "platform/qt/internal.h"
#include "platform/qt/screen.h"

namespace taskora {
namespace {

// Draws lines, shapes, text and bitmaps into a QImage and asks for the matching part of the window
// or screen to be repainted. ImageDeviceContext overrides the drawing methods of DeviceContext; a
// typical one checks that its window still exists, opens a painter, narrows it to the clip and
// sets the composition mode for the raster operation. The functions at the end choose the image: a
// window's backing, the screen image or a bitmap's own memory. A context only borrows its image,
// which must outlive it.
QPainter::CompositionMode modeOfRop2(int rop) {
    switch (rop) {
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    default: return QPainter::CompositionMode_Source;
    }
}

// The colour a rop draws with, for the rops that ignore the pen's colour.
Color ropColor(int rop, Color c) {
    // modeOfRop2 has no case for black and white and gives them plain source copying, so replacing
    // the colour here is what makes them work.
    if (rop == R2_BLACK) return kBlack;
    if (rop == R2_WHITE) return kWhite;
    return c;
}

QPainter::CompositionMode modeOfBlt(uint32_t rop) {
    switch (rop) {
    case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    case SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case NOTSRCCOPY: return QPainter::RasterOp_NotSource;
    case SRCERASE: return QPainter::RasterOp_SourceAndNotDestination;
    case NOTSRCERASE: return QPainter::RasterOp_NotSourceAndNotDestination;
    case MERGEPAINT: return QPainter::RasterOp_NotSourceOrDestination;
    default: return QPainter::CompositionMode_Source;
    }
}

// GDI's cosmetic pen patterns: runs of on and off pixels.
std::vector<int> patternOf(int style) {
    // Even positions are runs that are on, odd ones runs that are off, and an empty list means a
    // solid line. The lists have even lengths, so wrapping round to the start keeps on and off in
    // step.
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

QRect qrect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

// QRect::right() is the last column inside, while Rect's right is one past it, so the edge is
// worked out from the width: left 10 and width 5 give 15, where right() would say 14.
Rect rectOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

// Holds a pointer to an image owned elsewhere. With a window handle, that window is looked up
// again at each use; kNoWindow stands for an image not tied to a window.
class ImageDeviceContext : public DeviceContext {
public:
    ImageDeviceContext(QImage* image, WindowHandle window) : m_image(image), m_window(window) {
        if (WindowImpl* impl = ImplOf(window)) setRecording(impl->recording.get());
    }

    void markScreen() { m_screen = true; }

    // A paint draws only where the window was invalid.
    void clipToPaint(const QRegion& invalid) {
        std::vector<Rect> area;
        for (const QRect& r : invalid) area.push_back(rectOf(r));
        setPaintArea(std::move(area));
    }

    // A printer page: its own size, resolution and technology.
    void setDevice(int technology, int dpiX, int dpiY) {
        m_technology = technology;
        m_dpiX = dpiX;
        m_dpiY = dpiY;
    }

    // A technology of 0 hands every question to the display. Otherwise sizes come from the image
    // and the resolution, and an index not listed here still gets the display's answer.
    int GetDeviceCaps(int index) override {
        if (!m_technology) return DisplayCaps(index);
        switch (index) {
        case TECHNOLOGY: return m_technology;
        case HORZRES: return m_image->width();
        case VERTRES: return m_image->height();
        // Pixels over dots per inch gives inches, and 25.4 turns them into millimetres: 2480
        // pixels at 300 dpi is 209.97, rounded to 210.
        case HORZSIZE: return static_cast<int>(std::lround(m_image->width() * 25.4 / m_dpiX));
        case VERTSIZE: return static_cast<int>(std::lround(m_image->height() * 25.4 / m_dpiY));
        case LOGPIXELSX: return m_dpiX;
        case LOGPIXELSY: return m_dpiY;
        case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB | RC_SCALING;
        default: return DisplayCaps(index);
        }
    }

    Bitmap copyPixels(const Rect& r) override {
        // The result can be smaller than asked for: a rectangle from -5 to 15 on the image gives a
        // bitmap 15 wide that begins at image column 0. A caller that needs the offset must work
        // it out itself.
        QRect area = qrect(r).intersected(m_image->rect());
        if (area.isEmpty()) return {};
        Bitmap out(area.width(), area.height());
        // Copies row by row, because the bitmap's rows are packed to the cut width while the
        // image's rows keep the full stride.
        for (int y = 0; y < area.height(); ++y)
            std::memcpy(out.bits() + static_cast<size_t>(y) * area.width(),
                        m_image->constScanLine(area.top() + y) + area.left() * 4, area.width() * 4);
        return out;
    }

    Size deviceSize() override { return {m_image->width(), m_image->height()}; }

protected:
    // A context can outlive its window, and the backing image it points to goes with the window,
    // so drawing methods ask this before they touch m_image.
    bool alive() { return m_window == kNoWindow || ImplOf(m_window); }

    // Keeps the painter to the context's clip (within any clip it has already); false when
    // nothing at all may be drawn.
    bool clip(QPainter& p) {
        const std::vector<Rect>* rects = clipRects();
        // A null list means there is no clip; an empty list means that everything is clipped away.
        // The two must not be confused.
        if (!rects) return true;
        if (rects->empty()) return false;
        QRegion region;
        for (const Rect& r : *rects) region += qrect(r);
        p.setClipRegion(region, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        return true;
    }

    void plot(QPainter& p, const std::vector<QPoint>& points, Color c) {
        if (points.empty()) return;
        p.setPen(QPen(toQColor(c), 1));
        p.drawPoints(points.data(), static_cast<int>(points.size()));
    }

    void drawLine(Point from, Point to) override {
        if (!alive() || GetROP2() == R2_NOP) return;
        QPainter p(m_image);
        if (!clip(p)) return;
        p.setCompositionMode(modeOfRop2(GetROP2()));
        const Pen& pn = pen();
        // Wide pens are left to Qt as solid lines; the flat cap keeps the ends from reaching past
        // the two points.
        if (pn.width > 1) {
            QPen qp(toQColor(ropColor(GetROP2(), pn.color)), pn.width);
            qp.setCapStyle(Qt::FlatCap);
            p.setPen(qp);
            p.drawLine(from.x, from.y, to.x, to.y);
            return;
        }
        // Bresenham, leaving out the end pixel.
        std::vector<QPoint> on, off;
        std::vector<int> pattern = patternOf(pn.style);
        int patternIndex = 0, runLeft = pattern.empty() ? 0 : pattern[0];
        int x = from.x, y = from.y;
        // dy is kept negative so that one error term serves all directions. From (0,0) to (4,2),
        // dx is 4, dy is -2 and err starts at 2; the pixels are (0,0), (1,1), (2,1) and (3,2), and
        // (4,2) is left out. A line whose ends are equal draws nothing.
        int dx = std::abs(to.x - x), dy = -std::abs(to.y - y);
        int sx = x < to.x ? 1 : -1, sy = y < to.y ? 1 : -1;
        int err = dx + dy;
        while (!(x == to.x && y == to.y)) {
            bool lit = pattern.empty() || patternIndex % 2 == 0;
            (lit ? on : off).push_back(QPoint(x, y));
            // A dotted pen lights pixels 0 to 2, skips 3 to 5 and then starts over. The count
            // begins afresh with each call, so the pattern does not run on from one line to the
            // next.
            if (!pattern.empty() && --runLeft == 0) {
                patternIndex = (patternIndex + 1) % static_cast<int>(pattern.size());
                runLeft = pattern[patternIndex];
            }
            int e2 = 2 * err;
            if (e2 >= dy) { err += dy; x += sx; }
            if (e2 <= dx) { err += dx; y += sy; }
        }
        plot(p, on, ropColor(GetROP2(), pn.color));
        // The gaps are drawn in the background colour only in opaque mode, and under the same
        // raster operation as the dashes.
        if (GetBkMode() == OPAQUE && !off.empty()) plot(p, off, GetBkColor());
    }

    // Many lines at once. A solid one-pixel pen drawn over (as nearly every line is) sets
    // the very pixels drawLine's painter sets, straight into the image; any other pen
    // draws line by line.
    void drawLines(const std::vector<Point>& ends) override {
        if (!alive() || GetROP2() == R2_NOP) return;
        const Pen& pn = pen();
        // Writing straight into memory can only replace pixels, so operations that combine with
        // the destination must take the slower way, and the 32-bit write needs an RGB32 image.
        // R2_BLACK and R2_WHITE also replace, so they qualify with the colour ropColor gives.
        if (pn.width > 1 || !patternOf(pn.style).empty() || modeOfRop2(GetROP2()) != QPainter::CompositionMode_Source ||
            m_image->format() != QImage::Format_RGB32) {
            DeviceContext::drawLines(ends);
            return;
        }
        // The clip as rectangles within the image, right and bottom exclusive.
        std::vector<Rect> areas;
        const Rect whole{0, 0, m_image->width(), m_image->height()};
        auto within = [&whole](const Rect& r) {
            // Cutting to the image is what keeps the raw writes below within its memory; line ends
            // themselves may lie outside.
            return Rect{std::max(r.left, whole.left), std::max(r.top, whole.top), std::min(r.right, whole.right),
                        std::min(r.bottom, whole.bottom)};
        };
        if (const std::vector<Rect>* rects = clipRects()) {
            for (const Rect& r : *rects)
                if (Rect a = within(r); !a.isEmpty()) areas.push_back(a);
        } else {
            areas.push_back(whole);
        }
        if (areas.empty()) return;
        const uint32_t colour = toQColor(ropColor(GetROP2(), pn.color)).rgb();
        uchar* bits = m_image->bits();
        const qsizetype stride = m_image->bytesPerLine();
        auto inside = [](const Rect& a, int x, int y) { return x >= a.left && x < a.right && y >= a.top && y < a.bottom; };
        // Points are taken in pairs, 0 with 1 and 2 with 3, each pair a line of its own; a last
        // point without a partner is ignored.
        for (size_t i = 0; i + 1 < ends.size(); i += 2) {
            int x = ends[i].x, y = ends[i].y;
            const int tx = ends[i + 1].x, ty = ends[i + 1].y;
            // A line with both ends in one clip rectangle lies in it whole.
            const Rect* all = nullptr;
            for (const Rect& a : areas)
                if (inside(a, x, y) && inside(a, tx, ty)) all = &a;
            // Bresenham, leaving out the end pixel, as drawLine does.
            int dx = std::abs(tx - x), dy = -std::abs(ty - y);
            int sx = x < tx ? 1 : -1, sy = y < ty ? 1 : -1;
            int err = dx + dy;
            while (!(x == tx && y == ty)) {
                bool lit = all != nullptr;
                // Without one rectangle holding the whole line, each pixel is looked up in the
                // areas by itself and is written at most once even if areas overlap.
                for (size_t k = 0; !lit && k < areas.size(); ++k) lit = inside(areas[k], x, y);
                if (lit) reinterpret_cast<uint32_t*>(bits + y * stride)[x] = colour;
                int e2 = 2 * err;
                if (e2 >= dy) { err += dy; x += sx; }
                if (e2 <= dx) { err += dx; y += sy; }
            }
        }
    }

    void outline(const Rect& r) {
        // Right and bottom are exclusive, so the corners sit one pixel inside them. Each side
        // leaves out its end pixel and the next side starts there, so with a one-pixel pen each
        // corner is drawn once, which matters when drawing with XOR.
        Point corners[5] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1},
                            {r.left, r.top}};
        // In a rectangle one pixel thick, two opposite sides would run over the same pixels, and
        // under XOR the second pass would undo the first; a single fill touches each pixel once.
        if (r.width() == 1 || r.height() == 1) {
            fillRect(r, CreateSolidBrush(pen().color), GetROP2());
            return;
        }
        for (int i = 0; i < 4; ++i) drawLine(corners[i], corners[i + 1]);
    }

    void drawShape(DrawRecord::Kind kind, const Rect& r, int cw, int ch) override {
        if (!alive() || r.isEmpty() || GetROP2() == R2_NOP) return;
        bool hasPen = pen().style != PS_NULL;
        bool hasBrush = brush().style != BS_NULL;
        if (kind == DrawRecord::Rectangle) {
            if (hasBrush) {
                // The fill stays inside the border, so a combining operation does not hit the
                // border pixels once for the brush and again for the pen.
                Rect inside = hasPen ? Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1} : r;
                if (!inside.isEmpty()) fillRect(inside, brush(), GetROP2());
            }
            if (hasPen) outline(r);
            return;
        }
        QPainter p(m_image);
        if (!clip(p)) return;
        p.setCompositionMode(modeOfRop2(GetROP2()));
        p.setPen(hasPen ? QPen(toQColor(ropColor(GetROP2(), pen().color)), std::max(1, pen().width)) : QPen(Qt::NoPen));
        p.setBrush(hasBrush ? QBrush(toQColor(ropColor(GetROP2(), brush().color))) : QBrush(Qt::NoBrush));
        // Qt's one-pixel outline reaches one pixel past the given width and height, so taking one
        // off keeps it inside the exclusive edges. The corner sizes are halved below because Qt
        // expects radii.
        QRect q(r.left, r.top, r.width() - 1, r.height() - 1);
        if (kind == DrawRecord::Ellipse) p.drawEllipse(q);
        else p.drawRoundedRect(q, cw / 2.0, ch / 2.0);
    }

    void drawPolygon(const std::vector<Point>& points, bool closed) override {
        if (!alive() || points.size() < 2) return;
        QPainter p(m_image);
        if (!clip(p)) return;
        p.setCompositionMode(modeOfRop2(GetROP2()));
        bool hasPen = pen().style != PS_NULL;
        p.setPen(hasPen ? QPen(toQColor(ropColor(GetROP2(), pen().color)), std::max(1, pen().width)) : QPen(Qt::NoPen));
        p.setBrush(brush().style != BS_NULL ? QBrush(toQColor(ropColor(GetROP2(), brush().color))) : QBrush(Qt::NoBrush));
        QPolygon poly;
        for (const auto& pt : points) poly << QPoint(pt.x, pt.y);
        // With odd-even filling, a region the outline encloses twice stays unfilled, as in the
        // middle of a five-pointed star drawn in one stroke.
        p.drawPolygon(poly, Qt::OddEvenFill);
    }

    void fillRect(const Rect& r, const Brush& b, int rop2) override {
        if (!alive() || rop2 == R2_NOP) return;
        QPainter p(m_image);
        if (!clip(p)) return;
        p.setCompositionMode(modeOfRop2(rop2));
        p.fillRect(qrect(r), toQColor(ropColor(rop2, b.color)));
    }

    void invertRect(const Rect& r) override {
        if (!alive()) return;
        QPainter p(m_image);
        if (!clip(p)) return;
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillRect(qrect(r), Qt::black);
    }

    void setPixelAt(Point pt, Color c) override {
        // This write goes round the painter, so the image bounds and the clip have to be tested by
        // hand.
        if (!alive() || !m_image->rect().contains(pt.x, pt.y) || !insideClip(pt)) return;
        m_image->setPixel(pt.x, pt.y, toQColor(c).rgb());
    }

    Color pixelAt(Point pt) override {
        if (!m_image->rect().contains(pt.x, pt.y)) return static_cast<Color>(0xFFFFFFFF);  // CLR_INVALID
        QRgb v = m_image->pixel(pt.x, pt.y);
        return RGB(qRed(v), qGreen(v), qBlue(v));
    }

    void drawText(Point pt, const std::string& text) override {
        if (!alive()) return;
        QFont f = ResolveFont(font());
        QFontMetrics fm(f);
        QString s = toQt(text);
        QPainter p(m_image);
        if (!clip(p)) return;
        // The box behind the text is as wide as the text's advance and one line high, the same
        // size measureText reports for it.
        if (GetBkMode() == OPAQUE)
            p.fillRect(QRect(pt.x, pt.y, fm.horizontalAdvance(s), fm.height()), toQColor(GetBkColor()));
        p.setFont(f);
        p.setPen(toQColor(GetTextColor()));
        // pt is the top left corner of the text, but Qt places text by its baseline: with y at 20
        // and an ascent of 12 the baseline is 32.
        p.drawText(pt.x, pt.y + fm.ascent(), s);
    }

    Size measureText(const std::string& text) override {
        QFont f = ResolveFont(font());
        QFontMetrics fm(f);
        return {fm.horizontalAdvance(toQt(text)), fm.height()};
    }

    TextMetrics metrics() override { return MetricsOf(ResolveFont(font()), font()); }

    void blitBitmap(const Rect& target, const Bitmap& source, const Rect& sourceRect, uint32_t rop) override {
        if (!alive()) return;
        QPainter p(m_image);
        if (!clip(p)) return;
        // These two need no source pixels, so they are finished before the source is looked at.
        if (rop == BLACKNESS || rop == WHITENESS) {
            p.fillRect(qrect(target), rop == BLACKNESS ? Qt::black : Qt::white);
            return;
        }
        if (rop == DSTINVERT) {
            invertRect(target);
            return;
        }
        // Only the pixels that land on the device are made (nearest source pixel for each),
        // so that a huge stretch costs no more than the device's own size.
        QRect visible = qrect(target).intersected(m_image->rect());
        if (visible.isEmpty()) return;
        // Source pixels per target pixel. The division is sound because a target with a visible
        // part has a width and height above zero.
        double fx = static_cast<double>(sourceRect.width()) / target.width();
        double fy = static_cast<double>(sourceRect.height()) / target.height();
        QImage part(visible.size(), QImage::Format_RGB32);
        std::vector<int> columns(static_cast<size_t>(visible.width()));
        for (int x = 0; x < visible.width(); ++x) {
            // Samples at pixel centres, counted from the target's own left edge so that cutting
            // off part of it does not shift the picture. Stretching 2 columns to 4 gives a factor
            // of 0.5 and source columns 0, 0, 1, 1. The clamp repeats the edge pixel where
            // sourceRect reaches outside the bitmap.
            long long sx = sourceRect.left + static_cast<long long>(std::floor((visible.left() + x - target.left + 0.5) * fx));
            columns[static_cast<size_t>(x)] = static_cast<int>(std::clamp<long long>(sx, 0, source.width() - 1));
        }
        for (int y = 0; y < visible.height(); ++y) {
            long long sy = sourceRect.top + static_cast<long long>(std::floor((visible.top() + y - target.top + 0.5) * fy));
            const uint32_t* row = source.bits() + static_cast<size_t>(std::clamp<long long>(sy, 0, source.height() - 1)) * source.width();
            auto* out = reinterpret_cast<uint32_t*>(part.scanLine(y));
            for (int x = 0; x < visible.width(); ++x) out[x] = row[columns[static_cast<size_t>(x)]];
        }
        // The part is already at its final size, so the operation combines it with the device
        // pixel for pixel.
        p.setCompositionMode(modeOfBlt(rop));
        p.drawImage(visible.topLeft(), part);
    }

    void scrollPixels(int dx, int dy, const Rect& r) override {
        if (!alive()) return;
        QRect area = qrect(r).intersected(m_image->rect());
        if (area.isEmpty()) return;
        // The pixels are copied out first, because source and destination usually overlap.
        QImage part = m_image->copy(area);
        QPainter p(m_image);
        // Set before clip(), which then intersects with it, so moved pixels never land outside the
        // scrolled area. The strip left behind keeps its old pixels: with a width of 100 and dx of
        // -10, the last 10 columns are unchanged and are for the caller to repaint.
        p.setClipRect(area);
        if (!clip(p)) return;
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(area.topLeft() + QPoint(dx, dy), part);
    }

    // The image already holds the new pixels; this only schedules their display, in a rectangle
    // one pixel larger on each side. A memory or page context has neither a window nor the screen
    // mark, so nothing happens.
    void changed(const Rect& r) override {
        if (WindowImpl* impl = ImplOf(m_window)) {
            if (impl->host) impl->host->update(qrect(r).adjusted(-1, -1, 1, 1));
        } else if (m_screen) {
            ScreenChanged(qrect(r).adjusted(-1, -1, 1, 1));
        }
    }

    QImage* m_image;
    WindowHandle m_window;
    bool m_screen = false;  // the screen context: drawing shows over the desktop
    int m_technology = 0;  // 0: the display's capabilities
    int m_dpiX = 96, m_dpiY = 96;
};

// The caller keeps ownership of the image. A technology of 0 makes the context answer as the
// display does, whatever resolution is passed.
std::unique_ptr<DeviceContext> MakeImageContext(QImage* image, int technology, int dpiX, int dpiY) {
    auto dc = std::make_unique<ImageDeviceContext>(image, kNoWindow);
    dc->setDevice(technology, dpiX, dpiY);
    return dc;
}

namespace {

// m_view wraps the bitmap's own memory without copying, so drawing changes the bitmap directly;
// the bitmap must stay alive and keep its buffer as long as the context is used.
class MemoryDeviceContext : public ImageDeviceContext {
public:
    // The base class gets the address of m_view before m_view is constructed. That works because
    // its constructor only stores the pointer, and it must not start reading the image there.
    explicit MemoryDeviceContext(Bitmap& bitmap)
        : ImageDeviceContext(&m_view, kNoWindow),
          m_view(reinterpret_cast<uchar*>(bitmap.bits()), bitmap.width(), bitmap.height(), bitmap.width() * 4,
                 QImage::Format_RGB32) {}

private:
    QImage m_view;
};

}  // namespace

// Gives nullptr for a window that does not exist or has no host widget, so callers must test the
// result. The backing is brought up to date before its address is taken.
std::unique_ptr<DeviceContext> GetDC(WindowHandle window) {
    WindowImpl* impl = ImplOf(window);
    if (!impl || !impl->host) return nullptr;
    EnsureBacking(impl);
    return std::make_unique<ImageDeviceContext>(&impl->backing, window);
}

std::unique_ptr<DeviceContext> BeginPaint(WindowHandle window, Rect* invalid) {
    WindowImpl* impl = ImplOf(window);
    if (!impl || !impl->host) return nullptr;
    EnsureBacking(impl);
    QRect bounds = impl->invalid.boundingRect();
    // Reports one box around the whole region, though erasing and clipping below follow its
    // separate rectangles. With nothing invalid the box is all zeros.
    if (invalid) *invalid = {bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height()};
    const WindowClass& cls = impl->owner->windowClass();
    // Erasing comes before the context exists and uses a painter of its own, which is closed at
    // the end of this block so that the context can open another on the same image.
    if (impl->eraseBackground && cls.paintsBackground && !impl->invalid.isEmpty()) {
        QPainter p(&impl->backing);
        for (const QRect& r : impl->invalid) p.fillRect(r, toQColor(cls.background));
    }
    auto dc = std::make_unique<ImageDeviceContext>(&impl->backing, window);
    if (!impl->invalid.isEmpty()) dc->clipToPaint(impl->invalid);  // sent without one: the whole client
    // Cleared only after the region has served for erasing and clipping. Areas invalidated while
    // the caller paints then collect in a fresh region for the next paint.
    impl->invalid = QRegion();
    impl->eraseBackground = false;
    impl->host->update();
    return dc;
}

std::unique_ptr<DeviceContext> GetScreenDC() {
    if (!StartPlatform()) return nullptr;
    QImage& screen = ScreenImage();
    auto dc = std::make_unique<ImageDeviceContext>(&screen, kNoWindow);
    // Without this mark, changed() would find no window and drawing would never be shown on the
    // screen.
    dc->markScreen();
    return dc;
}

std::unique_ptr<DeviceContext> CreateMemoryDC(Bitmap& bitmap) {
    if (bitmap.isEmpty()) return nullptr;
    return std::make_unique<MemoryDeviceContext>(bitmap);
}

std::unique_ptr<DeviceContext> CreatePageDC(Bitmap& bitmap, int dpiX, int dpiY) {
    // The resolution is a divisor when the page size in millimetres is worked out, so values below
    // 1 are refused here.
    if (bitmap.isEmpty() || dpiX < 1 || dpiY < 1) return nullptr;
    auto dc = std::make_unique<MemoryDeviceContext>(bitmap);
    dc->setDevice(DT_RASPRINTER, dpiX, dpiY);
    return dc;
}

}  // namespace taskora
