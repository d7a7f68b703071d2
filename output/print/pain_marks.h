// The pictures of a print page: the front or back body figure stretched over the area, with
// the pain drawing's marks of whichever record drew on that figure.
#pragma once

namespace taskora {

class DeviceContext;
struct Node;
struct PageLayout;

// The height of a mark's text in page units: as high as the pen questionnaire draws it on a
// figure of the same size, so that the mark reads on a window's page too (at 4 units it was a
// blur of a few pixels).
inline constexpr double kMarkTextHeight = 8;

// The record of first and second (tried in that order) whose "bitmap" names the figure, or
// null.
Node* MarkedRecord(const char* figure, Node* first, Node* second);

// Draws the area's figure ("kuva": "etukuva" or "takakuva") at (x, y) page units, keys 3 and
// 4 wide and high (10 each by default), and the marks of the record that drew on it: every
// "merkki" of its "paikkatieto" blocks and of their sub-blocks, centred at the mark's "x"
// and "y" page units from the figure's corner (1 each by default).
void drawPicture(DeviceContext& dc, const PageLayout& layout, Node* area, double x, double y, Node* first,
                 Node* second);

}  // namespace taskora
