// Running a disposition entry: the keys of its `kappale` block, examined in a fixed order,
// each present key acting (lists, query forms, bitmaps, print pages, the calendar, group
// summaries, and a built-in function by name).
#pragma once

#include <cstdint>

namespace taskora {

struct Node;
class DispoWindow;

// Runs the entry with pre-order index of the window's disposition under the hourglass.
// Yields 1 when the entry was found, 0 when the disposition or the entry is missing.
int RunEntry(DispoWindow& window, int64_t index);

// The list definition (the block of Mole "resource" whose "listan nimi" is name), or null.
Node* FindListDefinition(const char* name);

// Asks a Yes/No question with the question icon; true for Yes.
bool AskYesNo(const char* latin1Question, const char* latin1Caption);

}  // namespace taskora
