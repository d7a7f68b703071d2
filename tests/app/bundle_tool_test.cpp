// taskora-tool bundle on bundles the program wrote.
#include "core/latin1.h"
#include "messaging/backup_bundle.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace taskora {
namespace {


struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The build directory, from the environment or else from where this test lies.
        const char* binary = std::getenv("TASKORA_BINARY_DIR");
        std::error_code error;
        std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        std::string build = binary ? std::string(binary) : self.parent_path().parent_path().string();
        m_tool = build + "/app/taskora-tool";
        if (!std::filesystem::exists(m_tool)) GTEST_SKIP() << "no " << m_tool;
        char pattern[] = "/tmp/taskora-tooltest-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ignored);
    }

    // Runs the built tool with a shell-quoted argument text.
    ToolRun run(const std::string& arguments) const {
        std::string errFile = m_dir + "/.stderr";
        std::string command = "'" + m_tool + "' " + arguments + " 2>'" + errFile + "'";
        ToolRun result;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return result;
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
        int status = ::pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.err = read(errFile);
        return result;
    }

    std::string path(const std::string& relative) const { return m_dir + "/" + relative; }
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    void write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        std::ofstream out(path(relative), std::ios::binary);
        out << bytes;
    }

private:
    std::string m_tool;
    std::string m_dir;
};


std::string record(const std::string& name, const std::string& data) {
    std::string out;
    auto put16 = [&](uint32_t v) { out.push_back(char(v & 0xFF)), out.push_back(char(v >> 8)); };
    put16(uint32_t(name.size() + 11));
    put16(1);
    put16(uint32_t(data.size()) & 0xFFFF);
    put16(uint32_t(data.size()) >> 16);
    put16(uint32_t(name.size() + 1));
    return out + name + '\0' + data;
}

using BundleToolTest = ToolTest;

TEST_F(BundleToolTest, ListsAndRestoresEveryFileByteForByte) {
    std::string binary;
    for (int i = 0; i < 5000; ++i) binary.push_back(char(i * 7));
    std::string latin = L1("käyttäjät.txt");
    write("b", record("a.txt", "12345") + record("empty", "") + record("data.bin", binary) + record(latin, "rivi"));

    ToolRun listed = run("bundle list '" + path("b") + "'");
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "a.txt\t5\nempty\t0\ndata.bin\t5000\nk\xc3\xa4ytt\xc3\xa4j\xc3\xa4t.txt\t4\n");

    ToolRun extracted = run("bundle extract '" + path("b") + "' '" + path("out") + "'");
    EXPECT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_EQ(read(path("out/a.txt")), "12345");
    EXPECT_EQ(read(path("out/empty")), "");
    EXPECT_TRUE(std::filesystem::exists(path("out/empty")));
    EXPECT_EQ(read(path("out/data.bin")), binary);
    EXPECT_EQ(read(path("out/k\xc3\xa4ytt\xc3\xa4j\xc3\xa4t.txt")), "rivi");
}

TEST_F(BundleToolTest, BackupOfADirectoryRestoresIt) {
    std::string binary;
    for (int i = 0; i < 9000; ++i) binary.push_back(char(i % 251));
    write("asiakas/a.txt", "12345");
    write("asiakas/b", "");
    write("asiakas/big", binary);
    write("asiakas/k\xc3\xa4ytt\xc3\xa4j\xc3\xa4", "nimi");
    std::filesystem::create_directory(path("backup"));
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(path(""));
    std::string bundle;
    int made = BundleDirectory("asiakas", "backup", &bundle);
    std::filesystem::current_path(previous);
    ASSERT_EQ(made, 1);
    std::replace(bundle.begin(), bundle.end(), '\\', '/');

    ToolRun extracted = run("bundle extract '" + path(bundle) + "' '" + path("restored") + "'");
    EXPECT_EQ(extracted.status, 0) << extracted.err;
    for (const char* name : {"a.txt", "b", "big", "k\xc3\xa4ytt\xc3\xa4j\xc3\xa4"})
        EXPECT_EQ(read(path(std::string("restored/") + name)), read(path(std::string("asiakas/") + name))) << name;
    int restored = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path("restored"))) ++restored;
    EXPECT_EQ(restored, 4);
}

TEST_F(BundleToolTest, NeverOverwritesUnlessAskedAndRefusesPaths) {
    write("b", record("keep", "new") + record("../escape", "x") + record("sub\\x", "y") + record("ok", "fine"));
    write("out/keep", "old");
    ToolRun refused = run("bundle extract '" + path("b") + "' '" + path("out") + "'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(read(path("out/keep")), "old");
    EXPECT_EQ(read(path("out/ok")), "fine");
    EXPECT_FALSE(std::filesystem::exists(path("escape")));
    EXPECT_NE(refused.err.find("exists"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("../escape"), std::string::npos) << refused.err;

    ToolRun overwritten = run("bundle extract --overwrite '" + path("b") + "' '" + path("out") + "'");
    EXPECT_EQ(overwritten.status, 1);  // the unsafe names are still refused
    EXPECT_EQ(read(path("out/keep")), "new");
    for (const auto& entry : std::filesystem::directory_iterator(path("out")))
        EXPECT_EQ(entry.path().filename().string().rfind(".bundle", 0), std::string::npos) << "temporary left";
}

TEST_F(BundleToolTest, DamagedBundleRestoresWhatIsWholeAndSaysWhere) {
    std::string first = record("one", "11111");
    std::string whole = first + record("two", "2222222");
    write("b", whole.substr(0, whole.size() - 3));
    ToolRun listed = run("bundle list '" + path("b") + "'");
    EXPECT_EQ(listed.status, 1);
    EXPECT_EQ(listed.out, "one\t5\n");
    EXPECT_NE(listed.err.find("offset " + std::to_string(first.size())), std::string::npos) << listed.err;

    ToolRun extracted = run("bundle extract '" + path("b") + "' '" + path("out") + "'");
    EXPECT_EQ(extracted.status, 1);
    EXPECT_EQ(read(path("out/one")), "11111");
    EXPECT_FALSE(std::filesystem::exists(path("out/two")));
    EXPECT_NE(extracted.err.find("offset " + std::to_string(first.size())), std::string::npos) << extracted.err;
}

TEST_F(BundleToolTest, WrongUsageAndMissingFiles) {
    struct Case {
        std::string arguments;
        int status;
    } cases[] = {
        {"bundle", 2},
        {"bundle list", 2},
        {"bundle extract x", 2},
        {"bundle extract --force a b", 2},
        {"bundle list '" + path("missing") + "'", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.arguments).status, c.status) << c.arguments;
}

}  // namespace
}  // namespace taskora
