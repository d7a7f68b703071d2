// The walks the print pages and charts make over definition blocks and data records: the
// sub-blocks of one name (the reader groups them into Moles, code may link them as plain
// blocks), every sub-block of a block, and numbers read from keys.
#pragma once

#include <cstdint>
#include <vector>

namespace taskora {

struct Node;
using NameId = uint32_t;

// The sub-blocks of block named name, in order: its own child blocks of that name and the
// members of its child groups of that name. Empty for null.
std::vector<Node*> BlocksNamed(Node* block, const char* name);
// The first of them, or null.
Node* FirstBlockNamed(Node* block, const char* name);
// The last of them, or null.
Node* LastBlockNamed(Node* block, const char* name);
// Every sub-block of block, whatever its name, in order.
std::vector<Node*> SubBlocks(Node* block);

// The first sub-block of container whose "nimi" begins with name (compared over the length
// of name): how pages and chart definitions are found. Null when there is none.
Node* DefinitionNamed(Node* container, const char* name);
// The first block of the top-level group topName, or null.
Node* TopBlock(const char* topName);

// A numeric key of a definition read as decimal text; a missing key, a value of exactly 0
// and a value that is no finite number give fallback.
double NumberOr(Node* block, const char* key, double fallback);
double NumberOrByNumber(Node* block, NameId key, double fallback);
// The same where a missing key reads as 0 (chart keys); not finite reads as 0 too.
double NumberIn(Node* block, const char* key);
double NumberInByNumber(Node* block, NameId key);

}  // namespace taskora
