// The survey map window's logic without its window: paints of the points, the info line of
// the point nearest the mouse, rubber-band zoom in (left button) and out (right), the
// wheel's zoom about the pointer, the keys, and the export of the points shown. What it
// draws goes to a MapCanvas, so every path is tested without a window; MapWindow replays it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/node.h"
#include "output/survey/survey_view.h"
#include "platform/geometry.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace taskora {

// What the map draws on and asks of its window. Drawing calls come inside a paint or on a
// context taken for one mouse or key message.
class MapCanvas {
public:
    virtual ~MapCanvas() = default;
    virtual Size clientSize() = 0;
    // Lines and markers with the window's default pen.
    virtual void drawPoints(const MapDrawing& drawing) = 0;
    // A text with a transparent background.
    virtual void drawText(Point at, const char* text, Color color) = 0;
    // Paints the box a text drawn at that point covers white again.
    virtual void eraseText(Point at, const char* text) = 0;
    // The rubber band: a rectangle drawn with the XOR pen (white pen, black brush), so
    // drawing it again erases it.
    virtual void drawBand(const Rect& rect) = 0;
    // The whole window is to be painted again (the paint comes later).
    virtual void repaint() = 0;
    virtual void discardMouseMessages() = 0;
    virtual void close() = 0;
    // Message 1030 to the map named by AppContext MapWindowHandle: refit to every point.
    virtual void refitMap() = 0;
};

// The wheel zooms by this factor a notch, about the point under the pointer.
inline constexpr double kWheelZoomFactor = 1.25;
// A wheel turn of one notch.
inline constexpr int kWheelNotch = 120;

class MapController {
public:
    // points: where the list head lives (AppContext SurveyPoints). A new map starts with
    // the view [-100, 100] x [-100, 100] and refits to the points at once.
    explicit MapController(Node* const* points);

    // Message 1030: the points changed; ends a drag, refits and repaints.
    void dataChanged(MapCanvas& canvas);
    // Draws "Empty" or the points (refitting a view that is not valid first); the info line
    // looks up the points this paint drew. Afterwards the mouse input that waited is dropped.
    void paint(MapCanvas& canvas);

    void mouseDown(MapCanvas& canvas, MouseButton button, Point at);
    void mouseMove(MapCanvas& canvas, Point at, MouseKeys keys);
    void mouseUp(MapCanvas& canvas, MouseButton button, Point at);
    // delta: 120ths of a notch, positive (away from the user) zooms in.
    void wheel(MapCanvas& canvas, int delta, Point at);
    // Every key ends a drag; Escape closes; Page Up / Down, End, Home, the arrows and
    // Delete refit the map. Yields true for the keys that did more than end a drag.
    bool keyDown(MapCanvas& canvas, uint32_t virtualKey);
    // Focus changes and closing.
    void endDrag(MapCanvas& canvas);

    const MapView& view() const { return m_view; }
    // The points the last paint drew, as CSV or (a path ending ".dxf", any case) DXF.
    // Yields 1 when the file was written.
    int exportShown(const char* path) const;

private:
    Node* points() const { return *m_points; }
    void drawInfo(MapCanvas& canvas, Point at);
    // Marks the points this map's last paint drew visible, whatever another map's paint
    // marked since.
    void markShown() const;

    Node* const* m_points;
    MapView m_view;
    NearestPointIndex m_index;
    // The index is built for the first info line after a paint, not by the paint: a
    // repaint of many points stays within a frame, and a map the pointer never crosses
    // never pays for it.
    bool m_indexDue = false;
    MouseButton m_dragButton = MouseButton::Left;
};

}  // namespace taskora
