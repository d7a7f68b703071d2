// Small edits of the definition tree that customer records, scoring and the server make:
// new items and blocks, linking and unlinking children, finding a record's own items and
// groups. Names are Latin-1, as in the tree.
#pragma once

#include <cstdint>

namespace taskora {

struct Node;
struct Atom;
struct Mole;
using NameId = uint32_t;

enum RecordTreeTag : uint16_t { kTagRecordAtom = 3501, kTagRecordText = 3502, kTagRecordMole = 3503 };

// A new item name = value (value null or empty: an item without value), or null.
Atom* NewItem(const char* name, const char* value);
// A new empty block of that name (an Atom that is to get children), or null.
Atom* NewBlock(const char* name);
// A new empty Mole of that name, or null.
Mole* NewMole(const char* name);

// Appends node at the end of the list *head (node's next is cleared first).
void AppendToList(Node** head, Node* node);
// Puts node at the head of the list *head.
void PrependToList(Node** head, Node* node);
// Unlinks node from the list *head; yields 1 when it was there.
int UnlinkFromList(Node** head, Node* node);

// The first direct child item of block with that name (not looking into groups), or null.
Atom* ChildItem(Node* block, const char* name);
// Its value, or null.
const char* ChildValue(Node* block, const char* name);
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

// Whether text is a name inside the working directory as detail files are named: a plain
// file name, or one directory and a file name, with no drive, no leading separator and no
// "." or ".." component.
bool IsConfinedRelativeName(const char* text);

}  // namespace taskora
