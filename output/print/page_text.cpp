/*
 * Measures each text in the page font and records its place and height in the caller's PageLayout,
 * then draws it if drawing is on.
 */
#include "output/print/page_text.h"

#include "output/print/page_layout.h"
#include "output/print/page_units.h"
#include "platform/dc.h"

namespace taskora {

Font PageTextFont(const PageLayout& layout) { return PageFont(layout.textHeight * layout.yScale); }

PageText::PageText(DeviceContext& dc, PageLayout& layout, bool drawing)
    : m_dc(dc), m_layout(layout), m_drawing(drawing) {
    m_dc.SelectFont(PageTextFont(layout));
    m_dc.SetTextAlign(TA_LEFT | TA_TOP);
}

void PageText::draw(double x, double y, const char* latin1Text) {
    m_layout.x = x;
    m_layout.y = y;
    const std::string text = latin1Text ? latin1Text : "";
    const int height = m_dc.GetTextExtent(text).cy;
    // Turns pixels back into page units: a text 20 pixels high at 2.5 pixels per unit makes a line
    // of 8. nextLine moves by this, so a text must come before it.
    m_layout.lineHeight = m_layout.yScale != 0 ? height / m_layout.yScale : kDefaultPageScale;
    if (m_drawing && !text.empty()) m_dc.TextOut(ToPixel(x * m_layout.xScale), ToPixel(y * m_layout.yScale), text);
}

void PageText::nextLine() { m_layout.y += m_layout.lineHeight; }

}  // namespace taskora
