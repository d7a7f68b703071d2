// taskora-tool user: the users of an installation in its environ, their codes as salted
// hashes only, everything else of the environ kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/latin1.h"
#include "forms/records/codes/user_codes.h"
#include "tests/app/tool_runner.h"
#include "tests/support/scratch_dir.h"

namespace taskora {
namespace {

using test::RunTool;
using test::ToolRun;

// Each test starts from a scrambled environ that holds one block and no users, changes it through
// the tool, and looks at the result by descrambling it again.
class UserTool : public test::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        writeFile("environ.txt", ToLatin1("sovellus {\r\n nimi = \"Selkäklinikka\"\r\n running = \"YES\"\r\n}\r\n"));
        ASSERT_EQ(RunTool({"scramble", "--name", "environ", path("environ.txt"), path("environ")}).status, 0);
    }
    // The environ as text (UTF-8).
    std::string environ() {
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(RunTool({"descramble", "--name", "environ", path("environ"), path("plain.txt")}).status, 0);
        return ToUtf8(readFile("plain.txt"));
    }
    // The stored code of the user block that follows the name, or empty.
    std::string storedCode(const std::string& text, const std::string& name) {
        // The descrambled text has no spaces around the equals sign, though the text given to
        // scramble had them.
        size_t at = text.find("tunnus=\"" + name + "\"");
        if (at == std::string::npos) return {};
        at = text.find("salasana=\"", at);
        if (at == std::string::npos) return {};
        // Skips the 10 characters of salasana=" to reach the value: with a match at 40 and the
        // code abc, the value starts at 50, the closing quote is at 53 and 3 characters are
        // returned.
        at += 10;
        return text.substr(at, text.find('"', at) - at);
    }
    ToolRun user(const std::vector<std::string>& args, const std::string& input = "") {
        std::vector<std::string> full{"user"};
        full.insert(full.end(), args.begin(), args.end());
        return RunTool(full, input);
    }
};

TEST_F(UserTool, AddKeepsOnlyAHashOfTheCodeAndTheRestOfTheEnviron) {
    const std::string code = "kissa-kävelee-123";
    // The line end only terminates the input: the code matches below without it.
    ASSERT_EQ(user({"add", path("environ"), "anna"}, code + "\n").status, 0);
    ASSERT_EQ(user({"add", path("environ"), "bertta"}, "toinen\n").status, 0);
    const std::string text = environ();
    // Both strings are UTF-8 here, so a code stored in the clear would be found.
    EXPECT_EQ(text.find(code), std::string::npos) << text;
    EXPECT_NE(text.find("nimi=\"Selkäklinikka\""), std::string::npos) << text;
    const std::string stored = storedCode(text, "anna");
    EXPECT_TRUE(IsHashedUserCode(stored.c_str())) << stored;
    // The tool was given UTF-8, but the hash is checked against the Latin-1 form; the ä in the
    // code makes the two differ.
    EXPECT_TRUE(UserCodeMatches(stored.c_str(), ToLatin1(code)));
    EXPECT_FALSE(UserCodeMatches(stored.c_str(), "toinen"));
    EXPECT_EQ(user({"list", path("environ")}).out, "anna\nbertta\n");

    // Adding again changes the code of the same user.
    ASSERT_EQ(user({"add", path("environ"), "anna"}, "uusi\n").status, 0);
    const std::string again = environ();
    EXPECT_NE(storedCode(again, "anna"), stored);
    EXPECT_TRUE(UserCodeMatches(storedCode(again, "anna").c_str(), "uusi"));
    // Still one line for anna: the second add replaced the code instead of adding another block.
    EXPECT_EQ(user({"list", path("environ")}).out, "anna\nbertta\n");

    ASSERT_EQ(user({"remove", path("environ"), "anna"}).status, 0);
    EXPECT_EQ(user({"list", path("environ")}).out, "bertta\n");
    // The block that was there before the users must survive two adds, a change and a removal.
    EXPECT_NE(environ().find("running=\"YES\""), std::string::npos);
}

TEST_F(UserTool, AnOlderPlainCodeIsShownAsOne) {
    // Written by hand because add stores only hashes: the first user has a readable code, the
    // second has none at all. Scrambling it replaces the environ that SetUp made.
    writeFile("environ.txt", ToLatin1("sovellus {\r\n running = \"YES\"\r\n}\r\nkäyttäjätunnus {\r\n tunnus = \"vanha\"\r\n"
                                      " salasana = \"selvä\"\r\n}\r\nkäyttäjätunnus {\r\n tunnus = \"tyhjä\"\r\n}\r\n"));
    ASSERT_EQ(RunTool({"scramble", "--name", "environ", path("environ.txt"), path("environ")}).status, 0);
    EXPECT_EQ(user({"list", path("environ")}).out,
              "vanha  (plain code: add it again)\ntyhjä  (no code: cannot log in)\n");
}

// Nothing changes when the command cannot do what it was asked.
TEST_F(UserTool, RefusalsLeaveTheEnvironAsItWas) {
    // The scrambled bytes themselves are compared, so a rewrite that changed them would fail even
    // if the descrambled text stayed equal.
    const std::string before = readFile("environ");
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
    } cases[] = {
        {{"add", path("environ"), "anna"}, "", 1},
        {{"add", path("environ"), "anna"}, "\n", 1},
        {{"add", path("environ"), ""}, "koodi\n", 1},
        {{"add", path("environ"), "an\"na"}, "koodi\n", 1},
        {{"remove", path("environ"), "ei-ole"}, "", 1},
        {{"add", path("puuttuu"), "anna"}, "koodi\n", 1},
        {{"add", path("environ")}, "", 2},
        {{"list", path("environ"), "anna"}, "", 2},
        {{"poista", path("environ"), "anna"}, "", 2},
    };
    // Status 1 is for well-formed commands that cannot be carried out: an empty code, an empty
    // name or one holding a quote, an unknown user, a file that does not exist. Status 2 is for a
    // wrong command line: a missing or extra argument, or an unknown command.
    for (const Case& c : cases) {
        const ToolRun run = user(c.args, c.input);
        EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.args.back() << ": " << run.err;
        if (c.status == 1) {
            EXPECT_FALSE(run.err.empty());
        }
        // Checked after each case, so the trace of a change leads to the first command that made
        // it.
        EXPECT_EQ(readFile("environ"), before);
    }
}

}  // namespace
}  // namespace taskora
