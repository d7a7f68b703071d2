/*
 * Draws a body figure stretched over its area and then the text marks of the record that names the
 * same figure. The bitmaps are borrowed from the application context, and the marks are placed by
 * the page's scale from the area's corner. The figure has to go first, or it would cover the
 * marks.
 */
#include "output/print/pain_marks.h"

#include <string>

#include "core/app_context.h"
#include "core/text_helpers.h"
#include "core/tree_queries.h"
#include "output/pictures/bitmap_picture.h"
#include "output/print/page_blocks.h"
#include "output/print/page_layout.h"
#include "output/print/page_units.h"
#include "platform/dc.h"
#include "shell/environ_names.h"

namespace taskora {

namespace {

// Null for other names and for a figure that is not loaded; drawPicture then leaves out the bitmap
// but can still draw marks.
const BitmapPicture* figureOf(const char* figure) {
    if (TextEqual(figure, "etukuva") == 1) return App().FrontFigure;
    if (TextEqual(figure, "takakuva") == 1) return App().BackFigure;
    return nullptr;
}

void drawMark(DeviceContext& dc, const PageLayout& layout, Node* mark, double left, double top) {
    const char* text = ValueIn(mark, "merkki");
    if (!text || !*text) return;
    const Size e = dc.GetTextExtent(text);
    const double cx = left + NumberOr(mark, "x", 1) * layout.xScale;
    const double cy = top + NumberOr(mark, "y", 1) * layout.yScale;
    // Half the text's size is taken off so that its middle lies on the point: with left at 25
    // pixels, x 10 and scale 2.5 the centre is 50, and a text 12 pixels wide starts at 44.
    dc.TextOut(ToPixel(cx - e.cx / 2.0), ToPixel(cy - e.cy / 2.0), text);
}

// The pen questionnaire records each mark as a "paikkatieto" block of its own; a drawing may
// also gather its marks as sub-blocks of one "paikkatieto" block. Both show.
void drawMarks(DeviceContext& dc, const PageLayout& layout, Node* record, double left, double top) {
    // The old font is put back at the end because PageText selects the page font only once, and
    // texts drawn after the picture rely on it.
    const Font before = dc.SelectFont(PageFont(kMarkTextHeight * layout.yScale));
    const int mode = dc.SetBkMode(TRANSPARENT);
    for (Node* drawing : BlocksNamed(record, "paikkatieto")) {
        // A block that only gathers marks has no "merkki" of its own, so this call draws nothing
        // for it.
        drawMark(dc, layout, drawing, left, top);
        for (Node* mark : SubBlocks(drawing)) drawMark(dc, layout, mark, left, top);
    }
    dc.SetBkMode(mode);
    dc.SelectFont(before);
}

}  // namespace

Node* MarkedRecord(const char* figure, Node* first, Node* second) {
    if (!figure) return nullptr;
    // When both records name the figure, the first one's marks are shown and the second's are not.
    for (Node* record : {first, second})
        if (const char* drawn = ValueIn(record, "bitmap"); drawn && TextEqual(drawn, figure) == 1) return record;
    return nullptr;
}

void drawPicture(DeviceContext& dc, const PageLayout& layout, Node* area, double x, double y, Node* first,
                 Node* second) {
    const char* figure = ValueIn(area, "kuva");
    const double left = x * layout.xScale, top = y * layout.yScale;
    const double width = NumberOrByNumber(area, kNameAreaWidth, 10) * layout.xScale;
    const double height = NumberOrByNumber(area, kNameAreaHeight, 10) * layout.yScale;
    if (const BitmapPicture* picture = figureOf(figure))
        picture->draw(dc, ToPixel(left), ToPixel(top), ToPixel(width), ToPixel(height));
    if (Node* record = MarkedRecord(figure, first, second)) drawMarks(dc, layout, record, left, top);
}

}  // namespace taskora
