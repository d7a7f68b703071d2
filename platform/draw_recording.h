// What a device context drew, kept when recording is on, so that tests check geometry and
// texts without comparing pixels. Coordinates are device pixels (after any origin shift).
// A record says what was asked for; the clip it carries tells what of it could land.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/gdi.h"

namespace taskora {

struct DrawRecord {
    enum Kind { Text, Line, Rectangle, FilledRect, Inversion, RoundRect, Ellipse, Polygon,
                BitmapBlt, Scroll, Pixel };
    Kind kind = Text;
    std::string text;        // Text: the Latin-1 text drawn
    Rect rect;               // bounding rectangle (Text: its extent; Line: from left/top to right/bottom)
    Point from, to;          // Line: the end points as given (to not lit)
    Font font;               // Text
    Color color = kBlack;    // Text: text colour; lines and outlines: pen colour; fills: brush colour
    Pen pen;                 // the pen in force
    Brush brush;             // the brush in force
    int rop = R2_COPYPEN;    // raster operation (SetROP2 value, or the blt code for BitmapBlt)
    std::vector<Point> points;  // Polygon
    std::optional<Rect> clip;   // the bounding box of the clip in force; none: nothing clipped
};

class DrawRecording {
public:
    void add(DrawRecord record) { m_records.push_back(std::move(record)); }
    void clear() { m_records.clear(); }
    const std::vector<DrawRecord>& records() const { return m_records; }
    // The records of one kind, in drawing order.
    std::vector<DrawRecord> ofKind(DrawRecord::Kind kind) const;
    // The texts drawn, in order.
    std::vector<std::string> texts() const;
    // The first text record with exactly this text, or null.
    const DrawRecord* findText(const std::string& text) const;

private:
    std::vector<DrawRecord> m_records;
};

}  // namespace taskora
