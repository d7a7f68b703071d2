// File transfers of the "transmit" link mode: a batch file and a transfer script made for
// one request file, started hidden through a program-information file.
#pragma once

namespace taskora {

// Writes base\<unique>.pif from the template of setting 16, base\<unique>.bat running
// setting 17 with the script as its input and deleting the request and its lock, and the
// script base\<unique>.dat (setting 18, the two puts, the remote lock's delete, setting 19),
// then starts the .pif hidden when both it and the batch were made. Yields 1 when started.
int RunBatchTransfer(const char* base, const char* requestFile);

// Copies the 545-byte template named by setting 16 to target with its program file name
// field (63 bytes from offset 36) set to batchName, padded with blanks. false (nothing
// made) without the setting, for a missing template or one of another length.
bool MakeProgramInfo(const char* target, const char* batchName);

// The part of path after its last backslash or colon.
const char* NamePart(const char* path);

}  // namespace taskora
