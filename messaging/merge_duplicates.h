// "yhdistele": folds customer records with the same identity code into the first of them.
#pragma once

namespace taskora {

struct Node;

// For each record with a "henkilötunnus" and no "lukittu", every later record with the same
// code is folded into it and released, while the first stays unlocked. A record in use (the
// current record, one open in a form) is never folded away: refused (optional) counts the
// duplicates left for that, for the caller to report. Yields the number of records folded.
int MergeDuplicateRecords(int* refused = nullptr);

// Folds record source into target: a group target also has gets source's blocks appended,
// other groups move to target's end; an item target already has with the same value stays
// with source, any other item moves to the front of target's children. source keeps what
// was not moved.
void FoldRecord(Node* source, Node* target);

}  // namespace taskora
