// Why the walk's order comes out of one stable sort: until the walk meets the first record
// without the field, each record either stays (it is not smaller than the last one kept,
// which is the greatest so far) or goes before the first greater one, and both put it where
// a stable insertion would; so that front part stays sorted. The first record without the
// field then stands as a barrier: a record moved later goes from the head before the first
// greater record or before that barrier, so into the sorted front part again, while every
// record that stays is appended behind the barrier in walk order. Whether a record stays
// depends only on the last record kept. So the records split, in one pass, into those that
// end up in front (sorted stably at the end) and those that stay behind the barrier.
#include "forms/lists/list_sort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/dates.h"
#include "core/node.h"
#include "core/numbers.h"

namespace taskora {
namespace {

struct SortKey {
    Node* record = nullptr;
    bool hasField = false;
    const char* text = "";
    double number = 0;
};

SortKey keyOf(Node* record, NameId field, SortType type) {
    SortKey key;
    key.record = record;
    Atom* block = NodeAs<Atom>(record);
    for (Node* child = block ? block->children : nullptr; child; child = child->next) {
        Atom* item = NodeAs<Atom>(child);
        if (!item || item->name != field) continue;
        key.hasField = true;
        key.text = item->value ? item->value : "";
        break;
    }
    if (!key.hasField) return key;
    if (type == SortType::kNumber) {
        key.number = ParseNumber(key.text);
    } else if (type == SortType::kDate) {
        DateRecord date;
        ParseDateText(key.text, date);
        key.number = ValueOfDate(date);
    }
    if (std::isnan(key.number)) key.number = 0;
    return key;
}

// a before b: a's value is smaller.
bool smaller(const SortKey& a, const SortKey& b, SortType type) {
    switch (type) {
    case SortType::kAscii: return std::strcmp(a.text, b.text) < 0;
    case SortType::kDate:
    case SortType::kNumber: return a.number < b.number;
    case SortType::kNone: return false;
    }
    return false;
}

}  // namespace

SortType SortTypeOf(const char* lajittelu) {
    if (!lajittelu) return SortType::kNone;
    if (std::strcmp(lajittelu, "ascii") == 0) return SortType::kAscii;
    if (std::strcmp(lajittelu, "pvm") == 0) return SortType::kDate;
    if (std::strcmp(lajittelu, "number") == 0) return SortType::kNumber;
    return SortType::kNone;
}

void SortRecords(Node** head, NameId field, SortType type) {
    if (!head || !*head || type == SortType::kNone) return;
    std::vector<SortKey> front, behind;
    for (Node* record = *head; record; record = record->next) {
        SortKey key = keyOf(record, field, type);
        if (behind.empty()) {
            if (key.hasField) front.push_back(key);
            else behind.push_back(key);
            continue;
        }
        const SortKey& kept = behind.back();  // the last record left in place
        if (key.hasField && kept.hasField && smaller(key, kept, type)) front.push_back(key);
        else behind.push_back(key);
    }
    std::stable_sort(front.begin(), front.end(),
                     [type](const SortKey& a, const SortKey& b) { return smaller(a, b, type); });
    Node** link = head;
    for (const std::vector<SortKey>* part : {&front, &behind}) {
        for (const SortKey& key : *part) {
            *link = key.record;
            link = &key.record->next;
        }
    }
    *link = nullptr;
}

}  // namespace taskora
