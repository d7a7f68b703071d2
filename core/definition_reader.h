// The reader of definition files: the plain-text form of named blocks in brackets holding
// name-and-value items and further blocks, shared by the environment files, dispositions,
// list definitions, message and request files and help documents. From malformed text it
// keeps what it recognises and never reports an error to the user.
//
// Texts are Latin-1 and held as they stand. A name or value keeps at most 32,000
// characters; a longer one keeps its first 32,000 and sets the error flag. Blocks nest at
// most kMaxNesting deep; a deeper opening bracket sets the error flag and its contents are
// read as part of the current list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/name_table.h"
#include "core/text_helpers.h"

namespace taskora {

struct Node;
class TreeMerger;

// Allocation tags of the reader.
enum ReaderTag : uint16_t {
    kTagReaderAtom = 1010,
    kTagReaderValue = 1011,
    kTagReaderBuffer = 1012,
    kTagReaderMole = 1013,
};

inline constexpr int kMaxNesting = 200;
inline constexpr size_t kMaxTextLength = kMaxText;
// Files below this size are read whole; longer ones in pieces of this size cut after their
// last top-level block.
inline constexpr size_t kPieceSize = 64000;

// One pass over a text buffer. Only the position and the end flag steer the reader; the
// error flag tells a caller that something was malformed or cut.
struct ReaderState {
    const char* position = nullptr;
    const char* end = nullptr;   // one past the last character of the text
    int16_t endOfText = 0;
    int16_t error = 0;
    int16_t level = 1;           // bracket level
    int16_t bracketSeen = 0;
    int16_t origin = 0;          // stored in every Atom made
    int16_t nesting = 0;         // lists open below the top level
    int16_t lost = 0;            // an item, name or value could not be stored (memory)
    bool holdsZero = true;       // the text may hold a zero byte (which ends a quoted text)
    // When set, every list is grouped as MergeIntoTree groups a block's children while it is
    // read, and the top-level list is filed into this merger rather than handed back.
    TreeMerger* tree = nullptr;
    InternCache names;           // the names of this read
};

// Reads the file (a Latin-1 path as definition files write it) and merges every pass's list
// into the main tree (AppContext DefinitionRoot). scrambled 1 reads it in the scrambled
// read mode, any other value plainly; origin is stored in every Atom made. Yields 1 when
// the whole file was read, 0 when it could not be opened or sized, read short, a piece of
// a long file held no top-level boundary, or memory ran out so that items were lost (what
// was read stays merged).
[[nodiscard]] int LoadDefinitionFile(const char* fileName, int scrambled, int16_t origin);
// The same for a native path (command line arguments). keyName keys the scrambled mode;
// null keys by the path itself.
[[nodiscard]] int LoadDefinitionFileNative(const std::string& nativePath, int scrambled, int16_t origin,
                                           const char* keyName = nullptr);

// Reads a plain file of at most 63,999 bytes and yields the Atom list of its last pass
// (normally the only one), with origin 0; nothing is merged. Null for a missing file or
// one of 64,000 bytes or more.
[[nodiscard]] Node* ReadDefinitionList(const char* fileName);
// Native path form. status (optional) receives 1 when the file was read, 0 when it could
// not be opened or read, -1 when it is too large for a list.
[[nodiscard]] Node* ReadDefinitionListNative(const std::string& nativePath, int* status = nullptr);

// Files every block of newList into tree under the Mole of its name, grouping nested
// blocks the same way; items stay where they stand. Yields the tree's head. Linear in the
// size of both lists.
[[nodiscard]] Node* MergeIntoTree(Node* newList, Node* tree);

// Parses a text of length bytes in memory and merges each pass into the main tree, as
// LoadDefinitionFile does with a file's contents. Yields 1 when nothing was malformed or
// lost.
[[nodiscard]] int ReadDefinitionText(const char* text, size_t length, int16_t origin);
// Parses a text and yields the list of its last pass; nothing is merged. errorFlag
// (optional) receives 1 when something was malformed, cut or lost.
[[nodiscard]] Node* ReadDefinitionTextList(const char* text, size_t length, int16_t origin,
                                           int* errorFlag = nullptr);
// Parses a text and hands the list of every pass that made one to take, which owns it;
// nothing is merged. Yields 1 when nothing was malformed, cut or lost.
int ForEachDefinitionPass(const char* text, size_t length, int16_t origin,
                          const std::function<void(Node*)>& take);

// Every pass of text merged into one list of its own (not the main tree), same-named
// blocks grouped into Moles as the main tree groups them: a detail file or an incoming
// message, checked or filtered before anything of it reaches the main tree. Null when
// nothing was read.
[[nodiscard]] Node* ReadGroupedList(const std::string& text, int16_t origin);

// One pass: reads one list from state.position (recursing into blocks) and yields its
// first Atom; with state.tree set, files it there and yields that tree's head.
[[nodiscard]] Node* ReadList(ReaderState& state);

// Where a full piece is cut: the first character after its last closed top-level block
// (or the piece's start or end); 0 when there is none after the first byte.
size_t TopLevelCut(const char* piece, size_t length);

}  // namespace taskora
