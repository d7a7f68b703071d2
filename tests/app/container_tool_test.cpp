// taskora-tool container: the blocks the build's program carries, a pack of the staged
// installation onto another program, and wrong usage.
#include "tests/app/tool_runner.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace taskora {
namespace {

using test::RunTool;
using test::ToolRun;

class ContainerToolTest : public test::ToolTest {
protected:
    // Falls back to the relative directory "build" when TASKORA_BINARY_DIR is unset, so the path
    // then depends on the directory the test is started in.
    static std::string built(const std::string& relative) {
        const char* binary = std::getenv("TASKORA_BINARY_DIR");
        return std::string(binary ? binary : "build") + "/" + relative;
    }
};

TEST_F(ContainerToolTest, ListsTheBlocksOfAPackedProgram) {
    ToolRun packed = RunTool({"container", "pack", "/usr/bin/sleep", built("installation"), path("taskora")});
    ASSERT_EQ(packed.status, 0) << packed.err;
    // The build's own program and the freshly packed one must list the same blocks, since both
    // carry the staged installation.
    for (const std::string& program : {built("app/taskora-setup"), path("taskora")}) {
        ToolRun listed = RunTool({"container", "list", program});
        ASSERT_EQ(listed.status, 0) << listed.err;
        // The lines are matched from the word "bytes" or the packing mark onwards, so a block may
        // change size without breaking the test.
        for (const char* line : {"bytes  environ", "(SZDD)  zelva\\data\\test1.job", "bytes  zelva\\talle\\geodimet"})
            EXPECT_NE(listed.out.find(line), std::string::npos) << program << ": " << line << "\n" << listed.out;
    }
    test::ExpectExitCodes({
        {{"container"}, 2},
        {{"container", "pack", "a", "b"}, 2},
        {{"container", "list"}, 2},
        {{"container", "unpack", "x"}, 2},
        {{"container", "list", path("missing")}, 1},
        {{"container", "pack", path("missing"), built("installation"), path("out")}, 1},
    });
    // This is the program the pack above started from, so the blocks listed there came from the
    // pack and not from the host program.
    ToolRun plain = RunTool({"container", "list", "/usr/bin/sleep"});
    EXPECT_EQ(plain.status, 1);
    EXPECT_NE(plain.err.find("carries no blocks"), std::string::npos) << plain.err;
}

}  // namespace
}  // namespace taskora
