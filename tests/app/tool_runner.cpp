/*
 * Runs the built tool in a forked child and hands its exit code and output bytes back to the test.
 * RunTool and its memory and output variants share runTool, which puts the child's streams on
 * files, waits for it to end and only then reads them. StartTool instead returns the pid right
 * after the fork and sets no time limit. Both paths end in execTool, which never returns.
 */
#include "tests/app/tool_runner.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/scratch_dir.h"

namespace taskora::test {

namespace {

const unsigned kToolTimeLimitSeconds = 30;

// In a child just forked: becomes the tool run with args.
[[noreturn]] void execTool(const std::vector<std::string>& args) {
    std::string tool = ToolPath();
    // execv takes writable char pointers, so argv points into these copies, which must not change
    // before the call.
    std::vector<std::string> copies = args;
    std::vector<char*> argv{tool.data()};
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(tool.c_str(), argv.data());
    // Reached only when execv failed; _exit skips the exit handlers and stdio buffers inherited
    // from the test process.
    _exit(127);
}

}  // namespace

std::string ToolPath() {
    const char* dir = std::getenv("TASKORA_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/app/taskora-tool";
}

void ToolTest::SetUp() {
    ScratchDirTest::SetUp();
    if (!Exists(ToolPath())) FAIL() << "taskora-tool not built: " << ToolPath();
}

namespace {

// outPath: where standard output goes (empty: a file whose bytes come back in out).
ToolRun runTool(const std::vector<std::string>& args, const std::string& input, size_t memoryLimit,
                const std::string& outPath = "") {
    ToolRun run;
    // Output goes through files, so that a large output never blocks the child on a pipe.
    char outName[] = "/tmp/taskora-tool-out-XXXXXX";
    char errName[] = "/tmp/taskora-tool-err-XXXXXX";
    char inName[] = "/tmp/taskora-tool-in-XXXXXX";
    int outFd = mkstemp(outName), errFd = mkstemp(errName), inFd = mkstemp(inName);
    if (outFd < 0 || errFd < 0 || inFd < 0) return run;
    if (!input.empty() && write(inFd, input.data(), input.size()) != ssize_t(input.size())) return run;
    // The child shares this file offset, which the write left at the end; without the rewind the
    // tool would read no input.
    lseek(inFd, 0, SEEK_SET);
    pid_t child = fork();
    if (child == 0) {
        // A tool that hangs (a FIFO read for ever) is ended, and the case fails, instead
        // of stopping the whole test run.
        alarm(kToolTimeLimitSeconds);
        // Set before execv, which keeps the limit; 0 means no limit.
        if (memoryLimit) {
            struct rlimit limit = {memoryLimit, memoryLimit};
            setrlimit(RLIMIT_AS, &limit);
        }
        dup2(inFd, 0);
        if (!outPath.empty()) {
            // dup2 leaves descriptor 1 without the close-on-exec flag, so it stays open in the
            // tool while target itself is closed.
            int target = open(outPath.c_str(), O_WRONLY | O_CLOEXEC);
            if (target < 0) _exit(127);
            dup2(target, 1);
        } else {
            dup2(outFd, 1);
        }
        dup2(errFd, 2);
        execTool(args);
    }
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    // After a failed fork status is still 0, which would read as exit code 0, so child is tested
    // first. A tool killed by the alarm has no exit code and gives -1.
    run.status = child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    close(outFd);
    close(errFd);
    close(inFd);
    run.out = ReadBytes(outName);
    run.err = ReadBytes(errName);
    unlink(outName);
    unlink(errName);
    unlink(inName);
    return run;
}

}  // namespace

pid_t StartTool(const std::vector<std::string>& args) {
    pid_t child = fork();
    if (child == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        // 126 tells a failed redirection from execTool's 127.
        if (devnull < 0 || dup2(devnull, 1) < 0 || dup2(devnull, 2) < 0) _exit(126);
        execTool(args);
    }
    return child;
}

ToolRun RunTool(const std::vector<std::string>& args, const std::string& input) { return runTool(args, input, 0); }

ToolRun RunToolWithMemoryLimit(const std::vector<std::string>& args, size_t bytes) { return runTool(args, "", bytes); }

ToolRun RunToolWithOutputTo(const std::vector<std::string>& args, const std::string& outPath, const std::string& input) {
    return runTool(args, input, 0, outPath);
}

}  // namespace taskora::test

#include <gtest/gtest.h>

namespace taskora::test {

void ExpectExitCodes(const std::vector<ToolCase>& cases, const std::string& failureWord) {
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string() : c.args.back());
        ToolRun r = RunTool(c.args);
        EXPECT_EQ(r.status, c.status);
        if (c.status == 1) {
            EXPECT_NE(r.err.find(failureWord), std::string::npos) << r.err;
        }
    }
}

}  // namespace taskora::test
