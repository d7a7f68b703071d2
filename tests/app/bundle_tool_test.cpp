// taskora-tool bundle on bundles the program wrote.
#include "core/latin1.h"
#include "messaging/backup_bundle.h"
#include "tests/app/tool_runner.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/work_dir_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace taskora {
namespace {

using test::ReadBytes;
using test::RunTool;
using test::ToolRun;

// Each test in a scratch directory of its own, running the tool of this build.
class BundleToolTest : public test::ScratchDirTest {
protected:
    void SetUp() override {
        if (!test::Exists(test::ToolPath())) GTEST_SKIP() << "no " << test::ToolPath();
        ScratchDirTest::SetUp();
    }
    void write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        writeFile(relative, bytes);
    }
};

std::string record(const std::string& name, const std::string& data) {
    return testing::BundleRecordBytes(name, data);
}



TEST_F(BundleToolTest, ListsAndRestoresEveryFileByteForByte) {
    std::string binary;
    for (int i = 0; i < 5000; ++i) binary.push_back(char(i * 7));
    std::string latin = L1("käyttäjät.txt");
    write("b", record("a.txt", "12345") + record("empty", "") + record("data.bin", binary) + record(latin, "rivi"));

    ToolRun listed = RunTool({"bundle", "list", path("b")});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "a.txt\t5\nempty\t0\ndata.bin\t5000\nk\xc3\xa4ytt\xc3\xa4j\xc3\xa4t.txt\t4\n");

    ToolRun extracted = RunTool({"bundle", "extract", path("b"), path("out")});
    EXPECT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_EQ(ReadBytes(path("out/a.txt")), "12345");
    EXPECT_EQ(ReadBytes(path("out/empty")), "");
    EXPECT_TRUE(std::filesystem::exists(path("out/empty")));
    EXPECT_EQ(ReadBytes(path("out/data.bin")), binary);
    EXPECT_EQ(ReadBytes(path("out/k\xc3\xa4ytt\xc3\xa4j\xc3\xa4t.txt")), "rivi");
}

TEST_F(BundleToolTest, BackupOfADirectoryRestoresIt) {
    std::string binary;
    for (int i = 0; i < 9000; ++i) binary.push_back(char(i % 251));
    write("asiakas/a.txt", "12345");
    write("asiakas/b", "");
    write("asiakas/big", binary);
    write("asiakas/k\xc3\xa4ytt\xc3\xa4j\xc3\xa4", "nimi");
    std::filesystem::create_directory(path("backup"));
    std::string bundle;
    int made = BundleDirectory("asiakas", "backup", &bundle);  // in the working directory, the scratch one
    ASSERT_EQ(made, 1);
    std::replace(bundle.begin(), bundle.end(), '\\', '/');

    ToolRun extracted = RunTool({"bundle", "extract", path(bundle), path("restored")});
    EXPECT_EQ(extracted.status, 0) << extracted.err;
    for (const char* name : {"a.txt", "b", "big", "k\xc3\xa4ytt\xc3\xa4j\xc3\xa4"})
        EXPECT_EQ(ReadBytes(path(std::string("restored/") + name)), ReadBytes(path(std::string("asiakas/") + name))) << name;
    int restored = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path("restored"))) ++restored;
    EXPECT_EQ(restored, 4);
}

TEST_F(BundleToolTest, NeverOverwritesUnlessAskedAndRefusesPaths) {
    write("b", record("keep", "new") + record("../escape", "x") + record("sub\\x", "y") + record("ok", "fine"));
    write("out/keep", "old");
    ToolRun refused = RunTool({"bundle", "extract", path("b"), path("out")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(ReadBytes(path("out/keep")), "old");
    EXPECT_EQ(ReadBytes(path("out/ok")), "fine");
    EXPECT_FALSE(std::filesystem::exists(path("escape")));
    EXPECT_NE(refused.err.find("exists"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("../escape"), std::string::npos) << refused.err;

    ToolRun overwritten = RunTool({"bundle", "extract", "--overwrite", path("b"), path("out")});
    EXPECT_EQ(overwritten.status, 1);  // the unsafe names are still refused
    EXPECT_EQ(ReadBytes(path("out/keep")), "new");
    for (const auto& entry : std::filesystem::directory_iterator(path("out")))
        EXPECT_EQ(entry.path().filename().string().rfind(".bundle", 0), std::string::npos) << "temporary left";
}

TEST_F(BundleToolTest, DamagedBundleRestoresWhatIsWholeAndSaysWhere) {
    std::string first = record("one", "11111");
    std::string whole = first + record("two", "2222222");
    write("b", whole.substr(0, whole.size() - 3));
    ToolRun listed = RunTool({"bundle", "list", path("b")});
    EXPECT_EQ(listed.status, 1);
    EXPECT_EQ(listed.out, "one\t5\n");
    EXPECT_NE(listed.err.find("offset " + std::to_string(first.size())), std::string::npos) << listed.err;

    ToolRun extracted = RunTool({"bundle", "extract", path("b"), path("out")});
    EXPECT_EQ(extracted.status, 1);
    EXPECT_EQ(ReadBytes(path("out/one")), "11111");
    EXPECT_FALSE(std::filesystem::exists(path("out/two")));
    EXPECT_NE(extracted.err.find("offset " + std::to_string(first.size())), std::string::npos) << extracted.err;
}

TEST_F(BundleToolTest, WrongUsageAndMissingFiles) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"bundle"}, 2},
        {{"bundle", "list"}, 2},
        {{"bundle", "extract", "x"}, 2},
        {{"bundle", "extract", "--force", "a", "b"}, 2},
        {{"bundle", "list", path("missing")}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(RunTool(c.arguments).status, c.status) << c.arguments.back();
}

}  // namespace
}  // namespace taskora
