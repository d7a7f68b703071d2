// Small edits of the definition tree: new items, blocks and Moles, linking and unlinking
// children, finding a block's own groups, setting an item's value. Names are Latin-1, as in
// the tree; lookups by name are core/tree_queries.h.
#pragma once

#include <cstdint>

namespace taskora {

struct Node;
struct Atom;
struct Mole;
using NameId = uint32_t;

enum RecordTreeTag : uint16_t { kTagRecordAtom = 3501, kTagRecordText = 3502, kTagRecordMole = 3503 };

// A new item name = value (value null or empty: an item without value), or null.
[[nodiscard]] Atom* NewItem(const char* name, const char* value);
// A new empty block of that name (an Atom that is to get children), or null.
[[nodiscard]] Atom* NewBlock(const char* name);
// A new empty Mole of that name, made now (its madeTime), or null.
[[nodiscard]] Mole* NewMole(const char* name);

// The Mole of that name in list, made empty at the front of list when it is missing; *list
// receives the new head. Null when it cannot be made.
Mole* EnsureMole(Node** list, const char* name);
// The same inside a block (its child list); null for anything but an Atom.
Mole* EnsureMoleIn(Node* block, const char* name);

// Appends node at the end of the list *head (node's next is cleared first).
void AppendToList(Node** head, Node* node);
// Puts node at the head of the list *head.
void PrependToList(Node** head, Node* node);
// Unlinks node from the list *head; yields 1 when it was there.
int UnlinkFromList(Node** head, Node* node);

// The last direct child Mole of block with that name, or null.
Mole* LastChildMole(Node* block, const char* name);
// The first Mole of the main tree's top level with that name, or null.
Mole* TopGroup(const char* name);
// The last top-level group of that name, or null.
Mole* LastTopGroup(const char* name);

// Sets (replacing) or adds the item name = value as block's last child. Yields 1, or 0 when
// memory ran out.
int SetChildValue(Node* block, const char* name, const char* value);

// Removes every direct child Mole of block (its groups), releasing them.
void DropChildGroups(Node* block);
// Removes every Mole of that name from the list *head, releasing them.
void RemoveMoles(Node** head, const char* name);

// The name text of an Atom or a Mole, or "" for any other node.
const char* NodeName(const Node* node);

}  // namespace taskora
