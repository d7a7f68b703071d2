// Points, rectangles and colours as the drawing code uses them (pixels, COLORREF order).
#pragma once

#include <cstdint>

namespace taskora {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Right and bottom are exclusive, as in GDI.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// 0x00BBGGRR, as the colour values stored by the program.
using Color = uint32_t;
constexpr Color RGB(int r, int g, int b) {
    return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(Color c) { return c & 0xFF; }
constexpr int GetGValue(Color c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(Color c) { return (c >> 16) & 0xFF; }

constexpr Color kBlack = RGB(0, 0, 0);
constexpr Color kWhite = RGB(255, 255, 255);
constexpr Color kLightGrey = RGB(192, 192, 192);
constexpr Color kGrey = RGB(128, 128, 128);
constexpr Color kDarkGrey = RGB(64, 64, 64);

}  // namespace taskora
