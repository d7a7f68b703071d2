// What a list window paints, computed from its columns, the records from the top row on
// and the window's measures, so that the window only replays the plan on its device
// context: the frame lines, the header, the rows with their separators, the inverted
// selection and the vertical scroll bar's position. Also the row under the pointer and the
// header border under it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "forms/lists/list_definition.h"
#include "platform/geometry.h"

namespace taskora {

struct Node;

// The width of a text in the window's font, in pixels.
using ListTextWidth = std::function<int(const std::string&)>;

// The cell a record shows for a field: its value, or "***" when the record has no such
// field, "****" when the field has no value, "*****" when it is empty and "##########" when
// it holds no character above the blank.
std::string CellText(Node* record, NameId field);
// text cut from its end, character by character, until its width fits width.
std::string FitText(const std::string& text, int width, const ListTextWidth& textWidth);

struct ListMetrics {
    int lineHeight = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    ListTextWidth textWidth;
};

struct ListPlanText {
    Point at;
    std::string text;
};

struct ListPlanLine {
    Point from;
    Point to;
    bool dotted = false;  // the row separators, in the blue dotted pen
};

struct ListPaintPlan {
    int scrollPosition = 0;  // of the vertical bar, 0 ... 100
    std::vector<ListPlanLine> lines;
    std::vector<ListPlanText> texts;  // header first, then the rows' cells
    int64_t lastRow = 0;              // the last row drawn with a record (0 when none)
    int rowsDrawn = 0;
    Rect selection;                   // the inverted rectangle of the selected row
};

constexpr int kListHeaderY = 61;
constexpr int kListRightMargin = 20;  // the vertical bar's room
constexpr int kListBottomMargin = 20;  // the horizontal bar's room
constexpr Color kListSeparatorColor = RGB(0, 0, 255);

// The plan for first (the top row's index among count records, firstRecord that record or
// null) and the selected row.
ListPaintPlan PlanListPaint(const std::vector<ListColumn>& columns, Node* firstRecord, int64_t first, int64_t count,
                            int64_t selected, const ListMetrics& metrics);

// The rectangle of a row's inversion.
Rect ListRowRect(int64_t row, int lineHeight, int clientWidth);

// The row under a point at height y, or -1 when the point is above the rows or the row is
// beyond the last one drawn.
int64_t ListRowAt(int y, int lineHeight, int64_t lastRow);

// The column whose right border lies within a few pixels of x while y is in the header
// (the border a drag moves), or -1.
int ListHeaderBorderAt(const std::vector<ListColumn>& columns, Point at, int lineHeight);

}  // namespace taskora
