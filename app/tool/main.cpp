/*
 * Runs the tool: looks up the command named by the first argument, hands it the remaining
 * arguments and makes its status the exit code. The commands enter themselves in a shared list
 * during start-up, before main searches it, so a new command needs no change here. The helpers for
 * errors print their message and return the matching code, so a command can return their result
 * directly. Standard output is checked after the command is done, which can still turn success
 * into failure.
 */
#include "app/tool/tool_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace taskora::tool {

static std::vector<ToolCommand>& registry() {
    // Built on the first call, so a registrar in another file finds a working list whatever order
    // the files' static objects are constructed in. A plain global might not exist yet at that
    // moment.
    static std::vector<ToolCommand> commands;
    return commands;
}

void RegisterToolCommand(const ToolCommand& command) { registry().push_back(command); }

const std::vector<ToolCommand>& ToolCommands() { return registry(); }

int fail(const std::string& text) {
    std::fprintf(stderr, "taskora-tool: %s\n", text.c_str());
    return kFailed;
}

static void printUsage(FILE* out, const ToolCommand& command) {
    const char* line = command.usage;
    while (*line) {
        const char* end = std::strchr(line, '\n');
        size_t length = end ? size_t(end - line) : std::strlen(line);
        std::fprintf(out, "  taskora-tool %.*s\n", int(length), line);
        // Steps over the newline only when there is one. After the last line the pointer must stay
        // on the terminating zero, or the loop would run past the text.
        line += length + (end ? 1 : 0);
    }
}

// Prints the usage of the named command and returns kWrongUsage. A name that is not registered
// prints nothing but gives the same code.
int wrongUsage(const char* commandName) {
    for (const ToolCommand& command : registry())
        if (std::strcmp(command.name, commandName) == 0) {
            std::fprintf(stderr, "usage:\n");
            printUsage(stderr, command);
        }
    return kWrongUsage;
}

std::string UnreadableReason(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a named pipe that has no writer, and O_NOCTTY
    // keeps a terminal from becoming the controlling one. Both kinds are then turned down by the
    // type test.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::strerror(errno);
    struct stat info;
    std::string reason;
    if (::fstat(fd, &info) != 0) reason = std::strerror(errno);
    else if (S_ISDIR(info.st_mode)) reason = "a directory, not a file";
    else if (!S_ISREG(info.st_mode)) reason = "not a regular file";
    ::close(fd);
    // Empty means that the path could be opened for reading and is a regular file.
    return reason;
}

// What a command printed must have reached its file: output that cannot be written (a full
// disk, a closed pipe) is a failure, never a success. A command that failed keeps its code.
static int checkedOutput(int status) {
    // errno is cleared so that an old error is not given as the reason. ferror also catches a
    // write that failed earlier, even when this last flush succeeds.
    errno = 0;
    bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    // Closing may report an error that the flush did not. Nothing can be printed to stdout after
    // this, so the function has to be the last step before main returns.
    if (std::fclose(stdout) != 0) failed = true;
    if (!failed) return status;
    // A write that failed long before the end may have left no errno behind.
    std::fprintf(stderr, "taskora-tool: cannot write the output: %s\n", errno ? std::strerror(errno) : "a write failed");
    return status == kDone ? kFailed : status;
}

static void printHelp(FILE* out) {
    std::fprintf(out,
                 "taskora-tool: looks into and converts the files of a TASKORA installation.\n"
                 "Exit codes: 0 done, 1 failed, 2 wrong usage.\n\nCommands:\n");
    for (const ToolCommand& command : registry()) printUsage(out, command);
}

}  // namespace taskora::tool

int main(int argc, char** argv) {
    using namespace taskora::tool;
    // Help shown because the command is missing goes to stderr with the wrong-usage code; help
    // that was asked for goes to stdout and counts as success.
    if (argc < 2) {
        printHelp(stderr);
        return kWrongUsage;
    }
    std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printHelp(stdout);
        return checkedOutput(kDone);
    }
    for (const ToolCommand& command : ToolCommands())
        if (name == command.name) {
            std::vector<std::string> args(argv + 2, argv + argc);
            // A help option anywhere among the arguments wins, and it is looked for before the
            // command runs, so no file is read or written.
            for (const std::string& arg : args)
                if (arg == "--help" || arg == "-h") {
                    std::printf("usage:\n");
                    printUsage(stdout, command);
                    return checkedOutput(kDone);
                }
            int status;
            // The last guard: whatever a command failed to expect is a message, not an abort.
            try {
                status = command.run(args);
            } catch (const std::exception& error) {
                status = fail(std::string("stopped: ") + error.what());
            }
            return checkedOutput(status);
        }
    std::fprintf(stderr, "taskora-tool: unknown command \"%s\" (see taskora-tool --help)\n", name.c_str());
    return kWrongUsage;
}
