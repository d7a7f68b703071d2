// File transfers of the "transmit" link mode: for one request file a program-information
// file, a batch file and a transfer script are made in the batch directory, and the
// transfer command runs with the script as its standard input. No shell reads the command
// or the script's names: the command is started from its argument vector, and only request
// names of the form the message writers give are ever written into a script.
#pragma once

#include <string>
#include <vector>

namespace taskora {

// Writes base\<unique>.pif from the template of setting 16, base\<unique>.bat (the
// command of setting 17 with the script as its input, then deleting the request and its
// lock), and the script base\<unique>.dat (setting 18, the two puts, the remote lock's
// delete, setting 19), the script and the batch readable by their owner alone. When the
// program-information file and the batch were made, starts setting 17 with the script as
// its input and yields 1: from then on the request is the transfer's. When the command
// reports success (exit status 0) the request and its lock are deleted; when it fails they
// stay, the lock removed so that the next poll sends the request again. The three files
// are deleted when the command ends. Yields 0 when nothing was started (the files it made
// are deleted again; the caller's lock is the caller's to remove).
int RunBatchTransfer(const char* base, const char* requestFile);

// Copies the 545-byte template named by setting 16 to target with its program file name
// field (63 bytes from offset 36) set to batchName, padded with blanks. false (nothing
// made) without the setting, for a missing template or one of another length, and for a
// batch name longer than the field.
bool MakeProgramInfo(const char* target, const char* batchName);

// The part of path after its last backslash, slash or colon.
const char* NamePart(const char* path);

// 1 when name is of the form the message writers give their files: eight characters of
// 0-9 and a-z, no extension.
int IsMessageFileName(const char* name);

// The words of a command line, split at blanks and tabs; double quotes group words with
// blanks in them (the quotes themselves are dropped). Nothing else is special.
std::vector<std::string> CommandArguments(const char* command);

}  // namespace taskora
