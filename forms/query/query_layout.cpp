/*
 * Computes the pixel geometry of a query form and tests mouse positions against it. LayOutForm
 * turns each field's column, row and width into a box through placeOf, tracking the widest right
 * end and the lowest row, from which the window size and the button row follow. Places keep the
 * order of the fields, so an index from either field hit test also serves the field list.
 */
#include "forms/query/query_layout.h"

#include <algorithm>

namespace taskora {
namespace {

constexpr int kOrigin = 16, kRowGap = 30, kBoxDepth = 22, kControlInset = 4, kControlTop = 18;
constexpr int kFieldClearance = 20, kButtonClearance = 8, kTop = 30, kRightClickDepth = 32;

int boxX(const FormField& f) { return f.col * 8 + kOrigin; }
int boxWidth(const FormField& f) { return f.width * 8 + kOrigin; }

FieldPlace placeOf(const FormField& f, int lineHeight) {
    FieldPlace p;
    // Rows are line height + 30 apart and boxes line height + 22 deep, which leaves 8 pixels
    // between them. With line height 16, row 2 spans 108 to 146 and row 3 starts at 154.
    const int x = boxX(f), y = f.row * (lineHeight + kRowGap) + kOrigin, w = boxWidth(f);
    p.box = {x, y, x + w, y + lineHeight + kBoxDepth};
    p.label = {x + 4, y + 1};
    // Keeps the control at least one pixel wide: a field of width 0 has a 16-pixel box, and 16 -
    // 20 would be negative.
    const int controlWidth = std::max(1, w - (f.subList ? kButtonClearance : kFieldClearance));
    p.control = {x + kControlInset, y + kControlTop, x + kControlInset + controlWidth, y + kControlTop + lineHeight};
    p.textBitmap = {x + w - kFormBitmapSize, y};
    p.menuBitmap = f.hasMenu();
    // Set even for a field without a menu; menuBitmap tells whether it applies.
    p.menuBitmapAt = {x + w - 2 * kFormBitmapSize, y};
    return p;
}

}  // namespace

int FormLineHeight(const TextMetrics& metrics) { return metrics.tmHeight + metrics.tmExternalLeading + 2; }

FormLayout LayOutForm(const std::vector<FormField>& fields, int lineHeight) {
    FormLayout layout;
    layout.lineHeight = lineHeight;
    layout.width = kFormMinimumWidth;
    int maxRow = 0;
    for (const FormField& f : fields) {
        layout.fields.push_back(placeOf(f, lineHeight));
        layout.width = std::max(layout.width, boxX(f) + boxWidth(f));
        maxRow = std::max<int>(maxRow, f.row);
    }
    const int rowHeight = lineHeight + kRowGap;
    layout.window = {layout.width + 16, (maxRow + 2) * rowHeight + 32};
    // One gap goes before each of the four buttons, so the last ends at the form's right end,
    // short of it by at most 3 pixels of division remainder. Width 432 gives gap 48 and a last
    // button from 372 to 432.
    const int g = layout.width <= kFormMinimumWidth ? 0 : (layout.width - kFormMinimumWidth) / 4;
    layout.gap = g;
    const int y = (maxRow + 1) * rowHeight + kOrigin;
    const FormButtonPlace buttons[] = {
        {kFormSave, 100, "Selvä", "<F12>", {}},
        {kFormCancel, 101, "Keskeytä", "<ESC>", {}},
        {kFormPrint, 102, "Tulosta", "<F7>", {}},
        {kFormHelp, 103, "Apua", "<F1>", {}},
    };
    for (int i = 0; i < 4; ++i) {
        FormButtonPlace b = buttons[i];
        const int x = (i + 1) * g + i * kFormButtonWidth;
        b.rect = {x, y, x + kFormButtonWidth, y + kFormButtonHeight};
        layout.buttons.push_back(b);
    }
    return layout;
}

Point FormPlace(Size window, Size fullScreen) {
    // A window 600 wide on a 1024 screen goes to 424, not 512. One wider than the screen gives a
    // negative x, which the final clamp turns into 0, so its top left corner stays visible.
    const int x = std::min(fullScreen.cx / 2, fullScreen.cx - window.cx);
    const int y = std::min(kTop, fullScreen.cy - window.cy);
    return {std::max(x, 0), std::max(y, 0)};
}

BoxAction LeftClickInBox(const FieldPlace& place, bool hasMenu, Point at) {
    const Rect& box = place.box;
    if (!box.contains(at) || at.y >= box.top + kFormBitmapSize) return BoxAction::kNone;
    // The rightmost square is tested first, leaving the next test only what lies left of it: with
    // the box's right end at 200, x from 184 asks for the long text and 168 to 183 for the menu.
    if (at.x >= box.right - kFormBitmapSize) return BoxAction::kLongText;
    if (at.x >= box.right - 2 * kFormBitmapSize && hasMenu) return BoxAction::kPickMenu;
    return BoxAction::kNone;
}

int FieldUnderRightClick(const FormLayout& layout, Point at) {
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        Rect area = layout.fields[i].box;
        // This reaches 2 pixels past the start of the next row's box; where areas overlap, the
        // field earlier in the list wins.
        area.bottom = area.top + layout.lineHeight + kRightClickDepth;
        if (area.contains(at)) return static_cast<int>(i);
    }
    return -1;
}

int FieldUnderPoint(const FormLayout& layout, Point at) {
    for (size_t i = 0; i < layout.fields.size(); ++i)
        if (layout.fields[i].box.contains(at)) return static_cast<int>(i);
    return -1;
}

}  // namespace taskora
