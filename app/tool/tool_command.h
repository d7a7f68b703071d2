// Sub-commands of taskora-tool. Each file in app/tool registers its own commands with a
// static ToolCommandRegistrar, so commands are added without touching main.cpp.
#pragma once

#include <string>
#include <vector>

namespace taskora::tool {

// Exit codes of every command.
enum ExitCode : int { kDone = 0, kFailed = 1, kWrongUsage = 2 };

struct ToolCommand {
    const char* name;     // first word on the command line ("parse", "store", ...)
    const char* usage;    // one or more lines shown by --help, without the program name
    // Gets the arguments after the command's name; returns an ExitCode.
    int (*run)(const std::vector<std::string>& args);
};

void RegisterToolCommand(const ToolCommand& command);
const std::vector<ToolCommand>& ToolCommands();

struct ToolCommandRegistrar {
    explicit ToolCommandRegistrar(const ToolCommand& command) { RegisterToolCommand(command); }
};

// Prints "taskora-tool: <text>" on standard error; returns kFailed so that commands can
// `return fail("...")`.
int fail(const std::string& text);
// Prints the usage of one command on standard error; returns kWrongUsage.
int wrongUsage(const char* commandName);

// Why a named input cannot be read: empty when path names a regular file that opens for
// reading, else the reason ("not a regular file", or the system's words for a name too
// long, a loop of links, a missing file ...). Asking never blocks, not even on a FIFO.
std::string UnreadableReason(const std::string& path);

}  // namespace taskora::tool
