/*
 * Turns a list of drawing steps into GDI calls on the device context it is handed. ReplaySteps
 * sets the text state once, then passes the steps to drawStep in list order, so a later step
 * paints over an earlier one. Measuring and drawing both take their font from AreaFont, so widths
 * from TextWidthOn fit the text later drawn on the same context.
 */
#include "forms/questionnaire/screen_painter.h"

#include "core/app_context.h"
#include "platform/dc.h"
#include "platform/gdi.h"
#include "shell/shell_hooks.h"

namespace taskora {

Font AreaFont(int height) {
    // The cast drops the fraction: height 20 gives 7.64 and so a width of 7.
    return CreateFont(height, static_cast<int>(0.382 * height), 0, 0, FW_NORMAL, false, false, false, ANSI_CHARSET, 0, 0,
                      PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
}

AreaTextWidth TextWidthOn(DeviceContext& dc) {
    // The function holds dc by reference and must not outlive it. Each call leaves the area font
    // selected in dc.
    return [&dc](const std::string& text, int height) {
        dc.SelectFont(AreaFont(height));
        return dc.GetTextExtent(text).cx;
    };
}

namespace {

void drawStep(DeviceContext& dc, const DrawStep& s) {
    switch (s.kind) {
    case DrawStep::kWhiteFill: dc.FillRect(s.rect, StockBrush(WHITE_BRUSH)); break;
    case DrawStep::kOutline:
        dc.SelectPen(StockPen(BLACK_PEN));
        // The null brush keeps Rectangle from filling the inside, so what earlier steps drew there
        // stays visible.
        dc.SelectBrush(StockBrush(NULL_BRUSH));
        dc.Rectangle(s.rect.left, s.rect.top, s.rect.right, s.rect.bottom);
        break;
    case DrawStep::kKeyShape:
        dc.SelectPen(StockPen(BLACK_PEN));
        dc.SelectBrush(StockBrush(WHITE_BRUSH));
        dc.RoundRect(s.rect.left, s.rect.top, s.rect.right, s.rect.bottom, s.corner.cx, s.corner.cy);
        break;
    case DrawStep::kLine:
        dc.SelectPen(CreatePen(PS_SOLID, s.penWidth, kBlack));
        dc.MoveTo(s.from.x, s.from.y);
        dc.LineTo(s.to.x, s.to.y);
        break;
    case DrawStep::kText:
        if (s.text.empty()) break;
        dc.SelectFont(AreaFont(s.textHeight));
        dc.TextOut(s.at.x, s.at.y, s.text);
        break;
    case DrawStep::kPicture:
        if (ShellHooks().drawPicture)
            ShellHooks().drawPicture(s.front ? App().FrontFigure : App().BackFigure, dc, s.rect.left, s.rect.top,
                                     s.rect.right - s.rect.left, s.rect.bottom - s.rect.top);
        break;
    }
}

}  // namespace

void ReplaySteps(DeviceContext& dc, const std::vector<DrawStep>& steps) {
    // The steps leave their pens, brushes and fonts selected; RestoreDC gives the caller its own
    // back.
    const int saved = dc.SaveDC();
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kBlack);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    for (const DrawStep& s : steps) drawStep(dc, s);
    dc.RestoreDC(saved);
}

}  // namespace taskora
