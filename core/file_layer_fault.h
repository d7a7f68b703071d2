// Fault hook of the file layer, for tests that check nothing is lost when the disk fails.
// A countdown over the system calls of the chosen kinds: the Nth such call (counting from
// 1) fails, and with sticky every later one too, until the hook is cleared. A failing write
// stores half of its bytes first, as a full disk does.
#pragma once

namespace taskora {

enum FileFaultKind : unsigned {
    kFaultWrite = 1,
    kFaultSync = 2,
    kFaultRename = 4,
    kFaultClose = 8,
};

void SetFileFault(int countdown, unsigned kinds, bool sticky = true);
void ClearFileFault();

// The nth ReadWholeText from now reads nothing of an opened file, as a read error at its
// start would. 0 switches it off.
void SetWholeReadFault(int countdown);

// Used inside the file layer: 1 when the next call of this kind is to fail.
int FileFaultFires(FileFaultKind kind);

// Used inside the file layer: one write(2) of count bytes under the hook, retried on
// interruption; yields the bytes written, 0 on failure.
unsigned FaultableWrite(int fd, const char* data, unsigned count);

}  // namespace taskora
