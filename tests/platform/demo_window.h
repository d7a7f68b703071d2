// A demonstration window that uses every drawing operation of the device context once,
// each at a place of its own, so that a test can look at a few pixels of each.
#pragma once

#include "platform/dc.h"
#include "platform/resources.h"
#include "platform/window.h"

namespace taskora::test {

class DemoWindow : public Window {
public:
    DemoWindow() : Window([] {
        WindowClass c = ClassNamed("DemoWindow");
        c.style = CS_DBLCLKS;
        c.icon = "ICON_9";
        c.cursor = IDC_CROSS;
        c.background = kWhite;
        return c;
    }()) {}

    void paint(DeviceContext& dc, const Rect&) override {
        // Stock grey brushes in a row of squares.
        const StockObject greys[] = {LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH};
        for (int i = 0; i < 4; ++i) dc.FillRect({10 + 30 * i, 10, 30 + 30 * i, 30}, StockBrush(greys[i]));
        // Outlined and filled shapes.
        dc.SelectPen(CreatePen(PS_SOLID, 1, RGB(0, 0, 255)));
        dc.SelectBrush(CreateSolidBrush(RGB(255, 255, 0)));
        dc.Rectangle(10, 40, 70, 80);
        dc.SelectBrush(CreateSolidBrush(RGB(255, 0, 0)));
        dc.Ellipse(80, 40, 140, 80);
        dc.SelectBrush(CreateSolidBrush(RGB(0, 255, 0)));
        dc.RoundRect(150, 40, 210, 80, 20, 20);
        const Point triangle[] = {{220, 80}, {280, 80}, {250, 40}};
        dc.SelectBrush(CreateSolidBrush(RGB(0, 255, 255)));
        dc.Polygon(triangle, 3);
        // Lines: solid, dotted, wide.
        dc.SelectPen(StockPen(BLACK_PEN));
        dc.MoveTo(10, 90);
        dc.LineTo(280, 90);
        dc.SetBkMode(TRANSPARENT);
        dc.SelectPen(CreatePen(PS_DOT, 1, RGB(0, 0, 255)));
        dc.MoveTo(10, 95);
        dc.LineTo(280, 95);
        dc.SelectPen(CreatePen(PS_SOLID, 5, RGB(255, 0, 255)));
        dc.MoveTo(10, 103);
        dc.LineTo(280, 103);
        // Text: transparent and opaque, wrapped and centred.
        dc.SelectFont(ArialFont(20, FW_BOLD));
        dc.SetTextColor(kBlack);
        dc.TextOut(10, 110, "Taskora");
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(RGB(255, 255, 0));
        dc.SetTextColor(RGB(0, 0, 255));
        dc.TextOut(150, 110, "tausta");
        dc.SetBkMode(TRANSPARENT);
        Rect box{10, 140, 150, 220};
        dc.SelectFont(ArialFont(16));
        dc.DrawText("Haluatko tehda nyt varmuuskopion", box, DT_WORDBREAK | DT_CENTER);
        // Bitmaps: the pick-menu picture as it is and stretched four times.
        Bitmap pick = LoadBitmap("BITMAP_2");
        dc.DrawBitmap(160, 140, pick);
        dc.StretchBitmap(180, 140, 64, 64, pick, 0, 0, pick.width(), pick.height());
        // Raster operations: an inverted block, an XOR block and a pixel.
        dc.FillRect({250, 140, 290, 180}, StockBrush(WHITE_BRUSH));
        dc.InvertRect({250, 140, 270, 160});
        dc.SetROP2(R2_XORPEN);
        dc.SelectPen(StockPen(NULL_PEN));
        dc.SelectBrush(CreateSolidBrush(RGB(255, 0, 0)));
        dc.Rectangle(250, 160, 290, 180);
        dc.SetROP2(R2_COPYPEN);
        dc.SetPixel(295, 5, RGB(1, 2, 3));
        // A block copied within the window, and a strip scrolled.
        dc.BitBlt(10, 230, 40, 20, dc, 10, 10, SRCCOPY);
        dc.FillRect({100, 230, 140, 250}, CreateSolidBrush(RGB(0, 128, 0)));
        Rect strip{100, 230, 160, 250};
        dc.ScrollDC(20, 0, &strip);
    }
};

}  // namespace taskora::test
