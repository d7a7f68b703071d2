// Runs the built taskora-tool as a user would, and collects what it said.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace taskora::test {

struct ToolRun {
    int status = -1;   // the exit code; -1 when it did not exit normally (or ran over 30 s)
    std::string out;   // standard output
    std::string err;   // standard error
};

// The tool of this build ($TASKORA_BINARY_DIR/app/taskora-tool).
std::string ToolPath();

// A test of the built tool, in a scratch directory of its own; it fails at once when the
// tool is not there (the test binary is built with it, so it is a broken build).
class ToolTest : public ScratchDirTest {
protected:
    void SetUp() override;
};

// Runs the tool with args (no shell in between), feeding input to its standard input.
ToolRun RunTool(const std::vector<std::string>& args, const std::string& input = "");

// The same with the tool's address space limited to bytes, for commands that must not
// take a whole file into memory. Not for sanitizer builds, whose shadow memory needs more.
ToolRun RunToolWithMemoryLimit(const std::vector<std::string>& args, size_t bytes);

// Starts the tool with args in the background, its output going nowhere, as a user starts
// a server; its pid (the caller waits for it), -1 when it could not be started.
pid_t StartTool(const std::vector<std::string>& args);

// The same with standard output going to outPath ("/dev/full" for a full disk).
ToolRun RunToolWithOutputTo(const std::vector<std::string>& args, const std::string& outPath,
                            const std::string& input = "");

}  // namespace taskora::test

namespace taskora::test {

// One command line and the exit code it must give.
struct ToolCase {
    std::vector<std::string> args;
    int status;
};

// Runs every case and checks its exit code; a failure (code 1) must also say why on
// standard error, with a message holding failureWord.
void ExpectExitCodes(const std::vector<ToolCase>& cases, const std::string& failureWord = "cannot");

}  // namespace taskora::test
