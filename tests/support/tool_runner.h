// Runs the built taskora-tool as a user would, and collects what it said.
#pragma once

#include <string>
#include <vector>

namespace taskora::test {

struct ToolRun {
    int status = -1;   // the exit code; -1 when it did not exit normally
    std::string out;   // standard output
    std::string err;   // standard error
};

// The tool of this build ($TASKORA_BINARY_DIR/app/taskora-tool).
std::string ToolPath();

// Runs the tool with args (no shell in between), feeding input to its standard input.
ToolRun RunTool(const std::vector<std::string>& args, const std::string& input = "");

}  // namespace taskora::test
