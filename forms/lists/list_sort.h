// Sorting a group's records in place by one field, ascending, in the order the list's walk
// gives: records are taken in turn; one without the field stays where it is, one not
// smaller than the last record left in place stays, and any other is moved, from the head,
// before the first record that lacks the field or is greater (equal values keep their
// order). The walk is quadratic; SortRecords gives its order in n log n (see the .cpp).
#pragma once

#include <cstdint>

namespace taskora {

struct Node;
using NameId = uint32_t;

// "ascii" compares the bytes, "pvm" the times that ParseDateText reads, "number" the
// decimal numbers (a text that is no number as 0); any other type finds no value greater
// than another, so nothing moves.
enum class SortType { kAscii, kDate, kNumber, kNone };
SortType SortTypeOf(const char* lajittelu);

// Sorts the list *head (a group's records) by field.
void SortRecords(Node** head, NameId field, SortType type);

}  // namespace taskora
