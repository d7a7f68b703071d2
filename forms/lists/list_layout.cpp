/*
 * Computes a list window's contents as lines and texts at pixel positions, and maps pointer
 * positions back to rows and header borders. PlanListPaint stacks the rows below the header at a
 * pitch of lineHeight + 1; ListRowRect and ListRowAt repeat that arithmetic, so the three must
 * change together. Rows are counted from the top row shown, not from the first record.
 */
#include "forms/lists/list_layout.h"

#include <algorithm>

#include "core/node.h"

namespace taskora {
namespace {

// How near the pointer must come to a header border to take it.
constexpr int kBorderGrip = 3;

Atom* fieldOf(Node* record, NameId field) {
    Atom* block = NodeAs<Atom>(record);
    if (!block || !field) return nullptr;
    for (Node* child = block->children; child; child = child->next)
        if (Atom* item = NodeAs<Atom>(child); item && item->name == field) return item;
    return nullptr;
}

}  // namespace

std::string CellText(Node* record, NameId field) {
    Atom* item = fieldOf(record, field);
    if (!item) return "***";
    if (!item->value) return "****";
    if (!*item->value) return "*****";
    for (const char* c = item->value; *c; ++c)
        if (static_cast<unsigned char>(*c) > ' ') return item->value;
    return "##########";
}

std::string FitText(const std::string& text, int width, const ListTextWidth& textWidth) {
    if (textWidth(text) <= width) return text;
    // The cut is the longest front part that fits; widths grow with the length, so the
    // search halves instead of measuring every shorter text of a long value.
    size_t fits = 0, tooLong = text.size();
    // The first fits characters fit and the first tooLong do not, until the two are neighbours.
    // With 8 characters of which 5 fit, the middles are 4, 6 and 5. If not even one fits, the
    // result is empty.
    while (tooLong - fits > 1) {
        const size_t middle = fits + (tooLong - fits) / 2;
        if (textWidth(text.substr(0, middle)) <= width) fits = middle;
        else tooLong = middle;
    }
    return text.substr(0, fits);
}

Rect ListRowRect(int64_t row, int lineHeight, int clientWidth) {
    // The 62 is kListHeaderY plus one pixel for the line above the row. At line height 16 row 0
    // spans 78 to 94, where its separator runs, and row 2 starts at 112.
    const int top = static_cast<int>(lineHeight + row * (lineHeight + 1) + 62);
    return {0, top, clientWidth - kListRightMargin, top + lineHeight};
}

ListPaintPlan PlanListPaint(const std::vector<ListColumn>& columns, Node* firstRecord, int64_t first, int64_t count,
                            int64_t selected, const ListMetrics& m) {
    ListPaintPlan plan;
    const int lh = m.lineHeight;
    const int right = m.clientWidth - kListRightMargin;
    // Multiplying comes first, or integer division would lose the fraction: row 50 of 200 gives
    // 25.
    plan.scrollPosition = count > 0 ? static_cast<int>(std::min<int64_t>(first * 100 / count, 100)) : 0;
    plan.lines.push_back({{0, 30}, {m.clientWidth, 30}});
    plan.lines.push_back({{0, 60}, {m.clientWidth, 60}});
    int x = 0;
    for (const ListColumn& c : columns) {
        plan.texts.push_back({{x, kListHeaderY}, FitText(c.header, c.width, m.textWidth)});
        x += c.width;
    }
    plan.lines.push_back({{0, kListHeaderY + lh}, {right, kListHeaderY + lh}});
    Node* record = firstRecord;
    int y = kListHeaderY + lh;
    int64_t row = 0;
    // A row needs at least a pixel, or the loop would never reach the bottom.
    const int step = std::max(lh + 1, 1);
    while (y < m.clientHeight - kListBottomMargin) {
        // A record needs its whole line above the bottom margin, while separators carry on without
        // one. Client height 200 and line height 16 give at most six records (y 77 to 162) but
        // seven separators.
        if (y < m.clientHeight - lh - kListBottomMargin && record) {
            int cx = 0;
            for (const ListColumn& c : columns) {
                plan.texts.push_back({{cx, y + 1}, FitText(CellText(record, c.field), c.width, m.textWidth)});
                cx += c.width;
            }
            plan.lastRow = row;
            ++plan.rowsDrawn;
            ++row;
            record = record->next;
        }
        y += step;
        plan.lines.push_back({{0, y}, {right, y}, true});
    }
    plan.selection = ListRowRect(selected, lh, m.clientWidth);
    return plan;
}

int64_t ListRowAt(int y, int lineHeight, int64_t lastRow) {
    const int d = y - lineHeight - kListHeaderY;
    if (d <= 0) return -1;
    // A separator counts to the row below it: at line height 16, y 93 is still row 0 and y 94 is
    // row 1.
    const int64_t row = d / (lineHeight + 1);
    return row <= lastRow ? row : -1;
}

int ListHeaderBorderAt(const std::vector<ListColumn>& columns, Point at, int lineHeight) {
    if (at.y < kListHeaderY || at.y > kListHeaderY + lineHeight) return -1;
    int x = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        x += columns[i].width;
        // Borders at 96 and 176 are taken from 93 to 99 and from 173 to 179. Columns at least
        // kMinColumnPixels wide keep such ranges from overlapping.
        if (at.x >= x - kBorderGrip && at.x <= x + kBorderGrip) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace taskora
