// Writers that put a tree back into the definition text form (read back by
// core/definition_reader.h) or into a comma-separated export. Indentation is one space per
// depth level; every line ends with CR LF. Texts are written as the Latin-1 they are.
#pragma once

#include <cstdint>
#include <string>

namespace taskora {

struct Node;
struct FileHandle;

// The definition text of list, keeping only Atoms whose origin equals origin (a block of
// another origin is skipped with everything in it). A Mole writes its Atoms at the same
// depth; items without a value are skipped. Each double quote of a written value is turned
// into an apostrophe in the stored value itself.
void WriteDefinitions(FileHandle* file, Node* list, int depth, int16_t origin);
std::string DefinitionsText(Node* list, int depth, int16_t origin);

// One node at its own depth: a Mole's Atoms, a block (its own origin not tested, its
// contents through WriteDefinitions) or an item as `name = "value"`, value unchanged.
void WriteNode(FileHandle* file, Node* node, int depth, int16_t origin);

// Top-level blocks with their direct items only (nested blocks, Moles and loose top-level
// items give nothing). Double quotes of written values become apostrophes.
void WriteTopBlocks(FileHandle* file, Node* list, int depth);

// The comma-separated export of one node (a Mole: its Atoms; a block: a line of its name
// and its items; an item: "name","value",). Values are written as they stand.
void WriteCsv(FileHandle* file, Node* node);
std::string CsvText(Node* node);
// Writes the export of node to fileName through a temporary that replaces an existing file
// on a clean close. Yields 1 when the file is complete, 0 otherwise (the old file stays).
[[nodiscard]] int WriteCsvFile(const char* fileName, Node* node);

// The main tree's origin-1 Atoms into the working directory's `environ`, scrambled, through
// a temporary put in place over the old file. Yields 1 when written completely, else 0.
[[nodiscard]] int WriteEnvironment();

// The Mole "resource" of the main tree, and every node after it, into "testi321" through a
// temporary that replaces an existing file. Yields 1 when written completely, 0 when the
// file could not be written (or there is no such Mole: then the file is written empty).
[[nodiscard]] int WriteResourceDump();

}  // namespace taskora
