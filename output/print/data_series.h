// The numbers a chart or a table row shows: at most six points taken from a data record,
// either the raw values of one key over the record's blocks that pass the definition's
// selection ("valintaehto"), or the means the scoring stored as "summa-arvo" and "n-luku".
// A series is a chain of SeriesPoint nodes; the caller releases it with ReleaseSeries.
#pragma once

#include <cstdint>

#include "core/node.h"

namespace taskora {

enum ChartTag : uint16_t { kTagSeriesPoint = 4301 };

// How many points a series keeps: the last occasions.
inline constexpr int kSeriesPoints = 6;

// The points of the blocks named blockName in record that hold key and pass the
// "valintaehto" block of definitionArea (when it has one: every key there present in the
// record block with the same text). Every block of that name counts for the index, used or
// not; the last six are kept and renumbered 1 to 6. Null when none.
SeriesPoint* buildSelectedSeries(const char* key, Node* record, const char* blockName, Node* definitionArea);

// The means of key in the blocks named blockName in record: from the first "summa-arvo"
// block that holds key, the sum over its "n-luku" (1 when missing; the sum itself when not
// above 0). The last six are kept and renumbered. Null when none.
SeriesPoint* buildSummarySeries(const char* key, Node* record, const char* blockName);

// Releases points from the front until at most n remain; the new first point is flagged.
SeriesPoint* keepLast(SeriesPoint* series, int n);

// Releases the whole series; yields null.
SeriesPoint* ReleaseSeries(SeriesPoint* series);

// The point after point, or null.
inline SeriesPoint* NextPoint(const SeriesPoint* point) {
    return point ? NodeAs<SeriesPoint>(point->next) : nullptr;
}
int SeriesLength(const SeriesPoint* series);

}  // namespace taskora
