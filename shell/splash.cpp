/*
 * Paints the logo and a text directly on a device context. ShowSplash takes the screen's context,
 * DrawSplash places the small logos, the big one and the text, and DrawLogo paints each logo from
 * the shapes LogoAt yields.
 */
#include "shell/splash.h"

#include "platform/dc.h"
#include "shell/logo_geometry.h"

namespace taskora {

namespace {

void fill(DeviceContext& dc, Color color) {
    dc.SelectPen(CreatePen(PS_SOLID, 1, color));
    dc.SelectBrush(CreateSolidBrush(color));
}

}  // namespace

void DrawLogo(DeviceContext& dc, int level, Point origin, Size cell) {
    const LogoShapes s = LogoAt(level, origin, cell);
    // Kept because fill() replaces both; the caller gets its own pen and brush back at the end.
    const Pen pen = dc.pen();
    const Brush brush = dc.brush();
    fill(dc, kLogoCyan);
    dc.Polygon(s.cyanTriangle, 3);
    fill(dc, kLogoBlue);
    dc.Polygon(s.blueTriangle, 3);
    fill(dc, kLogoMagenta);
    dc.Rectangle(s.magentaSquare.left, s.magentaSquare.top, s.magentaSquare.right, s.magentaSquare.bottom);
    dc.SelectPen(pen);
    dc.SelectBrush(brush);
}

void DrawSplash(DeviceContext& dc, Size screen, const char* text) {
    // Levels 0, 1 and 2 share origin and cell size, so only the level tells their shapes apart.
    for (int level = 0; level < 3; ++level) DrawLogo(dc, level, {20, 20}, {8, 8});
    const BigLogo big = BigLogoOn(screen);
    DrawLogo(dc, 0, big.origin, big.cell);
    if (!text) return;
    const Font font = dc.SelectFont(ArialFont(36, FW_HEAVY));
    const int mode = dc.SetBkMode(TRANSPARENT);
    Rect rect = big.textRect;
    dc.DrawText(text, rect, DT_WORDBREAK | DT_CENTER);
    dc.SetBkMode(mode);
    dc.SelectFont(font);
}

void ShowSplash(const char* text) {
    auto dc = GetScreenDC();
    if (!dc) return;
    DrawSplash(*dc, dc->deviceSize(), text);
}

}  // namespace taskora
