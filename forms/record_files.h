// Reading whole definition files of any size into lists of their own (not the main tree),
// for customer detail files and incoming messages, whose content is checked or filtered
// before anything reaches the main tree.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace taskora {

struct Node;

// Reads the whole file (a Latin-1 path) in mode (2 plain, 9 scrambled) into text. Yields 1
// when every byte of the file was read, 0 when it could not be opened or read short, -1
// when there is no such file.
int ReadWholeText(const char* name, int mode, std::string& text);

// Fault hook for tests: the nth ReadWholeText from now reads nothing of an opened file, as
// a read error at its start would. 0 switches it off.
void SetWholeReadFault(int countdown);

// Every pass of text merged into one list of its own, same-named blocks grouped into Moles
// as the main tree groups them. Null when nothing was read.
Node* ReadGroupedList(const std::string& text, int16_t origin);

}  // namespace taskora
