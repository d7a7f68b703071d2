// Device contexts: GDI-style drawing on a window (into its backing image, so drawing
// outside a paint shows at once), the whole screen, a memory bitmap or a printer page.
// Coordinates are pixels (the text mapping mode); SetWindowOrg / SetViewportOrg shift them.
//
// The selected objects, colours, modes, the current position and the clip live here, and
// SaveDC / RestoreDC keep them on a stack; the platform supplies the primitives, which keep
// to the clip. Every drawing call can also be recorded (see draw_recording.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/draw_recording.h"
#include "platform/gdi.h"
#include "platform/geometry.h"
#include "platform/window_handle.h"

namespace taskora {

class DeviceContext {
public:
    virtual ~DeviceContext();

    // Selection; each returns what was selected before.
    Pen SelectPen(const Pen& pen);
    Brush SelectBrush(const Brush& brush);
    Font SelectFont(const Font& font);
    const Pen& pen() const { return m_state.pen; }
    const Brush& brush() const { return m_state.brush; }
    const Font& font() const { return m_state.font; }

    // The whole drawing state (selections, colours, modes, origins, text alignment, current
    // position and clip) on a stack. SaveDC returns the depth it saved at (1 for the first);
    // RestoreDC(n) brings back the state saved at depth n, or with n < 0 the one -n levels
    // down from the top (-1: the last), and drops it and every later one. 1 done, 0 when no
    // such depth was saved (nothing changes then).
    int SaveDC();
    int RestoreDC(int savedDepth);

    // Clipping: drawing lands only inside the clip; a paint's context starts clipped to the
    // invalid area, and no clip call widens past it. Rectangles are logical; each call
    // returns what is left: NULLREGION (nothing), SIMPLEREGION (one rectangle) or
    // COMPLEXREGION (several, as a paint's area can be).
    int IntersectClipRect(int left, int top, int right, int bottom);
    // Replaces the clip by rect (null: back to the whole device or the paint's area).
    int SelectClipRect(const Rect* rect);
    // The smallest rectangle around the clip (the whole device when nothing clips), logical.
    int GetClipBox(Rect* box);

    // Drawing state; each setter returns the value before (TRANSPARENT / OPAQUE, R2_*).
    Color SetTextColor(Color color);
    Color SetBkColor(Color color);
    int SetBkMode(int mode);
    int SetROP2(int rop);
    int SetPolyFillMode(int mode);
    int SetStretchBltMode(int mode);
    Color GetTextColor() const { return m_state.textColor; }
    Color GetBkColor() const { return m_state.bkColor; }
    int GetBkMode() const { return m_state.bkMode; }
    int GetROP2() const { return m_state.rop2; }
    // Where TextOut's point lies on the text: TA_LEFT / TA_CENTER / TA_RIGHT across, TA_TOP /
    // TA_BASELINE / TA_BOTTOM down. Returns the alignment before.
    uint32_t SetTextAlign(uint32_t align);
    uint32_t GetTextAlign() const { return m_state.textAlign; }

    // Origin shifts: a logical point p is drawn at p - windowOrg + viewportOrg.
    Point SetWindowOrg(int x, int y);
    Point SetViewportOrg(int x, int y);
    Point GetWindowOrg() const { return m_state.windowOrg; }
    Point GetViewportOrg() const { return m_state.viewportOrg; }
    // Logical to device and back (only the origin shifts apply).
    Point LPtoDP(Point p) const;
    Point DPtoLP(Point p) const;

    // Lines: the current position moves; LineTo does not light its end pixel.
    Point MoveTo(int x, int y);
    void LineTo(int x, int y);
    Point GetCurrentPosition() const { return m_state.position; }
    // A figure of many pieces in one call: each point is a move (PT_MOVETO) or a line to it
    // from the current position (PT_LINETO), drawn and recorded as MoveTo and LineTo would
    // (other types are passed over). A map of thousands of markers is one call.
    void PolyDraw(const Point* points, const uint8_t* types, int count);

    // Shapes: outline with the pen, inside with the brush; right and bottom exclusive.
    void Rectangle(int left, int top, int right, int bottom);
    void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    void Ellipse(int left, int top, int right, int bottom);
    void Polygon(const Point* points, int count);
    void Polyline(const Point* points, int count);
    void FillRect(const Rect& rect, const Brush& brush);
    void FrameRect(const Rect& rect, const Brush& brush);
    // Inverts every pixel of the rectangle; twice restores it.
    void InvertRect(const Rect& rect);
    // Fills with the brush combined by rop (PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS).
    void PatBlt(int x, int y, int width, int height, uint32_t rop);
    void SetPixel(int x, int y, Color color);
    Color GetPixel(int x, int y);

    // Text at (x, y), placed by the text alignment (by default the top-left corner of its
    // cell), in the text colour; an opaque background mode fills the cell with the
    // background colour first.
    void TextOut(int x, int y, const std::string& latin1Text);
    // Width and height of the text in the selected font (height: the cell height).
    Size GetTextExtent(const std::string& latin1Text);
    TextMetrics GetTextMetrics();
    // Draws text inside rect: DT_WORDBREAK wraps at blanks, DT_CENTER centres each line,
    // DT_VCENTER/DT_BOTTOM with DT_SINGLELINE place it vertically; lines that would pass
    // the bottom are not drawn unless DT_NOCLIP. DT_CALCRECT only measures, setting rect's
    // bottom (and right for a single line). Returns the height of the text drawn. The text
    // alignment does not apply.
    int DrawText(const std::string& latin1Text, Rect& rect, uint32_t format);

    // Block transfers from another context (memory bitmap, window, screen).
    void BitBlt(int x, int y, int width, int height, DeviceContext& source, int sx, int sy, uint32_t rop);
    void StretchBlt(int x, int y, int width, int height, DeviceContext& source, int sx, int sy,
                    int sourceWidth, int sourceHeight, uint32_t rop);
    // The same from a bitmap held in memory.
    void DrawBitmap(int x, int y, const Bitmap& bitmap, uint32_t rop = SRCCOPY);
    void StretchBitmap(int x, int y, int width, int height, const Bitmap& bitmap, int sx, int sy,
                       int sourceWidth, int sourceHeight, uint32_t rop = SRCCOPY);
    // Moves the pixels of rect (null: everything) by (dx, dy).
    void ScrollDC(int dx, int dy, const Rect* rect = nullptr);

    virtual int GetDeviceCaps(int index) = 0;
    // A copy of the pixels of rect (device coordinates) as they stand now.
    virtual Bitmap copyPixels(const Rect& rect) = 0;
    // Device size in pixels.
    virtual Size deviceSize() = 0;

    // Recording: every drawing call above is appended to recording while one is attached
    // (null detaches). A window's contexts record into the window's recording.
    void setRecording(DrawRecording* recording) { m_recording = recording; }
    DrawRecording* recording() const { return m_recording; }

protected:
    DeviceContext();
    // Primitives in device coordinates, with the state above.
    virtual void drawLine(Point from, Point to) = 0;  // to not lit
    // Lines from ends[2i] to ends[2i + 1], each as drawLine draws it; a device may draw
    // them all at once.
    virtual void drawLines(const std::vector<Point>& ends);
    virtual void drawShape(DrawRecord::Kind kind, const Rect& r, int cornerWidth, int cornerHeight) = 0;
    virtual void drawPolygon(const std::vector<Point>& points, bool closed) = 0;
    virtual void fillRect(const Rect& r, const Brush& brush, int rop2) = 0;
    virtual void invertRect(const Rect& r) = 0;
    virtual void setPixelAt(Point p, Color c) = 0;
    virtual Color pixelAt(Point p) = 0;
    virtual void drawText(Point p, const std::string& latin1Text) = 0;
    virtual Size measureText(const std::string& latin1Text) = 0;
    virtual TextMetrics metrics() = 0;
    virtual void blitBitmap(const Rect& target, const Bitmap& source, const Rect& sourceRect, uint32_t rop) = 0;
    virtual void scrollPixels(int dx, int dy, const Rect& r) = 0;
    // Called after drawing so that a window shows the change.
    virtual void changed(const Rect& r) {}

    void record(DrawRecord r);
    Point toDevice(int x, int y) const { return LPtoDP({x, y}); }
    Rect toDevice(const Rect& r) const;

    // The clip in device pixels for the primitives: null when nothing clips, else the
    // rectangles drawing may touch (none at all for an empty clip).
    const std::vector<Rect>* clipRects() const { return m_state.clip ? &*m_state.clip : nullptr; }
    bool insideClip(Point p) const;
    // A paint's area (device pixels): the clip starts there and never widens past it.
    void setPaintArea(std::vector<Rect> area);

private:
    std::vector<std::string> wrapLines(const std::string& text, int width, bool wordBreak);
    void textOutAt(Point devicePoint, const std::string& latin1Text);
    int clipKind() const;

    struct State {
        Pen pen;
        Brush brush;
        Font font;
        Color textColor = kBlack;
        Color bkColor = kWhite;
        int bkMode = OPAQUE;
        int rop2 = R2_COPYPEN;
        int polyFillMode = ALTERNATE;
        int stretchMode = BLACKONWHITE;
        uint32_t textAlign = TA_LEFT | TA_TOP;
        Point windowOrg;
        Point viewportOrg;
        Point position;
        std::optional<std::vector<Rect>> clip;  // device pixels; none: nothing clips
    };
    State m_state;
    std::vector<State> m_saved;
    std::optional<std::vector<Rect>> m_paintArea;
    DrawRecording* m_recording = nullptr;
};

// The window's context: draws into its backing image and shows at once. Null when the
// handle is not a window.
std::unique_ptr<DeviceContext> GetDC(WindowHandle window);
// The context of a paint: validates the window, paints the class background when the
// invalidation asked for it and clips to the invalid area (which invalid is set to the
// bounding rectangle of). Null when the handle is not a window. Window::defaultHandle uses
// it for WM_PAINT.
std::unique_ptr<DeviceContext> BeginPaint(WindowHandle window, Rect* invalid = nullptr);
// The whole display (the start-up logo, the screen print).
std::unique_ptr<DeviceContext> GetScreenDC();
// What the display shows now inside rect (clipped to the screen; empty when nothing is
// left): the real screen, or on the offscreen platform the program's visible windows
// drawn where they stand on a white desktop.
Bitmap CaptureScreen(const Rect& rect);
// Draws into bitmap, which must outlive the context.
std::unique_ptr<DeviceContext> CreateMemoryDC(Bitmap& bitmap);
// Draws into bitmap as onto a printer page of its size at that resolution (DT_RASPRINTER,
// HORZRES x VERTRES the bitmap's size), for a page kept in memory; null for an empty bitmap
// or a resolution below 1.
std::unique_ptr<DeviceContext> CreatePageDC(Bitmap& bitmap, int dpiX, int dpiY);

}  // namespace taskora
