// The two searches of a list window over its group's records: the search of F5, which
// compares the searched fields through the folding of core/text_helpers.h and starts over
// from the top once when nothing is found, and the quick search of Enter and Tab in the
// search field, which looks for a value of any field that begins with the text.
#pragma once

#include <cstdint>
#include <vector>

#include "forms/lists/list_navigation.h"

namespace taskora {

struct Node;
using NameId = uint32_t;

// Latin-1 upper case as Windows makes it (the letters with their capitals, ÿ as Ÿ of the
// Windows code page).
unsigned char WindowsUpper(unsigned char c);

// The index of the first record from start on (members is the group's first record) with
// a field named by one of fields whose value matches text folded, or -1.
int64_t FindFolded(Node* members, int64_t start, const std::vector<NameId>& fields, const char* text);
// The index of the first record from start on with any field whose value begins with text,
// compared in Windows upper case over the text's length, or -1.
int64_t FindPrefix(Node* members, int64_t start, const char* text);

// F5 in the search field holding text: from the selected record (searchFromCurrent) or the
// one after it; without a hit the view goes to the top and the search runs once more from
// the first record. A hit becomes the top row, selected. searchFromCurrent ends false.
ListEffect RunFoldingSearch(ListScroll& scroll, Node* members, const std::vector<NameId>& fields, const char* text);
// Enter or Tab in the search field: the same start, no second round.
ListEffect RunQuickSearch(ListScroll& scroll, Node* members, const char* text);

}  // namespace taskora
