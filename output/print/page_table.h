// The tables of a print page: an area with "taulukko" and "mittaustiedot" draws its text and
// then one row per "alue" of the table definition: a "teksti" row shows a key's value in
// each of the record's blocks, a "palkki" row the numbers of a chart's series with the
// change from the first in per cent (or, with "haku", the stored means and their counts).
#pragma once

#include <cstddef>

namespace taskora {

class PageText;
struct Node;
struct SeriesPoint;

// Draws the table of area at (x, y) page units with the data of record.
void drawTable(PageText& text, Node* area, double x, double y, const char* latin1Text, Node* record);

// The text of cell index (from 0) of a number row with decimals decimals into target (always
// terminated): with summary, the mean and its count "v (n)"; otherwise the first cell the
// first value, a later cell the value and its change from the first, "v +25%", when the
// first is not 0. Yields target.
char* FormatTableCell(char* target, size_t size, const SeriesPoint& point, const SeriesPoint& first, int index,
                      int decimals, bool summary);

}  // namespace taskora
