/*
 * Turns the blocks of a data record into a short chain of points for a chart or table row. Both
 * build functions walk the blocks in order, append the usable ones to a SeriesBuilder and let
 * finish trim the chain to the last six and number it. The caller owns the resulting chain and
 * gives it back through ReleaseSeries.
 */
#include "output/print/data_series.h"

#include <cmath>
#include <vector>

#include "core/node.h"
#include "core/numbers.h"
#include "core/text_helpers.h"
#include "core/tree_edits.h"
#include "core/tree_queries.h"
#include "output/print/page_blocks.h"

namespace taskora {

namespace {

// Builds the chain in order; a point that cannot be allocated is left out.
class SeriesBuilder {
public:
    // The tail pointer keeps the chain in record order without walking it for each point.
    void append(double index, double count, double value) {
        auto* point = static_cast<SeriesPoint*>(CreateNode(kTypeSeriesPoint, kTagSeriesPoint));
        if (!point) return;
        point->index = index;
        point->count = count;
        point->value = value;
        if (!m_head) {
            point->firstPoint = 1;
            m_head = point;
        } else {
            m_tail->next = point;
        }
        m_tail = point;
    }

    // The last six, numbered from 1.
    SeriesPoint* finish() {
        // Hands the chain over to the caller. The builder has no destructor that would release it,
        // so every started series has to end here.
        SeriesPoint* series = keepLast(m_head, kSeriesPoints);
        m_head = m_tail = nullptr;
        double index = 1;
        // Replaces the block counts given to append, so skipped blocks leave no gaps: points
        // counted 2, 5 and 9 become 1, 2 and 3.
        for (SeriesPoint* p = series; p; p = NextPoint(p)) p->index = index++;
        return series;
    }

private:
    SeriesPoint* m_head = nullptr;
    SeriesPoint* m_tail = nullptr;
};

// Every key of the condition block present in block with exactly the same text.
bool passes(Node* block, Node* conditions) {
    const Atom* condition = NodeAs<Atom>(conditions);
    if (!condition) return true;
    for (Node* child = condition->children; child; child = child->next) {
        const Atom* key = NodeAs<Atom>(child);
        // Children that are not Atoms set no condition; a key that block lacks fails it.
        if (!key) continue;
        const Atom* held = ItemIn(block, NodeName(key));
        if (!held || TextEqual(held->value, key->value) != 1) return false;
    }
    return true;
}

}  // namespace

SeriesPoint* buildSelectedSeries(const char* key, Node* record, const char* blockName, Node* definitionArea) {
    if (!key || !record || !blockName) return nullptr;
    Node* conditions = FirstBlockNamed(definitionArea, "valintaehto");
    SeriesBuilder series;
    int count = 0;
    for (Node* block : BlocksNamed(record, blockName)) {
        ++count;
        const char* value = ValueIn(block, key);
        if (!ItemIn(block, key) || !passes(block, conditions)) continue;
        series.append(count, 0, ParseNumber(value));
    }
    return series.finish();
}

SeriesPoint* buildSummarySeries(const char* key, Node* record, const char* blockName) {
    if (!key || !record || !blockName) return nullptr;
    SeriesBuilder series;
    int count = 0;
    for (Node* block : BlocksNamed(record, blockName)) {
        ++count;
        for (Node* sums : BlocksNamed(block, "summa-arvo")) {
            if (!ItemIn(sums, key)) continue;
            const char* n = ValueIn(sums, "n-luku");
            const double values = n ? ParseNumber(n) : 1;
            const double sum = ParseNumber(ValueIn(sums, key));
            // A sum of 12 over 4 values gives 3; with a count of 0 the sum stays 12, which also
            // avoids dividing by zero.
            series.append(count, values, values > 0 ? sum / values : sum);
            // One point per block: later sums holding the same key are ignored.
            break;
        }
    }
    return series.finish();
}

SeriesPoint* keepLast(SeriesPoint* series, int n) {
    int length = SeriesLength(series);
    while (series && length > n) {
        SeriesPoint* next = NextPoint(series);
        // The first point is cut off before its release; still linked, it would take the rest of
        // the chain with it. With eight points and n 6 this runs twice.
        series->next = nullptr;
        ReleaseChain(series);
        series = next;
        --length;
    }
    if (series) series->firstPoint = 1;
    return series;
}

SeriesPoint* ReleaseSeries(SeriesPoint* series) {
    ReleaseChain(series);
    // Yields null so that a caller can clear its pointer in the same statement.
    return nullptr;
}

int SeriesLength(const SeriesPoint* series) {
    int length = 0;
    for (const SeriesPoint* p = series; p; p = NextPoint(p)) ++length;
    return length;
}

}  // namespace taskora
