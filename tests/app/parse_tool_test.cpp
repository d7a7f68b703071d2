// The parse and names commands of the built taskora-tool, run as a user runs them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The build's tool: under TASKORA_BINARY_DIR, or beside this test's own build directory.
std::string toolPath() {
    if (const char* binaryDir = std::getenv("TASKORA_BINARY_DIR")) return std::string(binaryDir) + "/app/taskora-tool";
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path().parent_path() / "app" / "taskora-tool").string();
}

class ParseToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_tool = toolPath();
        if (!std::filesystem::exists(m_tool)) GTEST_SKIP() << "taskora-tool is not built: " << m_tool;
        m_dir = std::filesystem::temp_directory_path() /
                ("parse_tool_test_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
    }

    std::string file(const std::string& name, const std::string& contents) {
        std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    static std::string contentsOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    ToolRun run(const std::vector<std::string>& args) {
        std::string command = "'" + m_tool + "'";
        for (const std::string& arg : args) command += " '" + arg + "'";
        std::string outPath = (m_dir / "stdout").string(), errPath = (m_dir / "stderr").string();
        command += " >'" + outPath + "' 2>'" + errPath + "'";
        ToolRun result;
        int status = std::system(command.c_str());
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = contentsOf(outPath);
        result.err = contentsOf(errPath);
        return result;
    }

    std::string m_tool;
    std::filesystem::path m_dir;
};

TEST_F(ParseToolTest, ParsePrintsTheMergedTree) {
    std::string first = file("eka.txt", "sovellus {\n nimi = \"A\"\n}\nloose = \"1\"\n");
    std::string second = file("toka.txt", "sovellus {\r\n nimi = \"B\"\r\n}\r\n");
    std::string latin = file("latin.txt", "k\xe4ytt\xe4j\xe4 { nimi = \"\xc4rr\xe4\" }\n");
    std::string helpText = file("ohje.txt", "a = 1\n}\nrivi = \"x\"\n");
    struct Case {
        std::vector<std::string> args;
        const char* out;
    };
    const Case cases[] = {
        {{"parse", first, second}, "sovellus {\r\n nimi=\"A\"\r\n}\r\nsovellus {\r\n nimi=\"B\"\r\n}\r\nloose=\"1\"\r\n"},
        {{"parse", "--origin", "1", first}, "sovellus {\r\n nimi=\"A\"\r\n}\r\nloose=\"1\"\r\n"},
        {{"parse", latin}, "k\xe4ytt\xe4j\xe4 {\r\n nimi=\"\xc4rr\xe4\"\r\n}\r\n"},
        {{"parse", "--list", helpText}, "rivi=\"x\"\r\n"},
    };
    for (const Case& c : cases) {
        ToolRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args.back() << r.err;
        EXPECT_EQ(r.out, c.out) << c.args.back();
    }
}

TEST_F(ParseToolTest, ScrambledFilesAreKeyedByTheirNames) {
    std::string text = "sovellus {\r\n nimi=\"A\"\r\n running=\"YES\"\r\n}\r\n";
    std::string plain = file("plain.txt", text);
    struct Case {
        const char* scrambledName;
        std::vector<std::string> scrambleKey;  // extra arguments of the scramble command
        std::vector<std::string> parseKey;
    };
    const Case cases[] = {
        {"environ", {}, {}},
        {"abc", {}, {}},                                   // a name shorter than a key text
        {"copy.txt", {"--name", "environ"}, {"--name", "environ"}},
    };
    for (const Case& c : cases) {
        std::string scrambled = (m_dir / c.scrambledName).string();
        std::vector<std::string> scramble = {"scramble"};
        scramble.insert(scramble.end(), c.scrambleKey.begin(), c.scrambleKey.end());
        scramble.insert(scramble.end(), {plain, scrambled});
        ASSERT_EQ(run(scramble).exitCode, 0) << c.scrambledName;
        ASSERT_NE(contentsOf(scrambled), text);
        std::vector<std::string> parse = {"parse", "--scrambled"};
        parse.insert(parse.end(), c.parseKey.begin(), c.parseKey.end());
        parse.push_back(scrambled);
        ToolRun r = run(parse);
        EXPECT_EQ(r.exitCode, 0) << c.scrambledName << r.err;
        EXPECT_EQ(r.out, text) << c.scrambledName;
    }
}

TEST_F(ParseToolTest, NamesPrintsTheNameTableInOrderOfFirstAppearance) {
    std::string path = file("environ.txt", "sovellus {\n teksti = \"x\"\n nimi = \"A\"\n}\ndispositio { nimi = \"B\" }\n");
    ToolRun r = run({"names", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1 sovellus\n2 teksti\n3 nimi\n4 dispositio\n");
}

TEST_F(ParseToolTest, FailuresAndWrongUsage) {
    std::string good = file("hyva.txt", "a { b = 1 }\n");
    std::string tooLong = file("pitka.txt", "iso {\n" + std::string(70000, 'x') + "\n}\n");
    std::string missing = (m_dir / "puuttuu.txt").string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* errorWord;  // a word the message must hold
    };
    const Case cases[] = {
        {{"parse", missing}, 1, "puuttuu.txt"},
        {{"parse", good, missing}, 1, "puuttuu.txt"},
        {{"parse", tooLong}, 1, "pitka.txt"},
        {{"parse", "--list", tooLong}, 1, "large"},
        {{"names", missing}, 1, "puuttuu.txt"},
        {{"parse"}, 2, "usage"},
        {{"parse", "--origin"}, 2, "usage"},
        {{"parse", "--origin", "x", good}, 2, "usage"},
        {{"parse", "--list", good, good}, 2, "usage"},
        {{"parse", "--bogus", good}, 2, "usage"},
        {{"parse", "--name", "environ", good}, 2, "usage"},  // a key only for scrambled files
        {{"names"}, 2, "usage"},
    };
    for (const Case& c : cases) {
        ToolRun r = run(c.args);
        std::string what = c.args.size() > 1 ? c.args[1] : c.args[0];
        EXPECT_EQ(r.exitCode, c.exitCode) << what;
        EXPECT_NE(r.err.find(c.errorWord), std::string::npos) << what << ": " << r.err;
        if (c.exitCode) {
            EXPECT_EQ(r.out, "") << what;
        }
    }
}

}  // namespace
