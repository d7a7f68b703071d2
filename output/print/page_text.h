// The texts of a print page: every one in the page font (Arial, the page's text height),
// its top-left corner at a place in page units, the line height following the text drawn.
// Laid out without drawing, the same walk measures the lines a click can hit.
#pragma once

#include "platform/gdi.h"

namespace taskora {

class DeviceContext;
struct PageLayout;

class PageText {
public:
    // Selects the page font on dc for the texts that follow; drawing false only measures.
    PageText(DeviceContext& dc, PageLayout& layout, bool drawing);
    PageText(const PageText&) = delete;
    PageText& operator=(const PageText&) = delete;

    // The text (null: nothing) with its top-left corner at (x, y) page units; the layout's
    // place moves there and its line height becomes the text's height.
    void draw(double x, double y, const char* latin1Text);
    // Moves the layout's place down by a line.
    void nextLine();

    PageLayout& layout() { return m_layout; }
    DeviceContext& dc() { return m_dc; }

private:
    DeviceContext& m_dc;
    PageLayout& m_layout;
    bool m_drawing;
};

// The page font for a layout: its text height in device pixels.
Font PageTextFont(const PageLayout& layout);

}  // namespace taskora
