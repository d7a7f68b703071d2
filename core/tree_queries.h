// Lookups on Atom lists by name and by name number, with their tie-breaks. Every query that
// is given a name as text interns it first, so asking for a name that was never read
// enters it in the name table. Null lists and nodes give null results.
#pragma once

#include <cstdint>

namespace taskora {

struct Node;
struct Atom;
struct Mole;
using NameId = uint32_t;

// A Mole's Atoms, loaded from its store file when they are not in memory (continuation
// pieces joined on); any other node: null.
Node* AtomsOf(Node* node);

// The first child Atom of block with that name (not looking into its groups), or null.
Atom* ItemIn(Node* block, const char* name);
// Its value, or null.
const char* ValueIn(Node* block, const char* name);
const char* ValueInNumber(Node* block, NameId name);

// For each block of list in order, the first child Atom with that name ends the search
// (its value, null when it has none); nodes that are not blocks are passed over.
const char* ValueOf(Node* list, const char* name);
const char* ValueOfNumber(Node* list, NameId name);
// As ValueOf, yielding the child Atom found.
Atom* ItemOf(Node* list, const char* name);
Atom* ItemOfNumber(Node* list, NameId name);

// The first Mole of list with that name.
Mole* FindMole(NameId name, Node* list);
// When node is an Atom, the first Mole of that name among its children; otherwise the first
// in the list that starts at node.
Mole* FindMoleIn(NameId name, Node* node);

// The first block of list with a child named key whose value equals text exactly (a missing
// value equals the empty text); within a block the first child whose value matches counts.
Atom* FindBlockWithValue(Node* list, const char* key, const char* text);
// As FindBlockWithValue, but the value must begin with text; an empty text matches the
// first block that has an item key at all.
Atom* FindBlockWithPrefix(Node* list, const char* key, const char* text);

// The first node of list that is an Atom or a Mole with that name: the Atom itself, or the
// Mole's Atoms.
Node* FindNamed(Node* list, const char* name);
Node* FindNamedNumber(Node* list, NameId name);

// From the node *cursor points at, along the list (not into children), the first Atom with
// that name: yields its value and moves *cursor to the node after it; *cursor becomes null
// when none is found.
const char* NextValue(const char* name, Node** cursor);
const char* NextValueNumber(NameId name, Node** cursor);

// The first disposition block of tree (in reading order) whose "nimi" begins with name.
Atom* FindDisposition(Node* tree, const char* name);

}  // namespace taskora
