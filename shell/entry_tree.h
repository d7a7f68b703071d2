// Walking a disposition's entries (`kappale` blocks, nested) in pre-order, and what the
// window shows of each: its text and whether it is active.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/dispo_layout.h"

namespace taskora {

struct Node;
struct Atom;

// The first child Atom of block with that name (Latin-1), or null; unlike the list
// queries it never looks into the block's siblings.
Atom* KeyIn(Node* block, const char* name);

// The entries directly inside block (the Atoms of its Mole "kappale"), or null.
Node* EntriesOf(Node* block);
// The entry with pre-order index among the disposition's entries, or null.
Node* EntryAt(Node* disposition, int64_t index);

// The line's text: "teksti", else the value of the key that "näyttö" names in the first
// block of data, else "Tuntematon". hasTeksti tells whether the entry had its own text.
const char* EntryText(Node* entry, Node* data, bool* hasTeksti = nullptr);

// The "aktiivi" rules: no key, active; "asiakas" or "työjono", active only while a record
// is current (and, with a second "aktiivi", when that record holds a Mole of its name);
// any other name, active when the tree holds a Mole of that name with a block.
bool EntryActive(Node* entry);

// Every entry of the disposition as the window shows it.
std::vector<EntryView> EntryViews(Node* disposition, Node* data);

}  // namespace taskora
