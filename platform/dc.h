// Device contexts: GDI-style drawing on a window (into its backing image, so drawing
// outside a paint shows at once), the whole screen, a memory bitmap or a printer page.
// Coordinates are pixels (the text mapping mode); SetWindowOrg / SetViewportOrg shift them.
//
// The selected objects, colours, modes and the current position live here; the platform
// supplies the primitives. Every drawing call can also be recorded (see draw_recording.h).
#pragma once

#include <cstdint>
#include <memory>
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
    const Pen& pen() const { return m_pen; }
    const Brush& brush() const { return m_brush; }
    const Font& font() const { return m_font; }

    // Drawing state; each setter returns the value before (TRANSPARENT / OPAQUE, R2_*).
    Color SetTextColor(Color color);
    Color SetBkColor(Color color);
    int SetBkMode(int mode);
    int SetROP2(int rop);
    int SetPolyFillMode(int mode);
    int SetStretchBltMode(int mode);
    Color GetTextColor() const { return m_textColor; }
    Color GetBkColor() const { return m_bkColor; }
    int GetBkMode() const { return m_bkMode; }
    int GetROP2() const { return m_rop2; }

    // Origin shifts: a logical point p is drawn at p - windowOrg + viewportOrg.
    Point SetWindowOrg(int x, int y);
    Point SetViewportOrg(int x, int y);
    Point GetWindowOrg() const { return m_windowOrg; }
    Point GetViewportOrg() const { return m_viewportOrg; }
    // Logical to device and back (only the origin shifts apply).
    Point LPtoDP(Point p) const;
    Point DPtoLP(Point p) const;

    // Lines: the current position moves; LineTo does not light its end pixel.
    Point MoveTo(int x, int y);
    void LineTo(int x, int y);
    Point GetCurrentPosition() const { return m_position; }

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

    // Text at (x, y) = the top-left corner of its cell, in the text colour; an opaque
    // background mode fills the cell with the background colour first.
    void TextOut(int x, int y, const std::string& latin1Text);
    // Width and height of the text in the selected font (height: the cell height).
    Size GetTextExtent(const std::string& latin1Text);
    TextMetrics GetTextMetrics();
    // Draws text inside rect: DT_WORDBREAK wraps at blanks, DT_CENTER centres each line,
    // DT_VCENTER/DT_BOTTOM with DT_SINGLELINE place it vertically; lines that would pass
    // the bottom are not drawn unless DT_NOCLIP. DT_CALCRECT only measures, setting rect's
    // bottom (and right for a single line). Returns the height of the text drawn.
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

private:
    std::vector<std::string> wrapLines(const std::string& text, int width, bool wordBreak);

    Pen m_pen;
    Brush m_brush;
    Font m_font;
    Color m_textColor = kBlack;
    Color m_bkColor = kWhite;
    int m_bkMode = OPAQUE;
    int m_rop2 = R2_COPYPEN;
    int m_polyFillMode = ALTERNATE;
    int m_stretchMode = BLACKONWHITE;
    Point m_windowOrg;
    Point m_viewportOrg;
    Point m_position;
    DrawRecording* m_recording = nullptr;
};

// The window's context: draws into its backing image and shows at once. Null when the
// handle is not a window.
std::unique_ptr<DeviceContext> GetDC(WindowHandle window);
// The context of a paint: validates the window, paints the class background when the
// invalidation asked for it and clips nothing (the whole client is drawable). Null when the
// handle is not a window. Window::defaultHandle uses it for WM_PAINT.
std::unique_ptr<DeviceContext> BeginPaint(WindowHandle window, Rect* invalid = nullptr);
// The whole display (the start-up logo, the screen print).
std::unique_ptr<DeviceContext> GetScreenDC();
// What the display shows now inside rect (clipped to the screen; empty when nothing is
// left): the real screen, or on the offscreen platform the program's visible windows
// drawn where they stand on a white desktop.
Bitmap CaptureScreen(const Rect& rect);
// Draws into bitmap, which must outlive the context.
std::unique_ptr<DeviceContext> CreateMemoryDC(Bitmap& bitmap);

}  // namespace taskora
