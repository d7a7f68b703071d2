// Where a query form's parts go: the field boxes with their labels, bitmaps and controls,
// the four key buttons with their gaps, the window's size and place on the screen, and what
// a click in a box asks for, computed from the fields and the line height alone so that the
// window only replays the result.
#pragma once

#include <vector>

#include "forms/query/query_fields.h"
#include "platform/gdi.h"
#include "platform/geometry.h"

namespace taskora {

// A form is never narrower than its four buttons side by side.
constexpr int kFormMinimumWidth = 240;
constexpr int kFormButtonWidth = 60, kFormButtonHeight = 30;
constexpr int kFormBitmapSize = 16;

// The key buttons: their numbers (also the codes the fields forward), caption messages and
// key labels.
constexpr int kFormSave = 102, kFormCancel = 103, kFormPrint = 104, kFormHelp = 105;
struct FormButtonPlace {
    int id = 0;
    int captionMessage = 0;
    const char* fallbackCaption = "";  // UTF-8, shown when the catalogue lacks the message
    const char* keyLabel = "";
    Rect rect;
};

struct FieldPlace {
    Rect box;             // the grey box
    Point label;          // where the label starts
    Rect control;         // the input field or the sub-list button inside the box
    Point textBitmap;     // "BITMAP_3" at the box's right end
    bool menuBitmap = false;
    Point menuBitmapAt;   // "BITMAP_2", left of it, for a field with a pick menu
};

struct FormLayout {
    int lineHeight = 0;
    int width = 0;        // w: the widest field's right end, at least 240
    int gap = 0;          // between the key buttons
    Size window;          // the outer size: w + 16 across, (max row + 2) rows of line height + 30, + 32
    std::vector<FieldPlace> fields;
    std::vector<FormButtonPlace> buttons;
};

// The line height of the form's font: text height, external leading and 2 pixels.
int FormLineHeight(const TextMetrics& metrics);

FormLayout LayOutForm(const std::vector<FormField>& fields, int lineHeight);

// The window's top left: x half the full-screen width, y 30, moved left and up to fit the
// full-screen area, never below 0.
Point FormPlace(Size window, Size fullScreen);

// What a click inside a field's box asks for.
enum class BoxAction { kNone, kPickMenu, kLongText };
// The left button: in the 16-pixel band at the top of the box, the 16 pixels left of the
// right end's last 16 open the pick menu (when the field has one), the last 16 the long text.
BoxAction LeftClickInBox(const FieldPlace& place, bool hasMenu, Point at);
// The field whose box (widened downwards to line height + 32, as the right button reads it)
// holds at, or -1: the right button opens its long text; elsewhere the form's pop-up menu.
int FieldUnderRightClick(const FormLayout& layout, Point at);
// The field whose box holds at, or -1.
int FieldUnderPoint(const FormLayout& layout, Point at);

}  // namespace taskora
