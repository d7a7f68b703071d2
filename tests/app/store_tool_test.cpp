// taskora-tool store on an installation made here.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

    // Runs the tool with a shell-quoted argument text.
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


class StoreToolTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        if (IsSkipped()) return;
        write("plain/base", "sovellus {\r\n nimi = \"perus\"\r\n}\r\nfontsize = \"8\"\r\n"
                            "dispositio {\r\n nimi = \"pohja\"\r\n}\r\n");
        write("plain/edition", "sovellus {\r\n nimi = \"Testi\"\r\n running = \"YES\"\r\n}\r\n"
                               "remotedatabase {\r\n server = \"s\"\r\n}\r\n");
        std::string customers;
        for (int i = 0; i < 800; ++i)
            customers += "asiakas {\r\n nimi = \"Asiakas " + std::to_string(i) + "\"\r\n tieto = \"" +
                         std::string(40, char('a' + i % 26)) + "\"\r\n}\r\n";
        write("ed/talle/geodimet", "dispositio {\r\n nimi = \"geodimet\"\r\n kappale {\r\n teksti = \"A\"\r\n"
                                   " }\r\n}\r\n" + customers);
        ASSERT_EQ(run("scramble --name environ '" + path("plain/base") + "' '" + path("environ") + "'").status, 0);
        ASSERT_EQ(run("scramble --name environ '" + path("plain/edition") + "' '" + path("ed/environ") + "'").status, 0);
    }
};

TEST_F(StoreToolTest, SavedInstallationLoadsBackAsItsText) {
    ToolRun saved = run("store save --log '" + path("save.log") + "' '" + path("ed") + "'");
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_TRUE(std::filesystem::exists(path("ed/database")));
    std::string log = read(path("save.log"));
    EXPECT_NE(log.find(" Mol          asiakas f. data\\"), std::string::npos) << log;
    EXPECT_NE(log.find(" Jat "), std::string::npos) << log;

    ToolRun origin0 = run("store load '" + path("ed") + "'");
    ToolRun origin1 = run("store load --origin 1 '" + path("ed") + "'");
    ToolRun text0 = run("parse '" + path("plain/base") + "' '" + path("ed/talle/geodimet") + "'");
    ToolRun text1 = run("parse '" + path("plain/edition") + "'");
    EXPECT_EQ(origin0.status, 0) << origin0.err;
    EXPECT_EQ(origin1.status, 0) << origin1.err;
    EXPECT_EQ(origin0.out, text0.out);
    EXPECT_EQ(origin1.out, text1.out);
    EXPECT_NE(origin0.out.find("Asiakas 799"), std::string::npos);

    ToolRun checked = run("store check '" + path("ed") + "'");
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(checked.out.rfind("database", 0), 0u) << checked.out;
    EXPECT_NE(checked.out.find("asiakas"), std::string::npos) << checked.out;
}

TEST_F(StoreToolTest, CheckNamesAFileThatDoesNotLoad) {
    ASSERT_EQ(run("store save '" + path("ed") + "'").status, 0);
    std::string damaged;
    for (const auto& entry : std::filesystem::directory_iterator(path("ed/data"))) {
        damaged = entry.path().string();
        break;
    }
    ASSERT_FALSE(damaged.empty());
    std::string bytes = read(damaged);
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    ToolRun checked = run("store check '" + path("ed") + "'");
    EXPECT_EQ(checked.status, 1);
    std::string name = std::filesystem::path(damaged).filename().string();
    size_t line = checked.out.find(name);
    ASSERT_NE(line, std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("DOES NOT LOAD", line), std::string::npos) << checked.out;
}

TEST_F(StoreToolTest, ClearErrors) {
    struct Case {
        std::string arguments;
        int status;
        const char* says;
    } cases[] = {
        {"store", 2, ""},
        {"store save", 2, ""},
        {"store frobnicate x", 2, ""},
        {"store load --log x '" + path("ed") + "'", 2, ""},
        {"store load '" + path("ed") + "'", 1, "no database"},
        {"store check '" + path("missing") + "'", 1, "cannot enter"},
        {"store save '" + path("bare/station") + "'", 1, "no environ"},
    };
    write("bare/station/x", "");
    for (const Case& c : cases) {
        ToolRun result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << c.arguments << ": " << result.err;
    }
    write("ed/database", "too short");
    ToolRun damaged = run("store load '" + path("ed") + "'");
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("does not load"), std::string::npos) << damaged.err;
}

}  // namespace
}  // namespace taskora
