// The bar chart of a print page: a framed box with its titles, a grid of countx slots by
// county lines in the middle 70 % by 60 % of the box, the axis labels, and one bar per
// point of a series filled with the stock greys in turn. Drawn onto any device context (a
// window's paint or a printer's page), in device pixels.
#pragma once

namespace taskora {

class DeviceContext;
struct ChartLayout;
struct SeriesPoint;

// Draws the chart of a placed layout (its box in pixels) with the points of series (null:
// no bars). Text sizes follow the box, and no text is drawn higher than the box.
void drawBarChart(DeviceContext& dc, const ChartLayout& layout, const SeriesPoint* series);

}  // namespace taskora
