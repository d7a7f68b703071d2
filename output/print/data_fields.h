// The '#' fields of a print page's area texts: each '#' is replaced by the value that the
// area's next "tietokenttä" block names in the data record.
#pragma once

#include <cstddef>

namespace taskora {

struct Node;

// An expanded text holds at most 2,000 characters; the rest is cut.
inline constexpr size_t kExpandedTextSize = 2001;

// The value one "tietokenttä" block stands for, into target (always terminated, cut to
// fit): with a second "taso", the key "nimi" names in the last block of that name in record
// (with "laskenta", the sum of that key over the blocks of that name whose "kyselypäivä"
// equals the last one's, "%.0f"); with only the first "taso", the key in record itself.
// Empty when "nimi", the block or the value is missing. Yields target.
char* DataFieldValue(Node* field, Node* record, char* target, size_t size);

// text with each '#' replaced by the value of the area's next "tietokenttä" block (nothing
// once they run out) into target of size bytes (always terminated). Yields target.
char* expandDataFields(const char* text, Node* area, Node* record, char* target, size_t size);

}  // namespace taskora
